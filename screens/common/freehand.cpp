#include "screens/common/freehand.h"

namespace courseware {

namespace {

// The frame's controls: the ink lets the pointer through to them.
const char* const kControls[] = {"_back", "title_btn", "restart", "da", "g", "g1", "g2", "g3", "g4", "g5"};

// Pens `mcPen1`..`mcPen<P>` (or the one pen `mcPen`), each with its ink colour; a stroke lives
// where `bg` takes the pointer.
class BackgroundPen : public FreehandPen {
public:
    explicit BackgroundPen(BaseScreen& s) : FreehandPen(s, Kind::Background) {}

private:
    void wire() override {
        if (single_) {
            pens.add(s_.need("mcPen"), 0);
        } else {
            for (int k = 1; k <= count_; ++k) pens.add(s_.need("mcPen" + std::to_string(k)), k);
        }
        pens.wire([this](int n) { penChoose(n); });
        stage::Element& bg = s_.need("bg");
        wiring_.push_back(s_.onPress(bg, [this](stage::Element&) { down(); }));              // biDown
        wiring_.push_back(s_.onMove(bg, [this](stage::Element&) { moved(false); }));         // biMove
        wiring_.push_back(s_.onWindow(stage::PointerType::Release, [this] { up(); }));       // biUp
    }
    void penChoose(int n) {
        if (single_) pens.take(n);
        else pens.pick(n);
    }
    void restartPen() override { pens.restart(restart_); }
};

// The one pen `mcPen`; a stroke starts on `mcBoard` and goes anywhere over the screen.
class BoardPen : public FreehandPen {
public:
    explicit BoardPen(BaseScreen& s) : FreehandPen(s, Kind::Board) {}

private:
    void wire() override {
        pens.add(s_.need("mcPen"), 0);
        pens.wire([this](int n) { pens.take(n); });  // penChoose
        wiring_.push_back(s_.onPress(s_.need("mcBoard"), [this](stage::Element&) { down(); }));  // pendown
        wiring_.push_back(s_.onScreen(stage::PointerType::Move, [this] { moved(false); }));      // moveF
        wiring_.push_back(s_.onWindow(stage::PointerType::Release, [this] { up(); }));           // penup
    }
};

// The pen `_pen`, drawing window-wide into ink masked by `ss`; the tray `kuang` puts it home.
class MaskedPen : public FreehandPen {
public:
    explicit MaskedPen(BaseScreen& s) : FreehandPen(s, Kind::Masked) {}

private:
    void wire() override {
        sp_->setMask(&s_.need("ss"));
        pens.add(s_.need("_pen"), 0);
        pens.wire([this](int n) { penchange(n); });
        if (tray_) wiring_.push_back(s_.onClick(s_.need("kuang"), [this](stage::Element&) { pens.putDown(); }));  // fangxia
        wiring_.push_back(s_.onWindow(stage::PointerType::Press, [this] { down(); }));    // downF2
        wiring_.push_back(s_.onWindow(stage::PointerType::Release, [this] { up(); }));    // upF2
        wiring_.push_back(s_.onWindow(stage::PointerType::Move, [this] { moved(true); }));  // moveF2
    }
    // The pen takes the stacking place the ink layer holds now: each pick-up puts it directly
    // above the ink, then directly below it, and so on.
    void penchange(int n) {
        stage::Element* pen = pens.pen(n);
        if (pen && pen->parent() && pen->parent() == sp_->parent()) pen->parent()->moveToIndexOf(pen, sp_.get());
        pens.take(n, PenSet::Raise::Keep);
    }
};

}  // namespace

FreehandPen::FreehandPen(BaseScreen& s, Kind kind) : pens(s), s_(s), kind_(kind) {}

void FreehandPen::declare(stage::DataSchema& d) {
    using V = stage::ValueSpec;
    d.line("pen")
        .arg(V::choice({"background", "board", "masked"}))
        .requireArgs(1)
        .prop("count", V::integer(1, 9))
        .prop("single", V::yesno())
        .prop("colours", V::numberList(9, 0, 0xFFFFFF), true)
        .prop("width", V::number(1, 100), true)
        .prop("restart", V::choice({"home", "putdown", "keep"}))
        .prop("tray", V::yesno());
}

std::unique_ptr<FreehandPen> FreehandPen::fromData(BaseScreen& s) {
    const stage::Node& n = s.data("pen");
    std::string kind = n.args.empty() ? "" : n.args[0].text;
    std::unique_ptr<FreehandPen> p;
    if (kind == "background") p = std::make_unique<BackgroundPen>(s);
    else if (kind == "masked") p = std::make_unique<MaskedPen>(s);
    else {
        if (kind != "board") s.problem(n.line, "the screen needs a 'pen' line: pen background|board|masked");
        p = std::make_unique<BoardPen>(s);
    }
    p->read();
    return p;
}

void FreehandPen::read() {
    const stage::Node& n = s_.data("pen");
    for (const auto& w : BaseScreen::words(s_.dataText(n, "colours", "0x000000")))
        colours_.push_back(QColor::fromRgb(static_cast<QRgb>(stage::toInt(stage::textToNumber(w), 0, 0xFFFFFF))));
    width_ = s_.dataNumber(n, "width", 3);
    std::string r = s_.dataText(n, "restart", "keep");
    restart_ = r == "home" ? PenSet::AtRestart::Home : r == "putdown" ? PenSet::AtRestart::PutDown : PenSet::AtRestart::Keep;
    tray_ = s_.dataSwitch(n, "tray", false);
    single_ = s_.dataSwitch(n, "single", false);
    count_ = s_.dataInt(n, "count", 1);
    // One colour per pen: a background pen numbered k draws in colour k; the others in the first.
    size_t want = kind_ == Kind::Background && !single_ ? static_cast<size_t>(count_) : 1;
    if (colours_.size() != want)
        s_.problem(n.line, "the pen line gives " + std::to_string(colours_.size()) + " colours for " +
                               std::to_string(want) + (want == 1 ? " pen" : " pens"));
    while (colours_.size() < want) colours_.push_back(Qt::black);
}

void FreehandPen::setup() {
    sp_ = s_.addInk("sp");
    for (const char* name : kControls)
        if (stage::Element* c = s_.find(name)) sp_->letThrough(*c);
    wire();
}

void FreehandPen::restartF() {
    if (sp_) sp_->clear();
    restartPen();
}

QColor FreehandPen::colour() const {
    // The single background pen and the board and masked pens have one colour; numbered pens
    // draw in the colour of the pen picked last.
    size_t i = kind_ == Kind::Background && !single_ && pens.penID > 0 ? static_cast<size_t>(pens.penID - 1) : 0;
    return i < colours_.size() ? colours_[i] : QColor(Qt::black);
}

void Stroke::moveTo(QPointF to, stage::Ink* ink, bool draws, double width, const QColor& colour) {
    if (draws && on_ && ink) {
        ink->lineStyle(width, colour);
        ink->moveTo(last_);
        ink->lineTo(to);
    }
    last_ = to;
}

void FreehandPen::down() { stroke_.start(s_.pointer()); }

void FreehandPen::moved(bool alwaysFollow) {
    if (!pens.isPen && !alwaysFollow) return;
    stroke_.moveTo(s_.pointer(), sp_.get(), pens.isPen, width_, colour());
}

}  // namespace courseware
