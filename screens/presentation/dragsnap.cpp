/*
 * Leaves the dragging, the homes and the restart to the shared piece set and adds only the drop
 * test. The target is kept by name and looked up again at each drop.
 */
#include "screens/presentation/dragsnap.h"

#include "screens/common/droptest.h"
#include "screens/presentation/controls.h"

namespace courseware {

const stage::Schema<DragSnapData>& DragSnapScreen::schema() {
    static const stage::Schema<DragSnapData> schema = [] {
        auto s = CommonFrame::framed<DragSnapData>();
        presentation::numberedLine(s.line("pieces", &DragSnapData::pieces), "a");
        s.line("target").prop("name", &DragSnapData::target, value::word(), "b0", stage::required);
        return s;
    }();
    return schema;
}

void DragSnapScreen::setup() {
    const DragSnapData d = read(schema());
    std::vector<std::string> names = presentation::numbered(d.pieces.prefix, 0, d.pieces.count);
    target_ = d.target;
    if (names.empty()) problem("the screen has no pieces");
    // The element is not used here; the lookup tries the name at entry, before the first drop
    // needs it.
    need(target_);

    frame_.wire([this] { onRestart(); });
    for (const auto& name : names) pieces_.add(need(name));
    pieces_.wire(nullptr, [this](stage::Element& e) { onPieceDropped(e); });  // downF
}

void DragSnapScreen::onPieceDropped(stage::Element& piece) {
    stage::Element& b = need(target_);
    // The positions are made equal, not the boxes. Nothing records that the target is taken, so
    // several pieces can lie on it together.
    if (overlaps(piece, b)) piece.setPos(b.pos());
}

}  // namespace courseware
