// The tile fill-in machinery: source tiles yield tile copies that follow the pointer; a copy
// released over an answer cell puts its label into the cell and snaps onto it; restart takes
// every copy away. Cell rows, the hit rule, copy limits and copy scales are parameters.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/common/base.h"

namespace courseware {

struct TileFillParams {
    int aNum = 0;                       // source tiles a0..a<aNum-1>
    std::string rows = "a";             // cell rows by letter: cells s<r><n>
    int sArrNum = 0;                    // cells per row
    std::vector<std::string> labels;    // tile labels in tile order; empty: the scene's own
    std::function<int(int)> limit;      // copy limit of tile t
    std::function<double(int)> scale;   // copy scale of tile t
    bool itemBox = false;               // hit rule: the copy's box holds the cell's origin
    std::string traceRows;              // rows whose drops write the debug line "aa"
};

class TileFill {
public:
    TileFill(BaseScreen& s, TileFillParams p);
    ~TileFill();
    void setup();
    void restartF();

    // The label an answer cell shows, by row index and cell index.
    std::string cellText(int row, int n) const;
    stage::Element* cell(int row, int n) const;
    int bNum() const { return static_cast<int>(rows_.size()); }
    int sArrNum() const { return p_.sArrNum; }
    const TileFillParams& params() const { return p_; }
    bool following() const { return follow_ != 0; }
    // The copy lists and records, for tests.
    const std::vector<std::vector<stage::ElementPtr>>& newToyArr() const { return newToyArr_; }
    stage::Element* recordOf(int row, int n) const;
    stage::Element* toyBox() const { return toyBox_.get(); }

private:
    void downF(stage::Element& tile);
    void cloneNewShu();
    void ToyMove();
    void newDown(stage::Element& copy);
    void newUp(stage::Element& copy);
    void hitTest();
    void checkFun();
    void endFollow();

    BaseScreen& s_;
    TileFillParams p_;
    struct Row {
        std::vector<stage::Element*> cells;  // s<r>Arr
        std::vector<std::weak_ptr<stage::Element>> jilu;  // the copy in each cell, or none
    };
    std::vector<Row> rows_;
    std::vector<stage::Element*> tiles_;
    std::vector<std::vector<stage::ElementPtr>> newToyArr_;
    std::shared_ptr<stage::Layer> toyBox_;
    std::weak_ptr<stage::Element> toy_mc_;
    int oldToyID_ = 0, newToyID_ = 0;
    int follow_ = 0;  // the per-frame handler of the pointer follow, while it runs
};

}  // namespace courseware
