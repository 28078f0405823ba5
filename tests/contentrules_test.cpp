// The content rules: each fails on a small broken fixture and holds for every scene of the real
// content; and the shell driven as a child would, pressing the controls where the window buttons
// used to lie over them.
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "screens/presentation/storytiming.h"
#include "tests/support.h"
#include "tools/contentrules.h"

using testing_support::Courseware;

namespace {

// Loops over this list compare with "start" and step over it when they load each scene on a stage;
// loops that only read definitions take the list whole.
std::vector<std::string> realScenes() { return contentrules::scenePaths(stage::defaultContentDir()); }

// An empty list gives "", so a rule with nothing to report is tested by comparing the joined text
// with "", and a failure then prints the findings themselves. The last line ends in a newline too.
std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// A stage without a window over the fixture folder, with the courseware's own kinds registered, so
// the paths given to its methods are relative to that folder.
struct Fixtures : stage::Headless {
    Fixtures() : stage::Headless(courseware::registerKinds, testing_support::fixtureDir()) {}
    // Fetches the definition without loading it on the stage, which is enough for rules that read
    // only a SceneDef.
    std::shared_ptr<const stage::SceneDef> def(const std::string& path) {
        std::string err;
        auto d = library->scene(path, err);
        EXPECT_NE(d, nullptr) << err;
        return d;
    }
    // Takes scene text instead of a path, so a test can vary a fixture in memory. The EXPECT
    // records a failure but does not stop the test: the null pointer still goes back to the
    // caller.
    std::shared_ptr<const stage::SceneDef> parse(const std::string& text) {
        std::string err;
        auto d = library->parseScene(text, "inline.scene", "inline", err);
        EXPECT_NE(d, nullptr) << err;
        return d;
    }
};

// Takes the path without its extension. A file that cannot be opened gives an empty string,
// because a failed stream does not throw here.
std::string readFixture(const std::string& path) {
    std::ifstream in(testing_support::fixtureDir() + "/" + path + ".scene");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Spoken lengths by the words, as if the voices had been made.
contentrules::Duration lengths(std::map<std::string, double> bySay) {
    // The map is captured by value, so the function stays valid after the argument is gone. Words
    // missing from the map give -1, which callers read as not spoken; lengths({}) therefore stands
    // for a folder without any voices.
    return [bySay](const stage::SoundDef& s) {
        auto it = bySay.find(s.say);
        return it == bySay.end() ? -1.0 : it->second;
    };
}

// The lengths of a story's lines by the same words, empty when one is not spoken.
contentrules::LineLengths byLine(const contentrules::Duration& spoken) {
    // One unspoken line empties the whole list instead of leaving a gap, so a story is timed in
    // full or not at all. Lines of 2 s and 4 s give {2, 4}; if the second were unknown the result
    // would be {}, not {2}.
    return [spoken](const stage::SoundDef& words) {
        std::vector<double> v;
        for (const auto& l : courseware::storytiming::lines(words)) {
            v.push_back(spoken(l));
            if (v.back() < 0) return std::vector<double>();
        }
        return v;
    };
}

}  // namespace

// The expected boxes are read back from the same running shell by element name, so a button may
// move in its scene without breaking the test. Only the names, the stage's bounds and the least
// width are fixed here.
TEST(ContentRules, TheShellsTopElementsComeFromItsScene) {
    Courseware c;
    auto top = contentrules::shellTopAreas(c);
    std::map<std::string, QRectF> byName;
    for (const auto& a : top) byName[a.name] = a.box;
    for (const char* n : {"_normal", "_full", "_exit", "jiaobiao"}) {
        // This has to stop the test: byName[n] below would otherwise insert an empty box for a
        // missing name and compare with that.
        ASSERT_TRUE(byName.count(n)) << n;
        EXPECT_EQ(byName[n], c.find(n)->bounds(nullptr)) << n;
        EXPECT_TRUE(QRectF(0, 0, 1280, 720).contains(byName[n])) << n << ": reachable on the stage";
    }
    EXPECT_FALSE(byName.count("logo")) << "hidden once the cover shows";
    EXPECT_FALSE(byName.count("loaderMc")) << "hidden once the cover shows";
    EXPECT_GE(byName["_exit"].width(), 32) << "big enough for a teacher's press";
}

TEST(ContentRules, NothingAChildPressesLiesUnderTheShellsTopElements) {
    std::vector<contentrules::Area> top;
    {
        // The inner scope ends this stage as soon as its areas are in top, so it is gone before
        // the fixture stage is set up.
        Courseware shell;
        top = contentrules::shellTopAreas(shell);
    }
    Fixtures f;
    f.load("rules/undershell");
    // The time is in milliseconds. At 24 frames a second a frame lasts about 41.7 ms, so 50 takes
    // the scene past its first tick before the boxes are measured.
    f.advance(50);
    auto broken = contentrules::underShell(f, "undershell.scene", top);
    EXPECT_NE(join(broken).find("'title_btn' lies under the shell's '_exit'"), std::string::npos) << join(broken);
    // The rule must also keep quiet: a finding about '_back' here would be a false alarm.
    EXPECT_EQ(join(broken).find("_back"), std::string::npos) << join(broken);

    Courseware c;
    // A floor on the number of scenes, so that a wrong content folder or an empty list cannot let
    // the loop pass without checking anything.
    ASSERT_GE(realScenes().size(), 140u);
    for (const auto& path : realScenes()) {
        if (path == "start") continue;
        c.load(path);
        c.advance(50);
        // Checked twice, since a control may stand elsewhere during its opening animation than
        // after it: once just after loading and once about six seconds later.
        EXPECT_EQ(join(contentrules::underShell(c, path, top)), "");
        c.advance(6000);  // the opening animations have settled
        EXPECT_EQ(join(contentrules::underShell(c, path, top)), "");
        // One stage serves the whole list, so each scene is unloaded and settled before the next
        // one is loaded and measured.
        c.top()->unload();
        c.settle();
    }
}

TEST(ContentRules, PicturesKeepTheirOwnProportions) {
    Fixtures f;
    auto broken = contentrules::distortedPictures(*f.def("rules/stretched"));
    // Exactly two: a third finding would be a false alarm on something else in the fixture. The
    // assert also guards the indexes below, which rely on the findings coming in line order, 4
    // before 6.
    ASSERT_EQ(broken.size(), 2u) << join(broken);
    EXPECT_NE(broken[0].find("stretched.scene:4: the picture apple.svg is drawn 2.0 times too wide"), std::string::npos)
        << broken[0];
    EXPECT_NE(broken[0].find("a box of its shape: 150.0 100.0 100.0 100.0"), std::string::npos) << broken[0];
    EXPECT_NE(broken[1].find("stretched.scene:6: the picture apple.svg is drawn 2.0 times too tall"), std::string::npos)
        << broken[1];

    Courseware c;
    for (const auto& path : realScenes()) {
        std::string err;
        auto def = c.library->scene(path, err);
        ASSERT_NE(def, nullptr) << err;
        EXPECT_EQ(join(contentrules::distortedPictures(*def)), "");
    }
    // The shared looks that new scenes import.
    std::string err, shared = "scene width=1280 height=720\nimport library/look\nimport library/money\n";
    // Each shared symbol is placed once in a scene made up in memory. The rule looks at
    // proportions and not at positions, so they may all share one spot. A new symbol is covered
    // here only once its name is added to this list.
    for (const char* s : {"pip", "bo", "kiki", "mira", "mo", "tensmark", "onesmark", "hundredsmark", "gone", "penny1",
                          "penny2", "penny5", "crown1", "crown2", "crown5", "note1", "note5", "note10"})
        shared += std::string("place ") + s + " x=100 y=200\n";
    auto def = c.library->parseScene(shared, "shared.scene", "shared", err);
    ASSERT_NE(def, nullptr) << err;
    EXPECT_EQ(join(contentrules::distortedPictures(*def)), "");
}

TEST(ContentRules, StoryPicturesKeepStepWithTheirWords) {
    Fixtures f;
    // The third entry is the whole story, its two lines joined by a newline. The rule asks for the
    // length of the whole through one function and of the lines through the other, so both must be
    // known and must agree: 2 + 4 = 6.
    auto spoken = lengths({{"One apple sits on the table.", 2},
                           {"A second apple rolls in.", 4},
                           {"One apple sits on the table.\nA second apple rolls in.", 6}});
    std::string text = readFixture("rules/drift");
    // Applies the changes in order, each a regular expression replaced wherever it matches, so a
    // later change sees the result of an earlier one. A pattern that matches nothing leaves the
    // text as it was, without a failure.
    auto edit = [](std::string t, std::initializer_list<std::pair<const char*, const char*>> changes) {
        for (const auto& [from, to] : changes) t = std::regex_replace(t, std::regex(from), to);
        return t;
    };
    // 45 frames last 4.5 s, so ten make a second. With picture 1 on frames 1-40, picture 2 comes
    // at 4.0 s while its words start at 2.0 s: 2.0 s late. With 1-20 and 21-45 it comes at 2.0 s,
    // in step, and only the end falls short, 4.5 s against 6.0 s. An absent "comes" rules out a
    // message that a picture is late.
    struct Case {
        const char* what;
        std::string scene;
        const char* expected;  // a part of the messages
        const char* absent;    // and what they must not say
    } cases[] = {
        {"late", text, "picture 2 comes 2.0 s after its words", "picture 1"},
        {"late and short", text, "pictures end at 4.5 s and its words at 6.0 s", "picture 1"},
        {"in step, but short", edit(text, {{"1-40", "1-20"}, {"41-45", "21-45"}}), "pictures end at 4.5 s", "comes"},
        {"a picture too many", edit(text, {{R"(\\nA second apple rolls in\.)", ""}}),
         "1 line(s) and its clip 'story' 2 picture(s)", "comes"},
    };
    for (const auto& c : cases) {
        auto def = f.parse(c.scene);
        ASSERT_NE(def, nullptr) << c.what;
        auto found = join(contentrules::storyDrift(*def, spoken, byLine(spoken), 0.5));
        EXPECT_NE(found.find(c.expected), std::string::npos) << c.what << ":\n" << found;
        EXPECT_EQ(found.find(c.absent), std::string::npos) << c.what << ":\n" << found;
    }
    // On time from the first picture to the last word.
    std::string fine = edit(text, {{"1-40", "1-20"}, {"41-45", "21-60"}, {"length=45", "length=60"}, {"action 45", "action 60"}});
    // Picture 2 now holds frames 21-60: it comes at 2.0 s and ends at 6.0 s, just as the words do.
    // The clip's length and the action on its last frame have to move along with it.
    EXPECT_EQ(join(contentrules::storyDrift(*f.parse(fine), spoken, byLine(spoken), 0.5)), "");
    // Without spoken files the rule cannot time the pictures and says so.
    bool skipped = false;
    // A skipped rule returns no findings, just as a passed one does, so only the flag tells the
    // two apart.
    EXPECT_EQ(join(contentrules::storyDrift(*f.parse(fine), lengths({}), byLine(lengths({})), 0.5, &skipped)), "");
    EXPECT_TRUE(skipped);
    // A story whose pictures do not start with its words.
    auto notInToggle = join(contentrules::storyDrift(*f.def("rules/undershell"), spoken, byLine(spoken), 0.5));
    EXPECT_NE(notInToggle.find("not in a clip 'story' on frame 2"), std::string::npos) << notInToggle;

    Courseware c;
    int timed = 0;
    for (const auto& path : realScenes()) {
        std::string err;
        auto def = c.library->scene(path, err);
        ASSERT_NE(def, nullptr) << err;
        bool noVoice = false;
        EXPECT_EQ(join(contentrules::storyDrift(*def, contentrules::wavSeconds, contentrules::spokenLineSeconds, 0.5, &noVoice)),
                  "");
        // Adds one only for a scene that is a story and whose voices were found, so without any
        // spoken files the sum stays 0 and the test is skipped instead of passing unchecked.
        timed += courseware::storytiming::isStory(*def) && !noVoice;
    }
    if (!timed) GTEST_SKIP() << "no spoken files in " << c.library->voiceDir() << ": story timing not checked";
    // A fixed count that has to change together with the number of stories in the content. If only
    // some of the voices are missing the sum is lower but not 0, so the test fails here and is not
    // skipped.
    EXPECT_EQ(timed, 24);
}

TEST(ContentRules, SpokenInstructionsStayShort) {
    Fixtures f;
    auto def = f.def("rules/longsay");
    // No words are known to lengths({}), so the rule has to fall back on an estimate and must mark
    // its message as one.
    auto estimated = join(contentrules::longInstructions(*def, lengths({})));
    EXPECT_NE(estimated.find("longsay.scene:4: the narration 'title_sond' runs"), std::string::npos) << estimated;
    EXPECT_NE(estimated.find("(estimated)"), std::string::npos) << estimated;
    // The words are taken from the scene itself because lengths looks a sound up by its exact
    // words. With them a file of 9.5 s passes and one of 10.5 s is reported, so the bound lies
    // between the two.
    const std::string& say = def->sounds.at("title_sond").say;
    EXPECT_EQ(join(contentrules::longInstructions(*def, lengths({{say, 9.5}}))), "") << "the spoken file is short enough";
    EXPECT_NE(join(contentrules::longInstructions(*def, lengths({{say, 10.5}}))).find("runs 10.5 s"), std::string::npos);
    EXPECT_EQ(join(contentrules::longInstructions(*def, lengths({{"A story.", 60}, {say, 5}}))), "")
        << "a story's words are not an instruction";

    Courseware c;
    for (const auto& path : realScenes()) {
        std::string err;
        auto real = c.library->scene(path, err);
        ASSERT_NE(real, nullptr) << err;
        EXPECT_EQ(join(contentrules::longInstructions(*real, contentrules::wavSeconds)), "");
    }
}

// A child's press on the top edge of the narration toggle, or on the last lesson's button, only
// does what that control does: the window stays as it is.
TEST(ContentRules, PressesOnTheControlsNearTheWindowButtonsLeaveTheWindowAlone) {
    Courseware c;
    courseware::Shell* started = c.startShell();
    ASSERT_NE(started, nullptr);
    auto& s = *started;
    c.clickOn("_menu");
    c.advance(2000);
    // Stops the test unless the menu is really open, since the press on 'a24' means nothing on
    // another page.
    ASSERT_EQ(s.request(s.lastSlot()), "menu");
    QRectF a24 = c.el("a24")->bounds(nullptr);
    // The box is in the same coordinates as the pointer, and 4 px inward keeps the point within
    // the button.
    c.click(QPointF(a24.right() - 4, a24.bottom() - 4));  // its bottom right corner
    c.advance(3000);
    EXPECT_EQ(s.request(s.lastSlot()), "menu/lession24/caidan");
    EXPECT_EQ(c.stage->windowState, 1);
    c.openPath(14, "tiandi1");
    c.advance(500);
    ASSERT_EQ(s.request(s.lastSlot()), "menu/lession14/tiandi1");
    ASSERT_NE(c.el("title_btn"), nullptr) << join(c.debugLines());
    QRectF toggle = c.el("title_btn")->bounds(nullptr);
    // Leaves only the sounds of the coming press in the log; otherwise the last entry could be one
    // from the opening of the page.
    c.clearSounds();
    c.click(QPointF(toggle.center().x(), toggle.top() + 3));  // the speaker's top edge
    EXPECT_EQ(c.stage->windowState, 1) << "neither quit nor a normal window";
    EXPECT_EQ(c.soundLog().back(), "play sond");
}

namespace {

// Runs a rule on every real scene loaded as the content check loads it.
void onEveryRealScene(const std::function<std::vector<std::string>(Courseware&, const std::string&)>& rule) {
    Courseware c;
    auto paths = realScenes();
    // A failed ASSERT leaves only this helper. The calling test goes on after it, already marked
    // as failed.
    ASSERT_GE(paths.size(), 140u);
    for (const auto& path : paths) {
        if (path == "start") continue;
        c.load(path);
        c.advance(50);
        EXPECT_EQ(join(rule(c, path)), "");
        c.top()->unload();
        c.settle();
    }
}

// Loads a fixture scene as the content check loads it, and runs a rule on it.
std::vector<std::string> onFixture(stage::Headless& f, const std::string& path,
                                   const std::function<std::vector<std::string>(stage::Headless&)>& rule) {
    // The scene stays loaded on f after the return, so a test may run the rule again with another
    // bound, as the digit test does. Taking a Headless lets a fixture stage and a Courseware both
    // be passed.
    f.load(path);
    f.advance(50);
    return rule(f);
}

// The stage and its library are gone when this returns, while callers go on using the palette, so
// a Palette must hold its own data and not point into the library.
contentrules::Palette realPalette() {
    Courseware c;
    std::string err;
    auto p = contentrules::readPalette(*c.library, err);
    EXPECT_EQ(err, "");
    return p;
}

}  // namespace

TEST(ContentRules, ThePaletteHasNoPurePrimaryAndShowsOnWhite) {
    Fixtures f;
    std::string err;
    auto broken = join(contentrules::paletteProblems(contentrules::readPalette(*f.library, err)));
    EXPECT_EQ(err, "");
    EXPECT_NE(broken.find("#FF0000 is a pure primary"), std::string::npos) << broken;
    EXPECT_NE(broken.find("#F8D34B hardly shows on white"), std::string::npos) << broken;
    for (const char* fine : {"#E84A4A", "#3D8BE0", "#FFFFFF"}) EXPECT_EQ(broken.find(fine), std::string::npos) << fine;

    auto palette = realPalette();
    EXPECT_GE(palette.colours.size(), 6u);
    EXPECT_EQ(palette.colours.size(), palette.shades.size()) << "each colour has the shade its pens are drawn with";
    EXPECT_EQ(join(contentrules::paletteProblems(palette)), "");
    // A library without a palette says so.
    stage::SceneLibrary none(testing_support::fixtureDir() + "/rules");
    // err is still empty from the first read, so any text in it now comes from this one.
    contentrules::readPalette(none, err);
    EXPECT_NE(err, "");
}

TEST(ContentRules, CopiesShowTheirDigitsBigEnoughToRead) {
    Fixtures f;
    auto broken = onFixture(f, "rules/smalldigits", [](stage::Headless& h) {
        return contentrules::smallCopyDigits(h, "smalldigits.scene");
    });
    ASSERT_EQ(broken.size(), 1u) << join(broken);
    EXPECT_NE(broken[0].find("a copy of 'a1' (the symbol 'shu' at copy scale 0.7) shows its digits 26.6 px"),
              std::string::npos)
        << broken[0];
    // The scene is still loaded from the call above. Digits of 38 px at copy scale 0.7 show at
    // 26.6 px, and with that as the bound nothing is reported: only sizes below the bound count.
    EXPECT_EQ(join(contentrules::smallCopyDigits(f, "smalldigits.scene", 26.6)), "") << "at the bound itself";
    // Toy copies: the items of a toy panel by their dotted names, their labels and copy scales by
    // range; the bundles and sticks (19 to 22) show no digits.
    {
        Courseware c;
        // The raised bound of 37 makes a real page fail on purpose, to show that toy copies are
        // measured at all: digits of 11 px at copy scale 3 show at 33 px. The same page has to
        // pass with the default bound in the loop at the end.
        auto toys = join(onFixture(c, "menu/lession11/ketang2", [](stage::Headless& h) {
            return contentrules::smallCopyDigits(h, "ketang2", 37);
        }));
        EXPECT_NE(toys.find("a copy of 'panelHost.btn0' (the symbol 'CommonLink_BtnNum' at copy scale 3) shows its "
                            "digits 33.0 px"),
                  std::string::npos)
            << toys;
        EXPECT_EQ(toys.find("btn19"), std::string::npos) << toys;
    }

    onEveryRealScene([](Courseware& c, const std::string& path) { return contentrules::smallCopyDigits(c, path); });
}

TEST(ContentRules, PensSwatchesAndInkTakeThePalettesColours) {
    Fixtures f;
    auto palette = realPalette();
    auto broken = join(contentrules::offPalette(*f.def("rules/offpalette"), palette));
    EXPECT_NE(broken.find("offpalette.scene:20: the ink colour 0xFF0000"), std::string::npos) << broken;
    EXPECT_NE(broken.find("offpalette.scene:12: the pen or swatch 'mcPen2' (redpen) is drawn in #FF0000"),
              std::string::npos)
        << broken;
    EXPECT_NE(broken.find("'btnC1' (bluedot) is drawn in #3D6FE0"), std::string::npos) << "a swatch inside a layer";
    // Searching the joined text finds a false alarm on one of these wherever among the findings it
    // turns up.
    for (const char* fine : {"0xE84A4A", "mcPen1", "#B83232", "#C9A36B", "spare", "#2B2B2B"})
        EXPECT_EQ(broken.find(fine), std::string::npos) << fine << "\n" << broken;

    Courseware c;
    // This rule needs only the definition and no loaded stage, so no path is skipped here.
    for (const auto& path : realScenes()) {
        std::string err;
        auto def = c.library->scene(path, err);
        ASSERT_NE(def, nullptr) << err;
        EXPECT_EQ(join(contentrules::offPalette(*def, palette)), "");
    }
}

TEST(ContentRules, APenTraysMiddleTakesThePress) {
    Fixtures f;
    auto broken = onFixture(f, "rules/crowdedtray", [](stage::Headless& h) {
        return contentrules::crowdedTrays(h, "crowdedtray.scene");
    });
    // Exactly one finding, so the fixture's tray is not reported once for each pen in it.
    ASSERT_EQ(broken.size(), 1u) << join(broken);
    EXPECT_NE(broken[0].find("the middle of the pen tray 'penBoard'"), std::string::npos) << broken[0];
    EXPECT_NE(broken[0].find("reaches 'color0'"), std::string::npos) << broken[0];
    auto onePen = onFixture(f, "rules/onepentray", [](stage::Headless& h) {
        return contentrules::crowdedTrays(h, "onepentray.scene");
    });
    EXPECT_EQ(join(onePen), "") << "the only pen is in hand when its tray is pressed";

    onEveryRealScene([](Courseware& c, const std::string& path) { return contentrules::crowdedTrays(c, path); });
}

TEST(ContentRules, CoinsAndSignCardsComeFromTheSharedLibrary) {
    Fixtures f;
    auto broken =
        join(onFixture(f, "rules/owncoins", [](stage::Headless& h) { return contentrules::ownCoinsAndSigns(h); }));
    EXPECT_NE(broken.find("owncoins.scene:10: the scene draws the money picture penny.svg itself"), std::string::npos)
        << broken;
    EXPECT_NE(broken.find("shows 'penny1' at 2 sizes (1.00, 1.40 times its own)"), std::string::npos) << broken;
    EXPECT_NE(broken.find("owncoins.scene:12: 'a1' shows the sign \"-\" on the scene's own card 'minus'"),
              std::string::npos)
        << broken;
    for (const char* fine : {"money.lib", "penny2", "'a0'", "'a2'"})
        EXPECT_EQ(broken.find(fine), std::string::npos) << fine << "\n" << broken;

    onEveryRealScene([](Courseware& c, const std::string&) { return contentrules::ownCoinsAndSigns(c); });
}

TEST(ContentRules, SignsOnTheirOwnAreDark) {
    Fixtures f;
    auto broken = join(contentrules::colouredSigns(*f.def("rules/colouredsign")));
    EXPECT_NE(broken.find("colouredsign.scene:12: the sign \"+\" is drawn in #C07D10"), std::string::npos) << broken;
    EXPECT_NE(broken.find("colouredsign.scene:10: the sign \"=\" is drawn in #3D8BE0"), std::string::npos)
        << "a sign inside a placed symbol\n"
        << broken;
    // The colons tie these to the line number in a message, as in "colouredsign.scene:12:", so the
    // digits cannot match inside a colour or another number.
    for (const char* fine : {":13:", ":14:", ":15:"}) EXPECT_EQ(broken.find(fine), std::string::npos) << fine << "\n" << broken;

    Courseware c;
    for (const auto& path : realScenes()) {
        std::string err;
        auto def = c.library->scene(path, err);
        ASSERT_NE(def, nullptr) << err;
        EXPECT_EQ(join(contentrules::colouredSigns(*def)), "") << path;
    }
}
