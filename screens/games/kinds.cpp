#include "screens/games/kinds.h"

#include "screens/games/cardpen.h"
#include "screens/games/cards.h"
#include "screens/games/dice.h"
#include "screens/games/dotpath.h"
#include "screens/games/matching.h"
#include "screens/games/sorting.h"

namespace courseware {

void registerGamesKinds(stage::Registry& r) {
    r.addScreen("cards", stage::screenFactory<CardScreen>(), CardScreen::schema());
    r.addScreen("cardpen", stage::screenFactory<CardPenScreen>(), CardPenScreen::schema());
    r.addScreen("matching", stage::screenFactory<LineMatchScreen>(), LineMatchScreen::schema());
    r.addScreen("dotpath", stage::screenFactory<DotPathScreen>(), DotPathScreen::schema());
    r.addScreen("sorting", stage::screenFactory<SortingScreen>(), SortingScreen::schema());
    r.addScreen("dice", stage::screenFactory<DiceScreen>(), DiceScreen::schema());
}

}  // namespace courseware
