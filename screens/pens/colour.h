// What the colouring screens share: colour cells (placed clips whose frame is their colour, frame 1
// the blank they open with), colour swatches (a click chooses one: it shows frame 2, every other
// swatch frame 1), colour pens (picked up like any pen, drawing nothing) and colour runs (a run of
// cells that must all show one frame, or all show another frame than one).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "screens/common/frame.h"
#include "screens/common/pens.h"

namespace courseware {

class ColourCells {
public:
    explicit ColourCells(BaseScreen& s) : s_(s) {}
    // The cells prefix + number for the numbers from `from` on.
    void add(const std::string& prefix, int from, int count);
    // Reports every cell but `except` with fewer than `frames` frames (the colours it is sent to).
    void requireFrames(int frames, int except = -1) const;
    // A click on a cell calls `clicked` with the cell's number; wiring again changes nothing.
    void wire(std::function<void(int, stage::Clip&)> clicked);
    void unwire();
    // Every cell back to frame 1.
    void blank();
    stage::Clip* cell(int number) const;
    int frameOf(int number) const;  // 0 when there is no such cell
    void show(int number, int frame) const;
    int from() const { return from_; }
    int count() const { return static_cast<int>(cells_.size()); }
    const std::string& prefix() const { return prefix_; }

    // A run: every cell of the numbers first..last shows `frame`, or with `other` every one of
    // them shows another frame. Scanned in number order, it stops at the first cell that fails.
    struct Run {
        int first = 0, last = 0, frame = 1;
        bool other = false;
    };
    bool holds(const Run& r) const;

private:
    BaseScreen& s_;
    std::string prefix_;
    int from_ = 0;
    std::vector<stage::Handle<stage::Clip>> cells_;
    std::vector<stage::Connection> clicks_;
};

// Colour swatches `prefix` + k: a click chooses colour k.
class Swatches {
public:
    explicit Swatches(BaseScreen& s) : s_(s) {}
    void add(const std::string& prefix, int count);
    // A click on swatch k sends every swatch to frame 1 and swatch k to frame 2, then calls `chosen`.
    void wire(std::function<void(int)> chosen);
    void clear() const;  // every swatch at frame 1
    int count() const { return static_cast<int>(swatches_.size()); }
    stage::Clip* swatch(int k) const;

private:
    BaseScreen& s_;
    std::vector<stage::Handle<stage::Clip>> swatches_;
    std::string prefix_;
};

// A colour kind's schema, built once: the common frame and the lines `declare` adds to it.
template <class D, class F>
const stage::Schema<D>& framedOnce(F declare) {
    static const stage::Schema<D> schema = [&] {
        auto s = CommonFrame::framed<D>();
        declare(s);
        return s;
    }();
    return schema;
}

// A data line that gives one count from 1 to `most`, which must be given: `pens 3`, `swatches 5`.
template <class D>
stage::Line<D>& countLine(stage::Schema<D>& s, const std::string& name, int D::*field, int most) {
    return s.line(name).arg(field, value::integer(1, most), stage::required);
}

// Adds the pens prefix + number, for `count` numbers from `from` on, to a pen set.
void addPens(BaseScreen& s, PenSet& pens, const std::string& prefix, int from, int count);


}  // namespace courseware
