/*
 * Turns pointer events on the board into strokes on an ink layer. Holder, swatch and width clicks
 * only set state, which each pointer move reads afresh while a stroke is drawn. setup() must come
 * before play, since it finds the elements, makes the ink and hooks up the handlers.
 */
#include "screens/play/board.h"

namespace courseware {

void DrawingBoard::setup(stage::Element* copyLayer) {
    colour_ = 5;
    width_ = 1;
    stage::Element& board = s_.need("mcBoard");
    stage::Clip& pen = s_.needClip("mcPen");
    stage::Element& holder = s_.need("penArea");
    pen_ = stage::Handle<stage::Clip>(&pen);

    ink_ = s_.addInk("sp");
    stage::Element& root = s_.root();
    if (copyLayer && pen.parent() == &root && holder.parent() == &root) {
        root.moveToIndexOf(&pen, copyLayer);
        root.moveToIndexOf(&holder, &pen);
    } else if (copyLayer) {
        s_.problem("the pen 'mcPen' and its holder 'penArea' must lie on the screen itself");
    }
    if (board.parent() == &root) root.moveToIndexOf(ink_.get(), &board);
    else s_.problem("the board 'mcBoard' must lie on the screen itself");

    // Taken before the holder's click is wired, while the pen still lies in its starting place;
    // putPenBack() returns it here.
    penHome_ = pen.pos();
    pens_.add(pen, 1);
    ink_->setEnabled(false);

    for (int k = 1; k <= 4; ++k) {
        stage::Clip& c = s_.needClip("mcColorBoard.btnC" + std::to_string(k));
        stage::Clip& l = s_.needClip("region.btnL" + std::to_string(k));
        swatches_.emplace_back(&c);
        widths_.emplace_back(&l);
        s_.onClick(c, [this](stage::Element& b) { onSwatchClicked(b); });
        s_.onClick(l, [this](stage::Element& b) { onWidthClicked(b); });
    }
    s_.onClick(holder, [this](stage::Element&) { onHolderClicked(); });
    s_.onMove(board, [this](stage::Element&) { onBoardMoved(); });
    s_.onPress(board, [this](stage::Element&) { onBoardPressed(); });
    s_.onWindow(stage::PointerType::Release, [this] { onReleased(); });
}

void DrawingBoard::onHolderClicked() {
    if (pens_.inHand()) {
        pens_.putDown();
        putPenBack();
    } else {
        pens_.pick(1, PenSet::Raise::Keep);  // the pen keeps its place in the stacking order
    }
}

void DrawingBoard::putPenBack() {
    colour_ = 5;
    width_ = 1;
    if (stage::Clip* pen = pen_.get()) {
        pen->gotoAndStop(1);
        pen->setPos(penHome_);
    }
    // With nothing chosen, choose() leaves the whole group on frame 1.
    choose(swatches_, nullptr);
    choose(widths_, nullptr);
}

void DrawingBoard::choose(const std::vector<stage::Handle<stage::Clip>>& group, stage::Element* chosen) {
    for (const auto& h : group)
        if (stage::Clip* c = h.get()) c->gotoAndStop(1);
    // The handlers pass a plain Element, so its kind is tested before the cast.
    if (chosen && chosen->kind() == stage::Element::Kind::Clip) static_cast<stage::Clip*>(chosen)->gotoAndStop(2);
}

void DrawingBoard::onSwatchClicked(stage::Element& btn) {
    if (!pens_.inHand()) return;
    // The number follows the four letters of the name: btnC3 gives colour 3 and pen frame 4, as
    // frame 1 is the pen without a chosen colour.
    colour_ = BaseScreen::numberAfter(btn.name(), 4);
    choose(swatches_, &btn);
    if (stage::Clip* pen = pen_.get()) pen->gotoAndStop(colour_ + 1);
}

void DrawingBoard::onWidthClicked(stage::Element& btn) {
    if (!pens_.inHand()) return;
    // btnL2 gives 2, which width() reads as the second entry, 6.
    width_ = BaseScreen::numberAfter(btn.name(), 4);
    choose(widths_, &btn);
}

QColor DrawingBoard::colour() const { return QColor::fromRgb(kColours[static_cast<size_t>(colour_ - 1)]); }

// A press starts the stroke even without a pen; onBoardMoved() is what keeps an empty hand from
// drawing.
void DrawingBoard::onBoardPressed() { stroke_.start(s_.pointer()); }

void DrawingBoard::onBoardMoved() {
    if (pens_.inHand()) stroke_.moveTo(s_.pointer(), ink_.get(), true, width(), colour());
}

void DrawingBoard::clearInk() {
    // The screen wires its restart before board_.setup() makes the ink, so a null layer is allowed
    // for.
    if (ink_) ink_->clear();
}

void DrawingBoardScreen::setup() {
    frame_.wire([this] { board_.clearInk(); });
    board_.setup();
}

}  // namespace courseware
