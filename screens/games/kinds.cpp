/*
 * Ties each game screen class to the kind name it is registered under; the card pen kind is added
 * through an explicit factory because it hands over its checks as well.
 */
#include "screens/games/kinds.h"

#include "screens/games/cardpen.h"
#include "screens/games/cards.h"
#include "screens/games/dice.h"
#include "screens/games/dotpath.h"
#include "screens/games/matching.h"
#include "screens/games/sorting.h"

namespace courseware {

void registerGamesKinds(stage::Registry& r) {
    r.addScreen<CardScreen>("cards");
    r.addScreen("cardpen", stage::screenFactory<CardPenScreen>(), CardPenScreen::checks());
    r.addScreen<LineMatchScreen>("matching");
    r.addScreen<DotPathScreen>("dotpath");
    r.addScreen<SortingScreen>("sorting");
    r.addScreen<DiceScreen>("dice");
}

}  // namespace courseware
