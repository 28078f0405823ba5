/*
 * Ties kind names to the screen classes that run them, and hands the registry a data schema for
 * the contents menu.
 */
#include "shell/kinds.h"

#include "shell/menus.h"
#include "shell/shell.h"

namespace courseware {

void registerShellKinds(stage::Registry& r) {
    r.addScreen("shell", stage::screenFactory<Shell>());
    r.addScreen("cover", stage::screenFactory<Cover>());
    r.addScreen("lessonmenu", stage::screenFactory<LessonMenu>());
    r.addScreen("contents", stage::screenFactory<ContentsMenu>(), ContentsMenu::schema());
}

}  // namespace courseware
