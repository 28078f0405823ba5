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

#include <string>
#include <vector>

#include "screens/common/base.h"
#include "screens/common/machinery.h"

namespace courseware {

struct TileFillData {
    struct Rule {
        std::vector<std::string> key;  // key check ("*" open)
        std::string total;             // sum check when not empty
    };

    // Reads the machinery's parameters from a screen's data (shared by every kind that fills
    // cells with tile copies, and by the data tests).
    static TileFillParams params(const BaseScreen& s);
    // Declares the data lines params() reads.
    static void declare(stage::DataSchema& d);
    // The rules of the cell groups from the `key` and `sum` lines, their declaration, and the
    // check that judges the cells by them (shared with kinds that judge tile cells beside
    // something else).
    static std::vector<Rule> readRules(const BaseScreen& s, const TileFill& fill);
    static void declareRules(stage::DataSchema& d);
    // Refuses a screen whose rules can never be met with what it gives: an element its data names
    // that is not there, a key entry or sum that no tile carries, judged cells without a rule, one
    // label wanted on more cells at once than the copy limits of its tiles give copies.
    static void refuseUnmeetable(const BaseScreen& s, const TileFill& fill, const std::vector<Rule>& rules);
    static bool judge(const TileFill& fill, const std::vector<Rule>& rules);
    // Whether a cell's label meets its key entry (an entry may list alternatives: "28|29").
    static bool meets(const std::string& label, const std::string& entry);
};

}  // namespace courseware
