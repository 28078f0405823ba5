// The highlight screen: tiles that the child can mark, and play buttons that each run their own
// highlight clip, whose frame actions enlarge some of the tiles and later return them to size.
// The screen's data:
//
//   frame slot=ketang page=1
//   tiles prefix=btn count=12              the tiles btn0..btn11: frame 1 normal, frame 2 marked
//   players prefix=btnA count=3 clips=mc   play button btnA<n> runs the highlight clip mc<n>
//
// A play button first sends every highlight clip to frame 1 (stopped), which runs that frame's
// actions, then lets its own clip play from frame 2. A tile click marks the tile. Restart unmarks
// every tile, then sends every highlight clip to frame 1.
//
// A highlight clip is a library symbol bound to the clip kind `highlight`; its frame actions are
// the symbol's own data, run each time the clip arrives at that frame:
//
//   symbol mc0 class=highlight frames=280 {
//     ... art ...
//     action 1 stop                        the stops of the timeline itself
//     action 280 stop
//     data {
//       tiles prefix=btn count=12          what "all" means
//       at 1 "stop; all 1"                 frame 1: stop, every tile to scale 1
//       at 36 "btn0 1; btn2 1.5"           frame 36: btn0 to 1, then btn2 to 1.5
//     }
//   }
//
// An action is `stop`, `all S` or `NAME S`; it sets the scale of the element NAME of the clip's
// parent (the screen) to S on both axes. The clip's first frame is shown before the clip
// kind is bound, so the content's own `action 1 stop` is what keeps it still at entry.
#pragma once

#include <string>
#include <vector>

#include "screens/common/frame.h"
#include "screens/presentation/controls.h"

namespace courseware {

// The screen's data.
struct HighlightData {
    presentation::Numbered tiles;
    struct Players {
        std::string prefix;
        int count{};
        std::string clips;  // the highlight clips' prefix
    } players;
};

class HighlightScreen : public BaseScreen {
public:
    explicit HighlightScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this) {}
    static const stage::Schema<HighlightData>& schema();
    void setup() override;

private:
    void onPlayButton(stage::Element& player);  // bofangF: play
    void onTileClicked(stage::Element& tile);   // btnF: mark
    void onRestart();                           // restartF

    CommonFrame frame_;
    std::vector<std::string> tiles_, players_, clips_;
    std::string playerPrefix_;
};

// A highlight clip's data.
struct HighlightClipData {
    presentation::Numbered tiles;
    struct Actions {
        int frame{};
        std::string text;
        stage::At at;
    };
    std::vector<Actions> actions;  // the `at` lines
};

// The highlight clip kind.
class HighlightClip : public stage::Clip::Behavior {
public:
    explicit HighlightClip(stage::Clip& c) : clip_(c) {}
    // Bounds of what a highlight clip's data may give.
    static constexpr int kMaxTiles = 200, kMaxFrame = 100000, kMaxScale = 20;
    static const stage::Schema<HighlightClipData>& schema();
    // Reads the clip's data and wires its frame actions.
    static void attach(stage::Clip& c);

    struct Act {
        enum class Kind { Stop, All, One } kind = Kind::One;
        std::string name;
        double scale = 1;
    };
    using Table = std::vector<std::pair<int, std::vector<Act>>>;
    // The tiles that "all" means, and the actions by frame, as the data gives them.
    const std::vector<std::string>& tiles() const { return all_; }
    const Table& table() const { return table_; }

private:
    // Sets the scale of the parent's element `name` to s on both axes (Setbtn).
    void setTileScale(const std::string& name, double s) const;

    stage::Clip& clip_;
    std::vector<std::string> all_;
    Table table_;
};

}  // namespace courseware
