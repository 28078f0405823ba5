#include "screens/pens/kinds.h"

#include "screens/pens/colouring.h"
#include "screens/pens/colourpens.h"
#include "screens/pens/hundredchart.h"

namespace courseware {

void registerPensKinds(stage::Registry& r) {
    r.addScreen("colourpens", stage::screenFactory<ColourPenScreen>(), ColourPenScreen::schema());
    r.addScreen("hundredchart", stage::screenFactory<HundredChartScreen>(), HundredChartScreen::schema());
    r.addScreen("barchart", stage::screenFactory<BarChartScreen>(), BarChartScreen::schema());
    r.addScreen("swatchcolour", stage::screenFactory<SwatchColourScreen>(), SwatchColourScreen::schema());
    r.addScreen("paircolour", stage::screenFactory<PairColourScreen>(), PairColourScreen::schema());
}

}  // namespace courseware
