/*
 * Ties the colour screens to the kind names under which the registry knows them; a new screen
 * class here needs its own line.
 */
#include "screens/pens/kinds.h"

#include "screens/pens/colouring.h"
#include "screens/pens/colourpens.h"
#include "screens/pens/hundredchart.h"

namespace courseware {

void registerPensKinds(stage::Registry& r) {
    r.addScreen<ColourPenScreen>("colourpens");
    r.addScreen<HundredChartScreen>("hundredchart");
    r.addScreen<BarChartScreen>("barchart");
    r.addScreen<SwatchColourScreen>("swatchcolour");
    r.addScreen<PairColourScreen>("paircolour");
}

}  // namespace courseware
