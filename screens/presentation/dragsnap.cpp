#include "screens/presentation/dragsnap.h"

#include "screens/common/droptest.h"
#include "screens/presentation/controls.h"

namespace courseware {

void DragSnapScreen::setup() {
    const stage::Node& p = data("pieces");
    std::vector<std::string> names = presentation::numbered(dataText(p, "prefix", "a"), 0, dataInt(p, "count", 0));
    target = dataText(data("target"), "name", "b0");
    if (names.empty()) debug(instance().def().sourceFile + ": the screen has no pieces");
    need(target);

    frame.wire([this] { restartF(); });
    for (const auto& name : names) pieces.add(need(name));
    pieces.wire(nullptr, [this](stage::Element& e) { upF(e); });  // downF, upF
}

void DragSnapScreen::upF(stage::Element& piece) {
    stage::Element& b = need(target);
    if (overlaps(piece, b)) piece.setPos(b.pos());
}

}  // namespace courseware
