// The shell, the cover, the lesson menu and the contents menus on the real content.
#include <map>

#include "screens/common/cells.h"
#include "shell/menus.h"
#include "tests/support.h"

using testing_support::Courseware;

namespace {

// Gives the path of the scene in slot i, or an empty string when the slot holds none. Asking
// holdsScene() first keeps an empty slot from being read through content(), so a comparison with a
// path just fails.
std::string slotPath(courseware::Shell& s, int i) {
    stage::Holder* h = s.slot(i);
    return h->holdsScene() ? h->content()->def().path : "";
}

}  // namespace

// Follows the clock up to the cover: the clicks come at 1000 ms, the logo is still up at 1999 ms,
// and at 2001 ms the cover is in slot 0. The window state goes 1, 0, 1 and ends at 2 after _exit.
TEST(Shell, StartsFullScreenWithTheLogoAndButtonsLiveDuringTheDelay) {
    Courseware c;
    c.runShell();
    EXPECT_EQ(c.stage->windowState, 1) << "full screen at start";
    EXPECT_TRUE(c.find("logo")->visible());
    EXPECT_FALSE(c.find("jiaobiao")->visible());
    EXPECT_FALSE(c.find("loaderMc")->visible());
    c.advance(1000);
    c.clickOn("_normal");
    EXPECT_EQ(c.stage->windowState, 0);
    c.clickOn("_full");
    EXPECT_EQ(c.stage->windowState, 1);
    EXPECT_FALSE(c.shell()->slot(0)->holdsScene()) << "no cover before 2000 ms";
    // 1000 + 999 = 1999 ms, the last millisecond before the delay ends; the 2 ms after it step
    // over the limit, so the test does not depend on what happens at exactly 2000.
    c.advance(999);
    EXPECT_TRUE(c.find("logo")->visible());
    c.advance(2);
    EXPECT_FALSE(c.find("logo")->visible());
    EXPECT_TRUE(c.find("jiaobiao")->visible());
    EXPECT_EQ(slotPath(*c.shell(), 0), "face");
    EXPECT_FALSE(c.find("loaderMc")->visible()) << "hidden once the cover has loaded";
    c.clickOn("_exit");
    EXPECT_EQ(c.stage->windowState, 2);
}

TEST(Shell, SlotsAreStackedUnderTheLoadingIndicator) {
    Courseware c;
    courseware::Shell* started = c.startShell();
    ASSERT_NE(started, nullptr);
    auto& s = *started;
    ASSERT_NE(c.top()->contentRoot(), nullptr);
    stage::Element& root = *c.top()->contentRoot();
    // A higher child index lies nearer the top, so the expected order from the top down is
    // loaderMc, slot 0, slot 1, slot 2, with nothing in between.
    int loader = root.indexOf(root.child("loaderMc"));
    EXPECT_EQ(root.indexOf(s.slot(0)), loader - 1);
    EXPECT_EQ(root.indexOf(s.slot(1)), loader - 2);
    EXPECT_EQ(root.indexOf(s.slot(2)), loader - 3);
}

// Walks cover, menu, lesson 1 and back. The screens go to slots 1, 2 and 1 again, while slot 0
// holds the cover and is not filled again. After each step the slot left behind must be empty,
// because the old screen goes when the new one has loaded.
TEST(Shell, ScreensAlternateBetweenTheTwoSlots) {
    Courseware c;
    courseware::Shell* started = c.startShell();
    ASSERT_NE(started, nullptr);
    auto& s = *started;
    c.clickEl("_menu");
    EXPECT_EQ(s.lastSlot(), 1);
    EXPECT_EQ(slotPath(s, 1), "menu");
    EXPECT_FALSE(s.slot(0)->holdsScene()) << "the cover is unloaded once the menu has loaded";
    c.clickEl("a1");
    EXPECT_EQ(s.field(courseware::Field::lessionNum), 1);
    EXPECT_EQ(s.lastSlot(), 2);
    EXPECT_EQ(slotPath(s, 2), "menu/lession1/caidan");
    EXPECT_FALSE(s.slot(1)->holdsScene());
    c.clickEl("_back");
    EXPECT_EQ(s.lastSlot(), 1);
    EXPECT_EQ(slotPath(s, 1), "menu");
    EXPECT_FALSE(s.slot(0)->holdsScene()) << "ld stays empty for the rest of the run";
}

TEST(Shell, LessonNumbersComeFromTheButtonNames) {
    // One and two digits are both tried: a24 must give 24, not 2 or 4. Each number gets its own
    // Courseware, so no slot or field carries over from the run before.
    for (int n : {1, 9, 24}) {
        Courseware c;
        courseware::Shell* started = c.startShell();
        ASSERT_NE(started, nullptr);
        auto& s = *started;
        c.clickEl("_menu");
        c.clearDebug();
        c.clickEl("a" + std::to_string(n));
        EXPECT_EQ(s.field(courseware::Field::lessionNum), n);
        EXPECT_EQ(s.request(s.lastSlot()), "menu/lession" + std::to_string(n) + "/caidan");
        auto* menu = dynamic_cast<courseware::LessonMenu*>(s.slot(1)->holdsScene() ? s.slot(1)->content()->screen() : nullptr);
        if (menu) {
            EXPECT_EQ(menu->pressed(), std::to_string(n));
        }
    }
}

TEST(Shell, TwoQuickOperationsShowOnlyTheSecondWithOneCompletion) {
    Courseware c;
    courseware::Shell* started = c.startShell();
    ASSERT_NE(started, nullptr);
    auto& s = *started;
    c.clickEl("_menu");
    // Both requests go out before either load has completed.
    s.setField(courseware::Field::lessionNum, 3);
    // The menu is in slot 1, so the first call asks for slot 2. The second call must stay with
    // slot 2: had it switched again, lastSlot() would be 1 and the load would go over the screen
    // still showing.
    s.caidanLoader();
    s.setField(courseware::Field::lessionNum, 1);
    s.caidanLoader();
    EXPECT_EQ(s.lastSlot(), 2);
    // Lets the waiting load complete. Lesson 3 must leave no trace: slot 2 holds lesson 1, the
    // menu is gone from slot 1 and the indicator is hidden.
    c.advance(100);
    EXPECT_EQ(slotPath(s, 2), "menu/lession1/caidan");
    EXPECT_FALSE(s.slot(1)->holdsScene()) << "the old screen is unloaded once";
    EXPECT_FALSE(c.find("loaderMc")->visible());
}

TEST(Shell, APageButtonForTheCurrentPageLoadsItAfreshInTheOtherSlot) {
    Courseware c;
    courseware::Shell* started = c.startShell();
    ASSERT_NE(started, nullptr);
    auto& s = *started;
    c.openPath(3, "tiandi2");
    // Which of the two slots the page landed in depends on how many screens were opened on the
    // way, so it is read here and not assumed.
    int first = s.lastSlot();
    stage::SceneInstance* old = s.slot(first)->content();
    ASSERT_NE(old, nullptr);
    // Something done on the page: a copy dropped into a cell.
    stage::Element* cell = c.el("sa0");
    QPointF tile = c.at("a0");
    c.move(tile);
    c.press(tile);
    c.advance(42);
    c.move(cell->mapToWindow({0, 0}));
    c.advance(42);
    c.release(cell->mapToWindow({0, 0}));
    // Makes sure the drop really changed the cell. Without this, the later check that the cell is
    // empty would also pass on a page that was never touched.
    ASSERT_NE(c.el("sa0")->text(), courseware::CellPile::kEmpty);
    // Empties the log so that the path looked for below can only have been written by the click on
    // g2, not by the first opening of the same page.
    c.clearDebug();
    c.clickEl("g2");
    EXPECT_TRUE(c.hasLine("menu/lession3/tiandi2")) << "tiandiLoader writes its request";
    // The slots used for screens are 1 and 2, so 3 - first names the other one: 3 - 1 = 2 and 3 -
    // 2 = 1.
    EXPECT_EQ(s.lastSlot(), 3 - first) << "the other slot";
    EXPECT_FALSE(s.slot(first)->holdsScene()) << "the old instance is unloaded once the new one has loaded";
    EXPECT_EQ(c.el("sa0")->text(), courseware::CellPile::kEmpty) << "the page starts afresh";
    EXPECT_NE(s.slot(s.lastSlot())->content(), old);
}

TEST(Shell, AFailedLoadKeepsTheIndicatorAndThePreviousScreenAndReusesTheSlot) {
    Courseware c;
    courseware::Shell* started = c.startShell();
    ASSERT_NE(started, nullptr);
    auto& s = *started;
    c.clickEl("_menu");
    c.clickEl("a1");
    ASSERT_EQ(slotPath(s, 2), "menu/lession1/caidan");
    c.clearDebug();
    s.setField(courseware::Field::lessionNum, 99);  // no such lesson folder
    // The lesson 1 menu stands in slot 2, so this request goes to slot 1 and fails there.
    // lastSlot() still moves to 1, although slot 2 keeps the screen that shows.
    s.caidanLoader();
    c.advance(100);
    EXPECT_EQ(s.lastSlot(), 1);
    EXPECT_TRUE(c.find("loaderMc")->visible());
    EXPECT_EQ(slotPath(s, 2), "menu/lession1/caidan") << "the previous screen stays";
    bool named = false;
    for (const auto& l : c.debugLines())
        if (l.find("menu/lession99/caidan") != std::string::npos) named = true;
    EXPECT_TRUE(named);
    // The previous screen still works, and its next operation reuses the failed slot.
    c.clickEl("_back");
    // lastSlot() was already 1 after the failure. Had _back switched slots as after a successful
    // load, the menu would have gone into slot 2, over the very screen whose button was pressed.
    EXPECT_EQ(s.lastSlot(), 1);
    EXPECT_EQ(slotPath(s, 1), "menu");
    EXPECT_FALSE(c.find("loaderMc")->visible());
}

TEST(ContentsMenu, ItemsLoadTheirPathsFromFrameOne) {
    struct Case {
        int item;
        const char* page;
    } cases[] = {{1, "mofa"}, {2, "ketang1"}, {3, "tiandi1"}, {4, "lian1"}};
    for (const auto& k : cases) {
        Courseware c;
        courseware::Shell* started = c.startShell();
        ASSERT_NE(started, nullptr);
        auto& s = *started;
        c.openPath(1, "caidan");
        c.clickEl("a" + std::to_string(k.item));
        EXPECT_EQ(s.field(courseware::Field::neirongIndex), k.item);
        // Compares the request rather than the loaded scene, so this checks the path the item
        // builds from lesson number and page name.
        EXPECT_EQ(s.request(s.lastSlot()), std::string("menu/lession1/") + k.page);
    }
}

TEST(ContentsMenu, EveryLessonsMenuStopsForGoodOnItsStopFrame) {
    for (int n = 1; n <= 24; ++n) {
        Courseware c;
        c.startShell();
        c.openPath(n, "caidan");
        stage::Clip* root = c.screenRoot();
        ASSERT_NE(root, nullptr) << "lesson " << n;
        ASSERT_EQ(root->scene()->def().path, "menu/lession" + std::to_string(n) + "/caidan");
        // Reads the stop frame from the scene's own data: the first argument of its first node. A
        // scene without nodes gives 0, which the next check turns down.
        int stop = static_cast<int>(root->scene()->def().data.children.empty()
                                        ? 0
                                        : root->scene()->def().data.children[0].args[0].number);
        EXPECT_TRUE(stop == 61 || stop == 93 || stop == 100 || stop == 76) << "lesson " << n;
        // These four lessons are pinned to their exact frame; the others need only stop on one of
        // the four known values.
        const std::map<int, int> fixed = {{1, 61}, {3, 93}, {7, 100}, {9, 76}};
        if (fixed.count(n)) {
            EXPECT_EQ(stop, fixed.at(n)) << "lesson " << n;
        }
        // Runs the time needed for all frames up to the stop, then two seconds more. At 24 frames
        // a second a stop at 100 takes about 4167 ms; the extra time would show a menu that plays
        // on or loops.
        c.advance(stop * 1000.0 / root->scene()->fps() + 2000);
        EXPECT_EQ(root->currentFrame(), stop) << "lesson " << n;
        EXPECT_FALSE(root->playing());
        for (const char* name : {"a1", "a2", "a3", "a4", "_back", "bg"}) EXPECT_NE(root->child(name), nullptr) << name;
    }
}

TEST(SelfRemovingClip, PlaysTo82AndLeavesTheLessonMenu) {
    Courseware c;
    c.startShell();
    c.clickEl("_menu");
    stage::Clip* root = c.screenRoot();
    ASSERT_NE(root->child("sparkles"), nullptr);
    // Eighty frame lengths leave the clip just short of frame 82, so it must still be there. The
    // 200 ms that follow are worth several frames (4.8 at 24 a second) and carry it past its end.
    c.advance(80 * 1000.0 / root->scene()->fps());
    ASSERT_NE(root->child("sparkles"), nullptr);
    c.advance(200);
    EXPECT_EQ(root->child("sparkles"), nullptr);
    EXPECT_NE(root->child("a1"), nullptr) << "the rest of the scene goes on";
}
