#include "screens/presentation/dragsnap.h"

#include "screens/presentation/controls.h"

namespace courseware {

void DragSnapScreen::setup() {
    const stage::Node& p = data("pieces");
    pieces = presentation::numbered(dataText(p, "prefix", "a"), 0, dataInt(p, "count", 0));
    target = dataText(data("target"), "name", "b0");
    if (pieces.empty()) debug(instance().def().sourceFile + ": the screen has no pieces");
    need(target);

    frame.wire([this] { restartF(); });
    for (const auto& name : pieces) {
        stage::Element& a = need(name);
        xarr.push_back(a.x());
        yarr.push_back(a.y());
        onPress(a, [this](stage::Element& e) { downF(e); });
        onRelease(a, [this](stage::Element& e) { upF(e); });
    }
}

void DragSnapScreen::downF(stage::Element& piece) { stage().startDrag(&piece); }

void DragSnapScreen::upF(stage::Element& piece) {
    stage().stopDrag();
    stage::Element& b = need(target);
    if (piece.bounds(nullptr).intersects(b.bounds(nullptr))) piece.setPos(b.pos());
}

void DragSnapScreen::restartF() {
    for (size_t i = 0; i < pieces.size(); ++i) need(pieces[i]).setPos(xarr[i], yarr[i]);
}

}  // namespace courseware
