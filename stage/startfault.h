// What the program shows when its start scene cannot load (the content folder missing, the start
// scene unreadable or broken): a plain screen that says what is missing and where the program
// looked for it, with the exit button where the shell's window buttons are. The screen is made in
// code and needs no file.
#pragma once

#include <string>

#include "stage/files.h"
#include "stage/stage.h"

namespace stage {

// The screen kind of the fault screen: the program's registry has it beside the content's kinds.
void registerStartFault(Registry& r);

// Loads the start scene into `holder` and lets it start; when it cannot load, loads the fault
// screen instead, naming what went wrong and the folders of `data` (every content folder looked
// at). False then.
bool loadStart(Holder& holder, Stage& stage, const DataFolders& data);

}  // namespace stage
