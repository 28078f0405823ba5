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

// The screen's data.
struct LineMatchData {
    int pairs{};
    stage::At at;
};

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

    explicit LineMatchScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this), check_(*this) {}
    void setup() override;
    static const stage::Schema<LineMatchData>& schema();

    // What the child sees: the pairs, the lines drawn (Allline) and their layers, whether the line
    // ending at nc<k> (or mc<k>) joins a pair (isdui), the item that waits for its partner, and
    // whether the next click in a column finishes a line (mcisSleep, ncisSleep).
    int pairs() const { return data_.pairs; }  // N
    const std::vector<Line>& lines() const { return lines_; }
    stage::Ink& layer(End e) const;
    bool joinedRight(int k) const { return rightAt_[static_cast<size_t>(k)]; }
    stage::Element* pendingEnd() const;
    bool nextClickFinishes(int column) const { return finishes_[column]; }
    // Whether every mc<k> is joined to nc<k>.
    bool allRight() const;
    // The answer check: the verdict of the last press on the answer button, and the step it runs
    // before its movie.
    AnswerCheck& answerCheck() { return check_; }
    const std::string& verdict() const { return check_.verdict(); }

private:
    stage::Element& item(End e) const;
    static const char* prefix(int column) { return column == MC ? "mc" : "nc"; }
    void onItemClicked(int column, int k);  // mcF, ncF
    void startOrFinishLine();               // panduan
    // Takes away the recorded line at the clicked item, if it has one.
    void removeLineAtClicked();  // checkFun1
    void onAnswer();             // daF
    void onRestart();            // restartF
    void removeGlowFromAll();

    CommonFrame frame_;
    AnswerCheck check_;
    LineMatchData data_;
    std::vector<Line> lines_;
    std::vector<bool> rightAt_;  // by the number of the line's second item, 1..N
    int lastColumn_ = MC;        // the column of the last click (flagID)
    int lastClicked_[2] = {0, 0};  // the item clicked last in each column (mcNum, ncNum)
    bool finishes_[2] = {false, false};  // true: the next click in this column finishes a line
    std::vector<stage::Element*> items_[2];              // by number - 1
    std::vector<std::shared_ptr<stage::Ink>> layers_[2];  // by number - 1
};

}  // namespace courseware
