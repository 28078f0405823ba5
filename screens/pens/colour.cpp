/*
 * Keeps numbered sets of clips for the colouring screens and uses each clip's current frame as its
 * state. Cells and swatches are looked up by the number in their names, and a number outside the
 * set gives null or frame 0 instead of failing. A set must be added before it is wired, since
 * wiring walks only the clips already held.
 */
#include "screens/pens/colour.h"

namespace courseware {

// Call this once per set: the cells are appended, but prefix and first number are overwritten, and
// lookups count from the latest first number.
void ColourCells::add(const std::string& prefix, int from, int count) {
    prefix_ = prefix;
    from_ = from;
    for (int i = 0; i < count; ++i) cells_.emplace_back(&s_.needClip(prefix + std::to_string(from + i)));
}

void ColourCells::requireFrames(int frames, int except) const {
    for (int n = from_; n < from_ + count(); ++n) {
        stage::Clip* c = cell(n);
        if (c && n != except && c->totalFrames() < frames)
            s_.problem("the colour cell '" + c->name() + "' has " + std::to_string(c->totalFrames()) +
                       " frames, but its colours need " + std::to_string(frames));
    }
}

void ColourCells::wire(std::function<void(int, stage::Clip&)> clicked) {
    // Without this guard a second call would connect every cell again and one click would be
    // reported twice. After unwire the list is empty, so wiring works again.
    if (!clicks_.empty()) return;
    for (size_t i = 0; i < cells_.size(); ++i)
        if (stage::Clip* c = cells_[i].get())
            clicks_.push_back(s_.onClick(*c, [clicked, n = from_ + static_cast<int>(i), c](stage::Element&) { clicked(n, *c); }));
}

void ColourCells::unwire() {
    for (auto& c : clicks_) c.disconnect();
    clicks_.clear();
}

void ColourCells::blank() {
    for (auto& h : cells_)
        if (stage::Clip* c = h.get()) c->gotoAndStop(1);
}

stage::Clip* ColourCells::cell(int number) const {
    int i = number - from_;
    return i >= 0 && i < count() ? cells_[static_cast<size_t>(i)].get() : nullptr;
}

int ColourCells::frameOf(int number) const {
    stage::Clip* c = cell(number);
    return c ? c->currentFrame() : 0;
}

void ColourCells::show(int number, int frame) const {
    if (stage::Clip* c = cell(number)) c->gotoAndStop(frame);
}

// A missing cell fails the run in both modes. With frame 3 and other set, a cell on frame 3 fails
// and one on frame 1 passes; without other it is the reverse. An empty range holds.
bool ColourCells::holds(const Run& r) const {
    for (int n = r.first; n <= r.last; ++n) {
        int f = frameOf(n);
        if (f == 0 || (f == r.frame) == r.other) return false;
    }
    return true;
}

void Swatches::add(const std::string& prefix, int count) {
    prefix_ = prefix;
    for (int k = 0; k < count; ++k) swatches_.emplace_back(&s_.needClip(prefix + std::to_string(k)));
}

void Swatches::wire(std::function<void(int)> chosen) {
    for (auto& h : swatches_)
        if (stage::Clip* c = h.get())
            s_.onClick(*c, [this, chosen](stage::Element& e) {  // colorChoose
                int k = BaseScreen::numberAfter(e.name(), prefix_.size());
                // Clearing must come first, or it would send the chosen swatch back to frame 1
                // too.
                clear();
                if (stage::Clip* sw = swatch(k)) sw->gotoAndStop(2);
                chosen(k);
            });
}

void Swatches::clear() const {
    for (const auto& h : swatches_)
        if (stage::Clip* c = h.get()) c->gotoAndStop(1);
}

stage::Clip* Swatches::swatch(int k) const {
    return k >= 0 && k < count() ? swatches_[static_cast<size_t>(k)].get() : nullptr;
}

// Each pen is filed under the number in its name, so later lookups use that number and not a
// position.
void addPens(BaseScreen& s, PenSet& pens, const std::string& prefix, int from, int count) {
    for (int i = 0; i < count; ++i) pens.add(s.need(prefix + std::to_string(from + i)), from + i);
}

}  // namespace courseware
