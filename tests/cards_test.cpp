// The number card screens on the real content, driven with the pointer through the shell: the
// item-box drop, freeing, the cell that reads the card seen on it, holds that end at every release,
// every judgement form, the cells' verdict animations, and restart.
#include <map>

#include "screens/games/cards.h"
#include "tests/support.h"

using courseware::CardScreen;
using testing_support::Courseware;

namespace {

struct Cards : Courseware {
    CardScreen* s = nullptr;
    Cards(int lesson, const std::string& page) {
        startShell();
        openPath(lesson, page);
        s = screen<CardScreen>();
    }
    QPointF originOf(const std::string& name) const { return el(name)->mapToWindow(QPointF(0, 0)); }
    // Drags a card so that its origin comes to `to`, and releases there.
    void dragTo(int card, QPointF to) { testing_support::dragCard(*this, *el("a" + std::to_string(card)), to); }
    void dropOn(int card, int cell) { dragTo(card, originOf("b" + std::to_string(cell))); }
    std::string cell(int i) const { return s->cards().cellText(i); }
    std::string verdict() {
        clickEl("da");
        std::string v = s->verdict();
        advance(4000);
        return v;
    }
    // Lays labels on the cells b0.. in order, each with a card of that label not used yet; "99"
    // leaves a cell empty. False when the cards run out.
    bool lay(const std::vector<std::string>& labels) { return testing_support::layCards(*this, s->cards(), labels); }
};

std::vector<std::string> split(const std::string& s) { return stage::splitWords(s); }

std::string verdictOf(int lesson, const std::string& page, const std::vector<std::string>& labels) {
    Cards c(lesson, page);
    if (!c.s) return "no screen";
    if (!c.lay(labels)) return "cannot lay";
    return c.verdict();
}

}  // namespace

TEST(NumberCards, AReleasedCardSnapsOntoTheFirstCellWhoseOriginItsBoxHolds) {
    Cards c(2, "ketang1");
    ASSERT_NE(c.s, nullptr);
    stage::Element* a0 = c.el("a0");
    QRectF box = a0->bounds(nullptr);
    QPointF b0 = c.originOf("b0");
    // The card's box just holding the cell's origin at its right edge, then just missing it.
    QPointF hold(b0.x() - (box.right() - a0->x()) + 0.5, b0.y());
    c.dragTo(0, hold);
    EXPECT_EQ(c.cell(0), "1");
    EXPECT_EQ(a0->pos(), c.el("b0")->pos()) << "the card snaps onto the cell";
    c.dragTo(0, hold - QPointF(1, 0));
    EXPECT_EQ(c.cell(0), "99") << "the box no longer holds the origin: the card lies free";
    EXPECT_NE(a0->pos(), c.el("b0")->pos());
    EXPECT_EQ(c.s->cards().cardOn(0), nullptr);
}

TEST(NumberCards, TheCardsBoxMustHoldTheCellsOriginNotTheOtherWayRound) {
    Cards c(2, "ketang1");
    ASSERT_NE(c.s, nullptr);
    stage::Element* a0 = c.el("a0");
    double reach = a0->bounds(nullptr).right() - c.originOf("a0").x();
    QPointF b1 = c.originOf("b1");
    QPointF miss(b1.x() - reach - 0.5, b1.y());
    ASSERT_TRUE(c.el("b1")->bounds(nullptr).contains(miss)) << "the card's origin lies in the cell's box";
    c.dragTo(0, miss);
    EXPECT_EQ(c.cell(1), "99");
    EXPECT_EQ(c.originOf("a0"), miss) << "the card lies free where it was released";
}

TEST(NumberCards, ACardHoldingTwoCellOriginsLandsOnTheLowerNumbered) {
    stage::Headless h(courseware::registerKinds, testing_support::fixtureDir());
    h.load("cardpair");
    auto* s = testing_support::screenIn<CardScreen>(h.top());
    ASSERT_NE(s, nullptr);
    auto origin = [&](const char* n) { return h.find(n)->mapToWindow(QPointF(0, 0)); };
    QPointF between = (origin("b1") + origin("b2")) / 2;
    QPointF from = origin("a1");
    h.move(from);
    h.press(from);
    h.move(between);
    h.release(between);
    EXPECT_EQ(s->cards().cellText(1), "7");
    EXPECT_EQ(s->cards().cellText(2), "99");
    EXPECT_EQ(s->cards().cellText(0), "99");
    EXPECT_EQ(h.find("a1")->pos(), h.find("b1")->pos());
}

TEST(NumberCards, PickingACardUpFreesItsCellAndACellReadsTheCardSeenOnIt) {
    Cards c(12, "lian1");  // two cards of each digit
    ASSERT_NE(c.s, nullptr);
    c.dropOn(1, 0);  // "1"
    EXPECT_EQ(c.cell(0), "1");
    c.dropOn(1, 3);  // moved straight to another cell
    EXPECT_EQ(c.cell(0), "99");
    EXPECT_EQ(c.cell(3), "1");
    EXPECT_EQ(c.s->cards().cardOn(0), nullptr);
    c.dragTo(1, c.originOf("a1"));  // pressed and released in place: freed and taken again
    EXPECT_EQ(c.cell(3), "1");
    // A second card on the same cell covers the first and the cell reads it; taken away, the
    // first counts again.
    c.dropOn(4, 3);  // "8"
    EXPECT_EQ(c.cell(3), "8");
    EXPECT_EQ(c.s->cards().cardOn(3), c.el("a4"));
    c.dragTo(4, QPointF(640, 520));
    EXPECT_EQ(c.cell(3), "1");
    EXPECT_EQ(c.s->cards().cardOn(3), c.el("a1"));
    c.dragTo(1, QPointF(760, 520));
    EXPECT_EQ(c.cell(3), "99") << "no card lies on it any more";
    // Dropped again, a card counts anew.
    c.dropOn(1, 3);
    EXPECT_EQ(c.cell(3), "1");
}

TEST(NumberCards, EveryReleaseEndsTheHoldWithTheCardWhereThePointerLetsItGo) {
    Cards c(5, "lian1");
    ASSERT_NE(c.s, nullptr);
    // The card "28" is held by its origin over b0, then let go with a jump of the pointer and no
    // move between: it lands where the pointer is at the release, never past the picture's edge.
    enum class At { Cell, OtherCard, Point };
    struct Case {
        const char* what;
        At at;
        QPointF release, lands;  // for At::Point
        const char* b0;
    } cases[] = {{"over the cell it lay over", At::Cell, {}, {}, "28"},
                 {"over another card", At::OtherCard, {}, {}, "99"},
                 {"over the empty stage", At::Point, {640, 20}, {640, 20}, "99"},
                 {"off the window", At::Point, {-60, 900}, {0, 720}, "99"}};
    for (const auto& k : cases) {
        c.clickEl("restart");
        QPointF from = c.originOf("a6"), cell = c.originOf("b0");
        QPointF at = k.at == At::Cell ? cell : k.at == At::OtherCard ? c.originOf("a9") : k.release;
        QPointF lands = k.at == At::Point ? k.lands : at;
        c.move(from);
        c.press(from);
        c.move(cell);  // the card now lies over b0, still held
        c.release(at);
        EXPECT_EQ(c.stage->dragged(), nullptr) << k.what;
        EXPECT_EQ(c.originOf("a6"), lands) << k.what;
        EXPECT_EQ(c.cell(0), k.b0) << k.what;
        c.move(QPointF(900, 300));
        EXPECT_EQ(c.originOf("a6"), lands) << k.what << ": nothing sticks to the pointer";
    }
    // Let go past the window's corner, the card shows at the picture's corner and is taken again.
    ASSERT_EQ(c.originOf("a6"), QPointF(0, 720));
    c.dropOn(6, 0);
    EXPECT_EQ(c.cell(0), "28");
}

TEST(NumberCards, APressedCardIsRaisedAboveAPlayingFeedbackMovie) {
    Cards c(14, "lian1");
    ASSERT_NE(c.s, nullptr);
    c.random.set({0.3});  // a movie long enough to press a card under it
    c.dropOn(2, 0);
    c.clickEl("da");
    EXPECT_EQ(c.s->verdict(), "dui");
    ASSERT_NE(c.el("feedback"), nullptr);
    QPointF at = c.originOf("a4");
    c.move(at);
    c.press(at);
    EXPECT_EQ(c.screenRoot()->children().back().get(), c.el("a4")) << "the card lies above the movie";
    c.release(at);
    // Restart under the movie: cards home, cells empty, the movie plays on.
    c.clickEl("restart");
    EXPECT_EQ(c.cell(0), "99");
    EXPECT_EQ(c.el("a2")->pos(), c.s->cards().pieces().homeOf(2));
    EXPECT_NE(c.el("feedback"), nullptr);
    EXPECT_FALSE(c.el("da")->enabled());
    c.advance(4000);
    EXPECT_EQ(c.el("feedback"), nullptr);
    EXPECT_TRUE(c.el("da")->enabled());
    c.clickEl("da");
    EXPECT_EQ(c.s->verdict(), "cuo") << "after restart nothing is placed";
}

TEST(NumberCards, KeyCheckTakesEitherCardOfALabel) {
    struct Case {
        const char* labels;
        const char* want;
    } cases[] = {{"9 5 8 7 9", "dui"}, {"9 5 8 7 99", "cuo"}, {"9 8 5 7 9", "cuo"}, {"99 99 99 99 99", "cuo"}};
    for (const auto& k : cases) EXPECT_EQ(verdictOf(8, "ketang1", split(k.labels)), k.want) << k.labels;
    // The two cards "9" the other way round.
    Cards c(8, "ketang1");
    ASSERT_NE(c.s, nullptr);
    for (auto [card, cell] : std::vector<std::pair<int, int>>{{4, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 4}}) c.dropOn(card, cell);
    EXPECT_EQ(c.verdict(), "dui");
}

TEST(NumberCards, KeyCheckTracesEachMatchingCellWhereTheScreenSaysSo) {
    Cards c(12, "lian1");
    ASSERT_NE(c.s, nullptr);
    ASSERT_TRUE(c.lay(split("1 0 0 8 6 2 9 2 9")));  // the last two cells swapped
    c.clearDebug();
    EXPECT_EQ(c.verdict(), "cuo");
    EXPECT_EQ(c.countLines("aa"), 7) << "one per matching cell before the first mismatch";
    Cards d(5, "lian1");
    ASSERT_TRUE(d.lay(split("28 4 31 5 30 4")));
    d.clearDebug();
    EXPECT_EQ(d.verdict(), "dui");
    EXPECT_EQ(d.countLines("aa"), 0);
}

TEST(NumberCards, PairSumTakesThePairsInAnyOrder) {
    struct Case {
        const char* labels;
        const char* want;
    } cases[] = {
        {"1 9 2 8 3 7 4 6 5 5", "dui"}, {"9 1 8 2 7 3 6 4 5 5", "dui"}, {"5 5 4 6 7 3 2 8 9 1", "dui"},
        {"1 9 2 8 3 7 4 5 6 5", "cuo"},   // 4 + 5 and 6 + 5
        {"1 9 2 8 3 7 4 6 5 99", "cuo"},  // a pair with an empty cell
        {"99 99 99 99 99 99 99 99 99 99", "cuo"},
    };
    for (const auto& k : cases) EXPECT_EQ(verdictOf(2, "ketang1", split(k.labels)), k.want) << k.labels;
}

TEST(NumberCards, SumRelationTakesBothArrangements) {
    struct Case {
        int lesson;
        const char* labels;  // b0 .. b5
        const char* want;
    } cases[] = {
        {3, "12 9 3 1 2 10", "dui"}, {3, "12 2 10 1 9 3", "dui"}, {3, "12 9 3 2 1 10", "cuo"}, {3, "12 3 9 1 2 10", "cuo"},
        {3, "12 9 3 1 2 99", "cuo"}, {4, "13 7 6 3 3 10", "dui"}, {4, "13 3 10 3 7 6", "dui"}, {4, "13 6 7 3 3 10", "cuo"},
        {4, "99 7 6 3 3 10", "cuo"},
    };
    for (const auto& k : cases) EXPECT_EQ(verdictOf(k.lesson, "ketang1", split(k.labels)), k.want) << k.lesson << ": " << k.labels;
}

TEST(NumberCards, MinusNineRowsNeedANineInTheMiddle) {
    struct Case {
        const char* labels;
        const char* want;
        int aa;  // rows passed before the verdict
    } cases[] = {
        {"13 9 4 15 9 6 16 9 7 17 9 8", "dui", 4},
        {"17 9 8 13 9 4 16 9 7 15 9 6", "dui", 4},
        {"13 9 4 15 9 6 16 9 8 17 9 7", "cuo", 2},
        {"13 4 9 15 9 6 16 9 7 17 9 8", "cuo", 0},  // 13 - 4 = 9, but the middle is not 9
        {"13 9 4 15 9 6 99 9 7 17 9 8", "cuo", 2},
    };
    for (const auto& k : cases) {
        Cards c(6, "lian1");
        ASSERT_NE(c.s, nullptr);
        ASSERT_TRUE(c.lay(split(k.labels))) << k.labels;
        c.clearDebug();
        EXPECT_EQ(c.verdict(), k.want) << k.labels;
        EXPECT_EQ(c.countLines("aa"), k.aa) << k.labels;
    }
}

TEST(NumberCards, Lesson18sMonkeysAnswerTheVerdictAndRestartStopsThem) {
    Cards c(18, "lian1");
    ASSERT_NE(c.s, nullptr);
    auto monkey = [&](int i) { return static_cast<stage::Clip*>(c.el("b" + std::to_string(i))); };
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(monkey(i)->textField()->alpha(), 0) << "the labels never show";
    // Wrong: every monkey shakes its head from "cuo"; the cards stay.
    ASSERT_TRUE(c.lay(split("30 70 10 80 60 40")));
    c.clickEl("da");
    EXPECT_EQ(c.s->verdict(), "cuo");
    int cuo = monkey(0)->frameOf("cuo");
    ASSERT_GT(cuo, 2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(monkey(i)->currentFrame(), cuo) << i;
        EXPECT_TRUE(monkey(i)->playing()) << i;
        EXPECT_TRUE(c.el("a" + std::to_string(i))->visible());
    }
    c.advance(4000);
    // Right: the cards go and every monkey plays from frame 2, again at a second check.
    c.dragTo(3, QPointF(640, 520));  // "60" off b4, "40" onto b4, "60" onto b5
    c.dropOn(2, 4);
    c.dropOn(3, 5);
    for (int round = 0; round < 2; ++round) {
        c.clickEl("da");
        EXPECT_EQ(c.s->verdict(), "dui") << round;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(monkey(i)->currentFrame(), 2) << round << " " << i;
            EXPECT_FALSE(c.el("a" + std::to_string(i))->visible());
            EXPECT_EQ(c.cell(i), split("30 70 10 80 40 60")[static_cast<size_t>(i)]) << "the labels stay";
        }
        c.advance(4000);
    }
    c.clickEl("restart");
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(c.el("a" + std::to_string(i))->visible());
        EXPECT_EQ(c.el("a" + std::to_string(i))->pos(), c.s->cards().pieces().homeOf(static_cast<size_t>(i)));
        EXPECT_EQ(monkey(i)->currentFrame(), 1);
        EXPECT_FALSE(monkey(i)->playing());
        EXPECT_EQ(c.cell(i), "99");
    }
}

// ---- Every number card screen, opened from its contents menu ----------------------------------

namespace {

struct CardScene {
    int lesson;
    const char* page;
    const char* labels;  // the cards a0.. as the screen must label them
    const char* right;   // one right filling of b0..
};

const CardScene kCardScenes[] = {
    {2, "ketang1", "1 2 3 4 5 6 7 8 9 5", "1 9 2 8 3 7 4 6 5 5"},
    {3, "ketang1", "9 3 1 2 10 12", "12 9 3 1 2 10"},
    {4, "ketang1", "7 6 3 3 10 13", "13 7 6 3 3 10"},
    {5, "lian1", "4 4 5 5 6 6 28 29 30 31", "28 4 31 5 30 4"},
    {6, "lian1", "4 6 7 8 9 13 15 16 17 9 9 9", "13 9 4 15 9 6 16 9 7 17 9 8"},
    {8, "ketang1", "9 5 8 7 9", "9 5 8 7 9"},
    {12, "lian1", "0 1 2 6 8 9 0 1 2 6 8 9", "1 0 0 8 6 2 9 9 2"},
    {14, "lian1", "25 26 27 28 29 30", "27"},
    {15, "lian1", "7 8 9 10", "8"},
    {18, "lian1", "10 30 40 60 70 80", "30 70 10 80 40 60"},
};

}  // namespace

class CardScreens : public ::testing::TestWithParam<CardScene> {};

TEST_P(CardScreens, OpensFromItsMenuAndIsRightOnlyWhenRight) {
    const CardScene& k = GetParam();
    Cards c(k.lesson, "caidan");
    c.advance(4500);  // the doors have opened
    c.clearSounds();
    c.clickEl(std::string(k.page) == "lian1" ? "a4" : "a2");
    c.advance(100);
    c.s = c.screen<CardScreen>();
    ASSERT_NE(c.s, nullptr);
    EXPECT_EQ(c.screenRoot()->scene()->def().path, "menu/lession" + std::to_string(k.lesson) + "/" + k.page);
    std::vector<std::string> labels = split(k.labels), right = split(k.right);
    ASSERT_EQ(c.s->cards().cardCount(), static_cast<int>(labels.size()));
    for (int i = 0; i < c.s->cards().cardCount(); ++i) EXPECT_EQ(c.s->cards().card(i)->text(), labels[static_cast<size_t>(i)]) << "a" << i;
    ASSERT_EQ(c.s->cards().cellCount(), static_cast<int>(right.size()));
    for (int i = 0; i < c.s->cards().cellCount(); ++i) EXPECT_EQ(c.cell(i), "99") << "b" << i << " opens empty";
    auto sounds = c.soundLog();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "play title_sond"), sounds.end()) << "the entry narration";
    EXPECT_EQ(c.verdict(), "cuo") << "nothing placed";
    ASSERT_TRUE(c.lay(right)) << "the right filling can be laid with the pointer";
    EXPECT_EQ(c.verdict(), "dui");
    // One wrong cell: after restart the same filling with the last cell left empty, then with
    // another card there.
    c.clickEl("restart");
    std::vector<std::string> wrong = right;
    wrong.back() = "99";
    ASSERT_TRUE(c.lay(wrong));
    EXPECT_EQ(c.verdict(), "cuo") << "the last cell empty";
    int last = c.s->cards().cellCount() - 1;
    for (int i = 0; i < c.s->cards().cardCount(); ++i) {
        bool used = false;
        for (int b = 0; b < last; ++b) used = used || c.s->cards().cardOn(b) == c.s->cards().card(i);
        if (used || c.s->cards().card(i)->text() == right.back()) continue;
        c.dropOn(i, last);
        EXPECT_EQ(c.verdict(), "cuo") << "the last cell holding " << c.s->cards().card(i)->text();
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Content, CardScreens, ::testing::ValuesIn(kCardScenes), [](const auto& info) {
    return "lession" + std::to_string(info.param.lesson) + "_" + info.param.page;
});

// Cards and cells the data names but the scene lacks, and a key shorter than the cells: the
// answer could never be right, so the screen is refused with every fault named at its line.
TEST(NumberCards, DataThatDoesNotFitTheSceneIsReportedAndTheScreenRefused) {
    stage::Headless h(courseware::registerKinds, testing_support::fixtureDir());
    h.load("cardsbad");
    EXPECT_FALSE(h.top()->holdsScene());
    auto said = [&](const std::string& part) {
        for (const auto& l : h.debugLines())
            if (l.find("cardsbad") != std::string::npos && l.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(said(":13: the data names the element 'a2' that the scene does not have")) << "the third card is missing";
    EXPECT_TRUE(said(":14: the data names the element 'b2' that the scene does not have")) << "the third cell is missing";
    EXPECT_TRUE(said(":15: the key has 2 entries for 3 cells")) << "the key names its line";
    EXPECT_TRUE(said(":15: 'check key' takes one key entry per cell"));
}
