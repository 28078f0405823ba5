// The checks of a parsed scene across its symbols (stage/scenecheck.cpp).
#pragma once

#include <string>

#include "stage/scenedef.h"

namespace stage {

// True when the scene can be built as its definitions say; otherwise false, with the first
// problem (its file and line) in `error`.
bool checkScene(const SceneLibrary& lib, const SceneDef& def, std::string& error);

}  // namespace stage
