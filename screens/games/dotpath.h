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

class DotPathScreen : public BaseScreen {
public:
    static constexpr int kDots = 9;
    static constexpr size_t kKeyLength = 5;

    explicit DotPathScreen(stage::SceneInstance& s) : BaseScreen(s), frame(*this), check(*this) {}
    void setup() override;
    static stage::DataSchema schema();

    void aFun(int n);  // a click on dot a<n>
    bool jisuan();     // the check routine
    void restartF();

    stage::Element& dot(int n) const { return *dots_[static_cast<size_t>(n - 1)]; }
    stage::Ink& layer(int n) const { return *layers_[static_cast<size_t>(n - 1)]; }

    CommonFrame frame;
    AnswerCheck check;
    bool kaishi = false;
    int aID = 0;
    std::vector<int> jieguoArr;  // the clicked dots in click order
    std::vector<int> duiArr;     // the key
    bool flag = false;

private:
    void readKey();
    std::vector<stage::Element*> dots_;
    std::vector<std::shared_ptr<stage::Ink>> layers_;
};

}  // namespace courseware
