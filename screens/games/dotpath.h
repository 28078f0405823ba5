// The dot path: nine dots a1..a9. The child clicks dots one after another; from the second click
// on, each click draws a straight red segment from the dot clicked before to the dot clicked now.
// The dot clicked last wears the glow mark, and a clicked dot takes no further click until
// restart. The answer button judges the path right only if exactly the five dots of the key were
// clicked, in the key's order. The scene's data:
//
//   frame slot=tiandi page=4 pages=4
//   key "2 4 6 8 9"             five dot numbers in path order, none twice
//
// Each dot has a line layer of its own (sp1..sp9, on top of the scene): a segment is drawn into
// the layer of the dot it starts from.
#pragma once

#include <memory>
#include <vector>

#include "screens/common/answer.h"
#include "screens/common/frame.h"

namespace courseware {

// The screen's data: the key as the scene writes it.
struct DotPathData {
    stage::Given<std::vector<int>> key;
};

class DotPathScreen : public BaseScreen {
public:
    static constexpr int kDots = 9;
    static constexpr size_t kKeyLength = 5;

    explicit DotPathScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this), check_(*this) {}
    void setup() override;
    static const stage::Schema<DotPathData>& schema();

    // What the child sees: the dots, the line layers, the dots clicked so far in click order
    // (jieguoArr); the key (duiArr); the verdict of the last press on the answer button.
    stage::Element& dot(int n) const { return *dots_[static_cast<size_t>(n - 1)]; }
    stage::Ink& layer(int n) const { return *layers_[static_cast<size_t>(n - 1)]; }
    const std::vector<int>& clickedDots() const { return path_; }
    const std::vector<int>& key() const { return key_; }
    const std::string& verdict() const { return check_.verdict(); }

private:
    void readKey();
    void onDotClicked(int n);  // aFun
    bool judgePath() const;    // jisuan
    void onRestart();          // restartF

    CommonFrame frame_;
    AnswerCheck check_;
    bool started_ = false;  // a dot has been clicked since the last restart (kaishi)
    int lastDot_ = 0;       // aID
    std::vector<int> path_;
    std::vector<int> key_;
    std::vector<stage::Element*> dots_;
    std::vector<std::shared_ptr<stage::Ink>> layers_;
};

}  // namespace courseware
