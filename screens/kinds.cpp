/*
 * Binds the kind names a scene can carry to the code that runs them. One function fills the
 * registry it is given: a screen kind gets a factory for its class and, where it reads data lines,
 * the schema those lines are checked against. Presentation and play kinds come from their own
 * registering functions, called from here, so a new kind is added either here or in one of those
 * two. A clip kind is bound to a function that works on a clip instead of to a screen class.
 */
#include "screens/kinds.h"

#include "screens/common/wrong.h"
#include "screens/fillin/tilefill.h"
#include "screens/fillin/penfill.h"
#include "screens/play/penscreen.h"
#include "screens/play/rings.h"
#include "screens/games/cardpen.h"
#include "screens/games/cards.h"
#include "screens/games/dice.h"
#include "screens/games/dotpath.h"
#include "screens/games/matching.h"
#include "screens/games/sorting.h"
#include "screens/pens/colouring.h"
#include "screens/pens/colourpens.h"
#include "screens/pens/hundredchart.h"
#include "screens/play/play.h"
#include "screens/presentation/narration.h"
#include "screens/presentation/presentation.h"
#include "shell/menus.h"
#include "shell/shell.h"

namespace courseware {

void registerKinds(stage::Registry& r) {
    // The first three kinds are registered without a schema.
    r.addScreen("shell", stage::screenFactory<Shell>());
    r.addScreen("cover", stage::screenFactory<Cover>());
    r.addScreen("lessonmenu", stage::screenFactory<LessonMenu>());
    r.addScreen("contents", stage::screenFactory<ContentsMenu>(), ContentsMenu::schema());
    // Narration has no data lines of its own, so it takes the schema of the common frame from
    // BaseScreen.
    r.addScreen("narration", stage::screenFactory<NarrationScreen>(), BaseScreen::frameSchema());
    // The kinds singlerow, grid and listfill share one class and one schema, so a change to
    // TileFillScreen or its data lines reaches all three.
    r.addScreen("singlerow", stage::screenFactory<TileFillScreen>(), TileFillScreen::schema());
    r.addScreen("grid", stage::screenFactory<TileFillScreen>(), TileFillScreen::schema());
    r.addScreen("penfill", stage::screenFactory<PenFillScreen>(), PenFillScreen::schema());
    r.addScreen("pen", stage::screenFactory<PenScreen>(), PenScreen::schema());
    r.addScreen("rings", stage::screenFactory<RingScreen>(), RingScreen::schema());
    r.addScreen("listfill", stage::screenFactory<TileFillScreen>(), TileFillScreen::schema());
    r.addScreen("cards", stage::screenFactory<CardScreen>(), CardScreen::schema());
    r.addScreen("cardpen", stage::screenFactory<CardPenScreen>(), CardPenScreen::schema());
    r.addScreen("colourpens", stage::screenFactory<ColourPenScreen>(), ColourPenScreen::schema());
    r.addScreen("hundredchart", stage::screenFactory<HundredChartScreen>(), HundredChartScreen::schema());
    r.addScreen("barchart", stage::screenFactory<BarChartScreen>(), BarChartScreen::schema());
    r.addScreen("swatchcolour", stage::screenFactory<SwatchColourScreen>(), SwatchColourScreen::schema());
    r.addScreen("paircolour", stage::screenFactory<PairColourScreen>(), PairColourScreen::schema());
    r.addScreen("matching", stage::screenFactory<LineMatchScreen>(), LineMatchScreen::schema());
    r.addScreen("dotpath", stage::screenFactory<DotPathScreen>(), DotPathScreen::schema());
    r.addScreen("sorting", stage::screenFactory<SortingScreen>(), SortingScreen::schema());
    r.addScreen("dice", stage::screenFactory<DiceScreen>(), DiceScreen::schema());
    registerPresentationKinds(r);
    registerPlayKinds(r);
    // The function receives a clip that already exists and attaches behaviour to it; no screen
    // object is made.
    r.addClipKind("wrong", [](stage::Clip& c) { attachSelfRemoving(c); });
}

}  // namespace courseware
