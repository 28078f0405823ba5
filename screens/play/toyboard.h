// The toy board screens: a toy shelf (screens/play/shelf.h) and a drawing board
// (screens/play/board.h) on one screen. Neither looks at the other; the set-up stacks them, from
// the bottom up: what lies beneath the board in the scene, the ink, the board, what lies above it
// (without the pen and its holder), the copy layer `toyBox`, the pen, the pen holder on top.
// Restart closes the shelf, removes every copy and clears the ink; the pen stays as it is.
//
//   frame slot=ketang page=2
//   toys 25
//   labels 0-19 index+1
//   copies 0-22 limit=3 scale=4 label=yes
//   restart aa=yes                       "aa" on the debug output after the ink is cleared
//   restart aa=beforeink                 ... before the ink is cleared
#pragma once

#include "screens/play/board.h"
#include "screens/play/shelf.h"

namespace courseware {

class ToyBoardScreen : public ToyShelfScreen {
public:
    explicit ToyBoardScreen(stage::SceneInstance& s) : ToyShelfScreen(s), board_(*this) {}
    void setup() override;
    // The shelf's data without its `shelf` and `rotate` lines; `restart aa=` may say `beforeink`.
    static const stage::Schema<Data>& schema();

    // What the child sees of the board: its pen, colour, width and ink.
    const DrawingBoard& board() const { return board_; }

private:
    void onRestart() override;  // restartF

    DrawingBoard board_;
};

}  // namespace courseware
