// The tile fill-in's data: the lines that set up the copy machinery with its answer cells, and the
// rules the cells are judged by. Every kind that fills cells with tile copies reads them here (the
// tile fill-in, the pen fill-in, the colour pens' answer cells, the hundred chart):
//
//   tiles 10 labels=index+1          (or labels="28 29 30 31", or labels=scene; prefix=a)
//   cells rows=abcde count=4         (rows of cells s<r>0..: sa0.., sb0.., ...)
//   cells prefix=b count=9           (a list of cells b0..b8; from=N, pass=1|2|0)
//   copies limit=5 scale=0.7         (by tile index: copies 0-8 limit=2)
//   drop rule=itembox                (the copy's box holds the cell's origin; default cellbox)
//   trace rows=f                     (a drop into row f writes "aa")
//   key a "3 2 3 8"                  (one entry per cell; "*" marks an open cell; "28|29" takes either)
//   sum b 13                         (row b: the last cell shows 13, the others add up to it)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "screens/common/base.h"
#include "screens/common/machinery.h"

namespace courseware {

// The machinery's lines as the scene gives them (the defaults are the schema's).
struct TileFillLines {
    struct Tiles {
        int count{};
        std::string prefix;
        // The labels as written ("index+1", "28 29 30 31"), or `scene`: the scene's own.
        stage::Given<std::vector<std::string>> labels;
        stage::At at;
    };
    struct Cells {
        std::optional<std::string> rows, prefix;  // exactly one of them
        int from{}, count{}, pass{};
        stage::At at;
    };
    Tiles tiles;
    std::vector<Cells> cells;
    DropRule rule{};
    DropMode mode{};
    std::string traced;  // the rows (or the list) whose drops write "aa"
};

// The `key` and `sum` lines as the scene gives them.
struct CellRuleLines {
    struct Key {
        std::string cells;                               // the group's row letter or prefix
        stage::Given<std::vector<std::string>> entries;  // one per cell
        stage::At at;
    };
    struct Sum {
        std::string cells;
        stage::Given<int> total;  // compared as the label the last cell shows, as written
        stage::At at;
    };
    std::vector<Key> keys;
    std::vector<Sum> sums;
};

struct TileFillData {
    struct Rule {
        std::vector<std::string> key;  // key check ("*" open)
        std::string total;             // sum check when not empty
    };

    // The lines that set up the machinery (`tiles`, `cells`, `drop`, `trace`, with the copy rules),
    // a shared part of the schemas of the kinds that fill cells with tile copies.
    static const stage::Schema<TileFillLines>& schema();
    // The `key` and `sum` lines, the shared part of the kinds that judge cells by them.
    static const stage::Schema<CellRuleLines>& rulesSchema();

    // Reads the machinery's parameters from a screen's data (shared by every kind that fills
    // cells with tile copies, and by the data tests).
    static TileFillParams params(const BaseScreen& s);
    // The rules of the cell groups from the `key` and `sum` lines, and the check that judges the
    // cells by them (shared with kinds that judge tile cells beside something else).
    static std::vector<Rule> readRules(const BaseScreen& s, const TileFill& fill);
    // Refuses a screen whose rules can never be met with what it gives: an element its data names
    // that is not there, a key entry or sum that no tile carries, judged cells without a rule, one
    // label wanted on more cells at once than the copy limits of its tiles give copies.
    static void refuseUnmeetable(const BaseScreen& s, const TileFill& fill, const std::vector<Rule>& rules);
    static bool judge(const TileFill& fill, const std::vector<Rule>& rules);
    // Whether a cell's label meets its key entry (an entry may list alternatives: "28|29").
    static bool meets(const std::string& label, const std::string& entry);
};

}  // namespace courseware
