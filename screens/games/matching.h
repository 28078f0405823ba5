// Line matching: two columns of items, mc1..mcN and nc1..ncN. The child clicks an item of one
// column and then an item of the other (either column first) and a straight red line joins them.
// The item clicked first waits for its partner wearing the glow mark; an item takes part in at
// most one line, so a new line at an item replaces the one it had. The answer button judges the
// screen right only while every mc<k> is joined to nc<k>. The scene's data:
//
//   frame slot=tiandi page=2 pages=2 toggle=stopall buttons="1"
//   pairs 4                     the items mc1..mc4 and nc1..nc4
//
// Each item has a line layer of its own (spm<k> for mc<k>, spn<k> for nc<k>, on top of the scene):
// a line is drawn into the layer of the item where it started.
#pragma once

#include <memory>
#include <vector>

#include "screens/common/answer.h"
#include "screens/common/frame.h"

namespace courseware {

class LineMatchScreen : public BaseScreen {
public:
    enum Column { MC = 0, NC = 1 };
    struct End {
        int column = MC;
        int number = 0;
        bool operator==(const End&) const = default;
    };
    struct Line {
        End start, end;  // start: the item clicked first
    };

    explicit LineMatchScreen(stage::SceneInstance& s) : BaseScreen(s), frame(*this), check(*this) {}
    void setup() override;
    static stage::DataSchema schema();

    // A click on item k of a column (mcF, ncF).
    void itemF(int column, int k);
    // Starts or finishes a line after a click.
    void panduan();
    // Takes away the recorded line at the clicked item, if it has one.
    void checkFun1();
    void daF();
    void restartF();
    // Whether every mc<k> is joined to nc<k>.
    bool allRight() const;

    bool mcisSleep() const { return sleep_[MC]; }
    bool ncisSleep() const { return sleep_[NC]; }
    // The item that waits for its partner, if any.
    stage::Element* pendingEnd() const;
    stage::Element& item(End e) const;
    stage::Ink& layer(End e) const;
    static const char* prefix(int column) { return column == MC ? "mc" : "nc"; }

    CommonFrame frame;
    AnswerCheck check;
    int N = 0;
    std::vector<Line> Allline;
    std::vector<bool> isdui;  // by number, 1..N
    int flagID = 0;           // the column of the last click: 1 mc, 2 nc
    int mcNum = 0, ncNum = 0;

private:
    int& num(int column) { return column == MC ? mcNum : ncNum; }
    int num(int column) const { return column == MC ? mcNum : ncNum; }
    void removeGlowFromAll();
    bool sleep_[2] = {false, false};  // true: the next click in this column finishes a line
    std::vector<stage::Element*> items_[2];              // by number - 1
    std::vector<std::shared_ptr<stage::Ink>> layers_[2];  // by number - 1
};

}  // namespace courseware
