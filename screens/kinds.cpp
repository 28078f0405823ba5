#include "screens/kinds.h"

#include "screens/common/wrong.h"
#include "screens/fillin/tilefill.h"
#include "screens/presentation/narration.h"
#include "screens/presentation/presentation.h"
#include "shell/menus.h"
#include "shell/shell.h"

namespace courseware {

namespace {
template <class T>
stage::ScreenFactory make() {
    return [](stage::SceneInstance& s) { return std::make_unique<T>(s); };
}
}  // namespace

void registerKinds(stage::Registry& r) {
    r.addScreen("shell", make<Shell>());
    r.addScreen("cover", make<Cover>());
    r.addScreen("lessonmenu", make<LessonMenu>());
    r.addScreen("contents", make<ContentsMenu>());
    r.addScreen("narration", make<NarrationScreen>());
    r.addScreen("singlerow", make<TileFillScreen>());
    r.addScreen("grid", make<TileFillScreen>());
    registerPresentationKinds(r);
    r.addClipKind("wrong", [](stage::Clip& c) { attachSelfRemoving(c); });
}

}  // namespace courseware
