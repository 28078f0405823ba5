// The copy machinery of tiles and toys: sources (number tiles, toy items) yield copies that follow
// the pointer until the release and can then be dragged again; a source hides when its copies
// reach its copy limit. With answer cells it is the tile fill-in: a copy released over a cell puts
// its label into the cell and snaps onto it. Restart takes every copy away. What differs between
// screens is data: the sources and their labels, the groups of answer cells and the order they are
// tried in, the drop test, and the copy rules by source index.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/common/cells.h"
#include "screens/common/copies.h"
#include "screens/common/droptest.h"
#include "screens/common/hold.h"

namespace courseware {

// A group of answer cells: a cell row (`sa0`, `sa1`, ...), a list (`b0`, `b1`, ...) or extra cells.
struct CellGroup {
    std::string name;                // the row letter or the list's prefix: keys and traces name it
    std::vector<std::string> cells;  // element paths in cell order
    // Groups of pass 1 are tried in order, each cell in order, and the first hit takes the copy;
    // a pass 2 then runs from where the copy lies, with records of its own; pass 0 groups take no
    // drops (restart only empties them).
    int pass = 1;
    bool trace = false;  // a drop into the group writes "aa" to the debug output
};

enum class DropMode {
    First,  // the first cell hit takes the copy, its label and its record
    Chain,  // every cell is tried in turn and the copy snaps onto each hit; no label, no record
};

struct TileFillParams {
    std::vector<std::string> tiles;   // the source tiles in index order
    std::vector<std::string> labels;  // written into the tiles at set-up; empty: the scene's own
    std::vector<CellGroup> groups;
    DropRule rule = DropRule::CellBox;
    DropMode mode = DropMode::First;
    CopyTable copies;  // copy limit, copy scale and label by tile index
    std::string layer = "toyBox";  // the name of the copy layer
    // Called with each new copy after it is made (before it follows), and with a copy when it is
    // pressed (after the drag has started) and released (after the drop test).
    std::function<void(stage::Element&)> made, pressed, released;
};

class TileFill {
public:
    TileFill(BaseScreen& s, TileFillParams p);
    void setup();
    void restart();  // restartF

    // Whether presses on the source tiles make copies (a screen may switch them off and on).
    void setTilesLive(bool live);
    // The label an answer cell shows, by group index and cell index (the empty mark when out of
    // range).
    std::string cellText(int group, int n) const;
    stage::Element* cell(int group, int n) const;
    int groups() const { return static_cast<int>(p_.groups.size()); }
    int cellsIn(int group) const;
    int groupIndex(const std::string& name) const;
    const TileFillParams& params() const { return p_; }
    bool following() const { return hold_.following(); }
    // The copy lists (one per tile, oldest first; newToyArr), the copy recorded on a cell, the
    // copy layer (named after the layer the params give, "toyBox" by default).
    const std::vector<std::vector<stage::ElementPtr>>& copies() const { return copies_; }
    stage::Element* recordOf(int group, int n) const;
    stage::Element* copyLayer() const { return layer_.get(); }
    // The newest copy (null after restart).
    stage::Element* newest() const;
    stage::Element* tile(int t) const { return t >= 0 && t < static_cast<int>(tiles_.size()) ? tiles_[t].get() : nullptr; }
    int tileCount() const { return static_cast<int>(tiles_.size()); }
    // Whether tile t has yielded its copy limit (it stays hidden until restart).
    bool spent(int t) const;

private:
    void onTilePressed(stage::Element& tile);  // downF
    void makeCopy(int tile);                   // cloneNewShu
    void onCopyPressed(stage::Element& copy);  // newDown
    void onCopyReleased(stage::Element& copy);  // newUp
    // The drop test of a released copy against the cells (hitTest), and its leaving the cells of
    // one pass (checkFun).
    void dropOnCells(stage::Element& copy);
    void liftFromPass(stage::Element& copy, int pass);

    BaseScreen& s_;
    TileFillParams p_;
    // Each cell with the copies lying on it: it reads the copy the child sees on top, and its
    // record is that copy.
    struct Group {
        std::vector<CellPile> cells;
    };
    std::vector<Group> groups_;
    std::vector<stage::Handle<>> tiles_;
    std::vector<stage::Connection> tilePresses_;
    std::vector<std::vector<stage::ElementPtr>> copies_;  // by tile
    std::shared_ptr<stage::Layer> layer_;                 // the copy layer (toyBox)
    // The tile pressed last (oldToyID) and the index of its newest copy in its list (newToyID).
    int pressedTile_ = 0, newestCopy_ = 0;
    Hold hold_;  // the copy that follows the pointer or is dragged, until the next release
};

}  // namespace courseware
