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
        if (data_.single) {
            pens_.add(s_.need("mcPen"), 0);
        } else {
            for (int k = 1; k <= data_.count; ++k) pens_.add(s_.need("mcPen" + std::to_string(k)), k);
        }
        pens_.wire([this](int n) { onPenClicked(n); });
        stage::Element& bg = s_.need("bg");
        wiring_.push_back(s_.onPress(bg, [this](stage::Element&) { down(); }));              // biDown
        wiring_.push_back(s_.onMove(bg, [this](stage::Element&) { moved(false); }));         // biMove
        wiring_.push_back(s_.onWindow(stage::PointerType::Release, [this] { up(); }));       // biUp
    }
    void onPenClicked(int n) {  // penChoose
        if (data_.single) pens_.take(n);
        else pens_.pick(n);
    }
    void restartPen() override { pens_.restart(data_.restart); }
};

// The one pen `mcPen`; a stroke starts on `mcBoard` and goes anywhere over the screen.
class BoardPen : public FreehandPen {
public:
    explicit BoardPen(BaseScreen& s) : FreehandPen(s, Kind::Board) {}

private:
    void wire() override {
        pens_.add(s_.need("mcPen"), 0);
        pens_.wire([this](int n) { pens_.take(n); });  // penChoose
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
        ink_->setMask(&s_.need("ss"));
        pens_.add(s_.need("_pen"), 0);
        pens_.wire([this](int n) { onPenClicked(n); });
        if (data_.tray) wiring_.push_back(s_.onClick(s_.need("kuang"), [this](stage::Element&) { pens_.putDown(); }));  // fangxia
        wiring_.push_back(s_.onWindow(stage::PointerType::Press, [this] { down(); }));    // downF2
        wiring_.push_back(s_.onWindow(stage::PointerType::Release, [this] { up(); }));    // upF2
        wiring_.push_back(s_.onWindow(stage::PointerType::Move, [this] { moved(true); }));  // moveF2
    }
    // The pen takes the stacking place the ink layer holds now: each pick-up puts it directly
    // above the ink, then directly below it, and so on.
    void onPenClicked(int n) {  // penchange
        stage::Element* pen = pens_.pen(n);
        if (pen && pen->parent() && pen->parent() == ink_->parent()) pen->parent()->moveToIndexOf(pen, ink_.get());
        pens_.take(n, PenSet::Raise::Keep);
    }
};

}  // namespace

FreehandPen::FreehandPen(BaseScreen& s, Kind kind) : s_(s), pens_(s) { data_.kind = kind; }

const stage::Schema<FreehandPen::Data>& FreehandPen::schema() {
    static const stage::Schema<Data> schema = [] {
        stage::Schema<Data> s("the freehand pen");
        s.line("pen")
            .arg(&Data::kind,
                 value::choice<Kind>({{"background", Kind::Background}, {"board", Kind::Board}, {"masked", Kind::Masked}}),
                 Kind::Board, stage::required)
            .prop("count", &Data::count, value::integer(1, 9), 1)
            .prop("single", &Data::single, value::yesno(), false)
            .prop("colours", &Data::colours, value::numberList(9, 0, 0xFFFFFF), std::vector<int>{0x000000}, stage::required)
            .prop("width", &Data::width, value::number(1, 100), 3, stage::required)
            .prop("restart", &Data::restart,
                  value::choice<PenSet::AtRestart>({{"home", PenSet::AtRestart::Home},
                                                    {"putdown", PenSet::AtRestart::PutDown},
                                                    {"keep", PenSet::AtRestart::Keep}}),
                  PenSet::AtRestart::Keep)
            .prop("tray", &Data::tray, value::yesno(), false)
            .at(&Data::at);
        return s;
    }();
    return schema;
}

std::unique_ptr<FreehandPen> FreehandPen::fromData(BaseScreen& s) {
    Data d = s.read(schema());
    if (!d.at) s.problem(d.at.line, "the screen needs a 'pen' line: pen background|board|masked");
    std::unique_ptr<FreehandPen> p;
    if (d.kind == Kind::Background) p = std::make_unique<BackgroundPen>(s);
    else if (d.kind == Kind::Masked) p = std::make_unique<MaskedPen>(s);
    else p = std::make_unique<BoardPen>(s);
    p->read(std::move(d));
    return p;
}

void FreehandPen::read(Data d) {
    data_ = std::move(d);
    for (int rgb : data_.colours) colours_.push_back(QColor::fromRgb(static_cast<QRgb>(rgb)));
    // One colour per pen: a background pen numbered k draws in colour k; the others in the first.
    size_t want = data_.kind == Kind::Background && !data_.single ? static_cast<size_t>(data_.count) : 1;
    if (colours_.size() != want)
        s_.problem(data_.at.line, "the pen line gives " + std::to_string(colours_.size()) + " colours for " +
                                      std::to_string(want) + (want == 1 ? " pen" : " pens"));
    while (colours_.size() < want) colours_.push_back(Qt::black);
}

void FreehandPen::setup() {
    ink_ = s_.addInk("sp");
    for (const char* name : kControls)
        if (stage::Element* c = s_.find(name)) ink_->letThrough(*c);
    wire();
}

void FreehandPen::restart() {
    if (ink_) ink_->clear();
    restartPen();
}

QColor FreehandPen::colour() const {
    // The single background pen and the board and masked pens have one colour; numbered pens
    // draw in the colour of the pen picked last.
    size_t i = data_.kind == Kind::Background && !data_.single && pens_.chosen() > 0 ? static_cast<size_t>(pens_.chosen() - 1) : 0;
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
    if (!pens_.inHand() && !alwaysFollow) return;
    stroke_.moveTo(s_.pointer(), ink_.get(), pens_.inHand(), data_.width, colour());
}

}  // namespace courseware
