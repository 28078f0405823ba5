// Broken content and a random child: nothing may crash, and the courseware keeps working.
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <random>
#include <set>

#include "tests/navigate.h"
#include "tests/support.h"

namespace {

// A content folder of its own: the real shell, cover, menu, library and art, plus the broken
// scene under test at `menu/lession1/caidan`.
struct BrokenContent {
    QTemporaryDir dir;
    BrokenContent(const std::string& caidan, const std::function<void(const QDir&)>& prepare = nullptr) {
        QString real = QString::fromStdString(stage::defaultContentDir());
        QDir d(dir.path());
        for (const char* f : {"start.scene", "face.scene", "menu.scene"})
            QFile::copy(real + "/" + f, d.filePath(f));
        for (const char* sub : {"art", "library", "sounds"}) {
            d.mkpath(sub);
            QDirIterator it(real + "/" + sub, QDir::Files);
            while (it.hasNext()) {
                QString f = it.next();
                QFile::copy(f, d.filePath(QString(sub) + "/" + QFileInfo(f).fileName()));
            }
        }
        d.mkpath("menu/lession1");
        d.mkpath("menu/lession2");
        QFile::copy(real + "/menu/lession1/caidan.scene", d.filePath("menu/lession2/caidan.scene"));
        if (!caidan.empty()) {
            std::ofstream out(d.filePath("menu/lession1/caidan.scene").toStdString(), std::ios::binary);
            out << caidan;
        }
        if (prepare) prepare(d);
    }
    std::string path() const { return dir.path().toStdString(); }
};

std::string fillScene(const std::string& extra, bool withSa1 = true) {
    std::string s =
        "scene class=singlerow\nimport library/frame\nimport library/tiles\nsound sond say=\"Fill.\"\n"
        "sound title_sond say=\"Hi.\"\n"
        "data {\n frame slot=tiandi page=1 pages=2\n tiles 2 labels=\"1 2\"\n cells rows=a count=2\n copies limit=1\n"
        " key a \"1 2\"\n}\n"
        "row shu prefix=a count=2 x=200 y=500 dx=100\nplace cell name=sa0 x=300 y=200 text=99\n";
    if (withSa1) s += "place cell name=sa1 x=400 y=200 text=99\n";
    s += "place backbtn name=_back x=70 y=66\nplace title_btn name=title_btn x=1210 y=66\n"
         "place restartbtn name=restart x=70 y=654\nplace dabtn name=da x=1200 y=644\n" + extra;
    return s;
}

constexpr char kBinary[] = "scene\0\x01\x02 class=contents\n";

// A contents menu that loads and shows what `extra` adds.
std::string menuWith(const std::string& extra) { return "scene class=contents frames=61\ndata {\n stop 61\n}\n" + extra; }

// A screen of kind `cls` whose data gives its frame line and then `line`, the file's line 4.
std::string dataScene(const std::string& cls, const std::string& line) {
    return "scene class=" + cls + "\ndata {\n frame slot=tiandi\n " + line + "\n}\n";
}

// A real scene of the content with its first `from` written as `to`: the same page, broken in
// one place (a scene that no longer holds `from` says so, and no row passes on it).
std::string realScene(const std::string& path, const std::string& from, const std::string& to) {
    std::ifstream in(stage::defaultContentDir() + "/" + path + ".scene", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = text.find(from);
    if (at == std::string::npos) return "scene class=contents\n# " + path + " no longer holds '" + from + "'\n";
    return text.replace(at, from.size(), to);
}

// `n` words, "1 2 3 ...".
std::string wordList(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += (i > 1 ? " " : "") + std::to_string(i);
    return s;
}

std::function<void(const QDir&)> fifo(const char* rel) {
    return [rel](const QDir& d) {
        d.mkpath(QFileInfo(d.filePath(rel)).path());
        ASSERT_EQ(::mkfifo(d.filePath(rel).toLocal8Bit().constData(), 0600), 0) << rel;
    };
}

std::function<void(const QDir&)> folder(const char* rel) {
    return [rel](const QDir& d) { d.mkpath(rel); };
}

std::function<void(const QDir&)> file(const char* rel, std::string bytes) {
    return [rel, bytes](const QDir& d) {
        std::ofstream out(d.filePath(rel).toStdString(), std::ios::binary);
        out << bytes;
    };
}

}  // namespace

struct FaultCase {
    const char* name;
    std::string scene;   // the broken lesson 1 contents menu; empty: the file is missing
    const char* message;  // part of the debug line
    bool loads;           // the scene still loads (with a message) rather than being refused
    std::function<void(const QDir&)> prepare = nullptr;  // makes other files of the broken content
};

class FaultInjection : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultInjection, GivesAMessageNeverCrashesAndKeepsTheShellWorking) {
    const FaultCase& fc = GetParam();
    BrokenContent content(fc.scene, fc.prepare);
    stage::Headless h(courseware::registerKinds, content.path());
    h.runShell();
    h.advance(2100);
    ASSERT_NE(h.top()->content(), nullptr) << (h.debugLines().empty() ? "" : h.debugLines().back());
    auto* shell = dynamic_cast<courseware::Shell*>(h.top()->content()->screen());
    ASSERT_NE(shell, nullptr);
    h.clickOn("_menu");
    ASSERT_TRUE(shell->slot(1)->holdsScene());
    h.clearDebug();
    h.clickOn("a1");
    h.advance(500);
    bool found = false;
    for (const auto& l : h.debugLines())
        if (l.find(fc.message) != std::string::npos) found = true;
    EXPECT_TRUE(found) << "no message with '" << fc.message << "'"
                       << (h.debugLines().empty() ? "" : "; last: " + h.debugLines().back());
    if (!fc.loads) {
        EXPECT_TRUE(h.find("loaderMc")->visible()) << "the loading indicator stays";
        EXPECT_EQ(shell->slot(1)->content()->def().path, "menu") << "the previous screen stays";
        // ... and still works: the next operation reuses the failed slot.
        h.clickOn("a2");
        h.advance(200);
        ASSERT_TRUE(shell->slot(2)->holdsScene());
        EXPECT_EQ(shell->slot(2)->content()->def().path, "menu/lession2/caidan");
        EXPECT_FALSE(h.find("loaderMc")->visible());
    } else {
        // The screen runs without what it lacks; pressing around does nothing harmful.
        for (int i = 0; i < 40; ++i) h.click(QPointF(30 * i % 1280, 17 * i % 720));
        h.advance(3000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FaultInjection,
    ::testing::Values(
        FaultCase{"missing", "", "does not exist", false},
        FaultCase{"truncated", "scene class=contents\nclip name=bg {\n rect 0 0 1 1\n", "missing '}'", false},
        FaultCase{"wrongtype", "scene fps=fast class=contents\n", "'fast' on 'scene' is not a number", false},
        FaultCase{"unknownsymbol", "scene class=contents\nplace ghost name=a1\n", "the symbol 'ghost' is not defined", false},
        FaultCase{"unknownclass", "scene class=nosuch\n", "the screen kind 'nosuch' is not known", false},
        FaultCase{"absolutepath", "scene class=contents\nimage /etc/hostname 0 0 10 10\n", "absolute path", false},
        FaultCase{"climbing", "scene class=contents\nimage ../../../../etc/hostname 0 0 10 10\n", "climbs out", false},
        FaultCase{"missingsoundfile", "scene class=contents\nsound s file=sounds/none.wav\n", "does not exist", false},
        FaultCase{"huge", "scene class=contents\n" + std::string(1100000, '#'), "more than", false},
        FaultCase{"binary", std::string(kBinary, sizeof kBinary - 1), "unexpected character", false},
        FaultCase{"missingelement", "scene class=contents frames=61\ndata {\n stop 61\n}\n",
                  "the screen needs an element 'a1'", true},
        FaultCase{"missingcell", fillScene("", false),
                  "caidan.scene:9: the data names the element 'sa1' that the scene does not have", false},
        FaultCase{"missingnarration", "scene class=narration\ndata {\n frame slot=mofa\n}\n",
                  "the narration 's_qj1' is not in the scene", true},
        FaultCase{"placesitself", "scene class=contents\nsymbol a {\n place a\n}\nplace a name=a1\n",
                  "caidan.scene:3: the symbol 'a' places itself: a > a", false},
        FaultCase{"placeeachother", "scene class=contents\nsymbol a {\n place b\n}\nsymbol b {\n place a\n}\n",
                  "the symbol 'a' places itself: a > b > a", false},
        FaultCase{"growing", testing_support::chainedSymbols("scene class=contents", 14, 4, "a1"), "would build more than 50000 elements", false},
        FaultCase{"doubling", testing_support::chainedSymbols("scene class=contents", 31, 2, "a1"), "would build more than 50000 elements", false},
        FaultCase{"hugenumber", "scene class=contents\nrect 0 0 1e300 1\n", "the number 1e300 is out of range", false},
        FaultCase{"fifoscene", "", "caidan.scene: is a FIFO", false, fifo("menu/lession1/caidan.scene")},
        FaultCase{"fifolibrary", "scene class=contents\nimport library/pipe\n", "content/library/pipe.lib: is a FIFO",
                  false, fifo("library/pipe.lib")},
        FaultCase{"fifopicture", menuWith("image art/pipe.svg 0 0 9 9\n"), "the picture 'art/pipe.svg' is a FIFO", false,
                  fifo("art/pipe.svg")},
        FaultCase{"fifosound", menuWith("sound s file=sounds/pipe.wav\n"), "the sound file 'sounds/pipe.wav' is a FIFO",
                  false, fifo("sounds/pipe.wav")},
        FaultCase{"folderpicture", menuWith("image art/dir.svg 0 0 9 9\n"), "the picture 'art/dir.svg' is a folder",
                  false, folder("art/dir.svg")},
        FaultCase{"foldersound", menuWith("sound s file=sounds/dir.wav\n"), "the sound file 'sounds/dir.wav' is a folder",
                  false, folder("sounds/dir.wav")},
        FaultCase{"emptysvg", menuWith("image art/empty.svg 0 0 9 9\n"),
                  "caidan.scene:5: the picture 'art/empty.svg' is an empty file", true, file("art/empty.svg", "")},
        FaultCase{"malformedsvg", menuWith("image art/bad.svg 0 0 9 9\n"), "the picture 'art/bad.svg' is not well-formed SVG",
                  true, file("art/bad.svg", "<svg xmlns='http://www.w3.org/2000/svg'><g>")},
        // Screen data out of its bounds: every count, index, size, frame, scale, copy limit and list.
        FaultCase{"tilecount", dataScene("singlerow", "tiles 1000000000"),
                  "caidan.scene:4:8: argument 1 of 'tiles' should lie between 0 and 200", false},
        FaultCase{"cellcount", dataScene("singlerow", "cells rows=a count=-1"),
                  "caidan.scene:4:21: 'count' of 'cells' should lie between 0 and 200", false},
        FaultCase{"cellrows", dataScene("grid", "cells rows=abcdefghabcdefgh count=200"),
                  "caidan.scene:4: 'cells' takes at most the eight rows a to h", true},
        FaultCase{"celllines", dataScene("grid", [] {
                      std::string s;
                      for (int i = 0; i < 17; ++i) s += "cells rows=abcdefgh count=200\n ";
                      return s;
                  }()),
                  "caidan.scene:20:2: 'cells' is given more than 16 times", false},
        FaultCase{"tilelabels", dataScene("singlerow", "tiles 2 labels=\"" + wordList(201) + "\""),
                  "caidan.scene:4:17: 'labels' of 'tiles' should list at most 200 entries", false},
        FaultCase{"longprefix", dataScene("singlerow", "tiles 2 prefix=" + std::string(100000, 'a')),
                  "caidan.scene:4:17: 'prefix' of 'tiles' should be a word of at most 100 characters", false},
        FaultCase{"labeloffset", dataScene("singlerow", "tiles 2 labels=index+2147483647"),
                  "caidan.scene:4: 'index+2147483647' should be index+N", true},
        FaultCase{"copylimit", dataScene("listfill", "copies limit=1000000000"),
                  "caidan.scene:4:15: 'limit' of 'copies' should lie between 1 and 999", false},
        FaultCase{"copyscale", dataScene("listfill", "copies 0-3 scale=1000000"),
                  "caidan.scene:4:19: 'scale' of 'copies' should lie between", false},
        FaultCase{"copyspan", dataScene("listfill", "copies 0-1000000 limit=2"),
                  "caidan.scene:4:9: argument 1 of 'copies' should lie between 0 and 999", false},
        FaultCase{"cardlabels", dataScene("cards", "cards labels=\"" + wordList(61) + "\""),
                  "caidan.scene:4:15: 'labels' of 'cards' should list at most 60 entries", false},
        FaultCase{"cardcells", dataScene("cards", "cells 1000000000"),
                  "caidan.scene:4:8: argument 1 of 'cells' should lie between 1 and 60", false},
        FaultCase{"pairs", dataScene("matching", "pairs 1000000000"),
                  "caidan.scene:4:8: argument 1 of 'pairs' should lie between 1 and 20", false},
        FaultCase{"dotpath", dataScene("dotpath", "key \"1 2 3 4 1000000000\""),
                  "caidan.scene:4:6: argument 1 of 'key' should list numbers between 1 and 9, not 1000000000", false},
        FaultCase{"sorting", dataScene("sorting", "key c1 \"" + wordList(7) + "\""),
                  "caidan.scene:4:9: argument 2 of 'key' should list at most 6 entries", false},
        FaultCase{"swatches", dataScene("swatchcolour", "swatches 1000000000"),
                  "caidan.scene:4:11: argument 1 of 'swatches' should lie between 1 and 9", false},
        FaultCase{"tints", dataScene("barchart", "tints \"0xFF0000 0x1000000\""),
                  "caidan.scene:4:8: argument 1 of 'tints' should list numbers between 0 and 16777215, not 0x1000000",
                  false},
        FaultCase{"colourcells", dataScene("hundredchart", "colours count=1000000000"),
                  "caidan.scene:4:16: 'count' of 'colours' should lie between 1 and 999", false},
        FaultCase{"pencolours", dataScene("pen", "pen board width=3 colours=\"-1\""),
                  "caidan.scene:4:28: 'colours' of 'pen' should list numbers between 0 and 16777215, not -1", false},
        FaultCase{"rings", dataScene("rings", "rings 1000000000 circled=\"1\""),
                  "caidan.scene:4:8: argument 1 of 'rings' should lie between 1 and 20", false},
        FaultCase{"toys", dataScene("toyshelf", "toys 1000000000"),
                  "caidan.scene:4:7: argument 1 of 'toys' should lie between 1 and 200", false},
        FaultCase{"toylabels", dataScene("toyboard", "toys 2\n labels 0-1 index+-2147483648"),
                  "caidan.scene:5: 'index+-2147483648' should be index+N", true},
        FaultCase{"circles", dataScene("cardpen", "circles mc 1000000000 pick=1 total=1"),
                  "caidan.scene:4:13: argument 2 of 'circles' should lie between 1 and 60", false},
        FaultCase{"showframe", dataScene("frameselect", "show frame=1000000000"),
                  "caidan.scene:4:13: 'frame' of 'show' should lie between 0 and 10000", false},
        FaultCase{"stepshow", dataScene("step", "step 0 show=\"" + wordList(201) + "\""),
                  "caidan.scene:4:14: 'show' of 'step' should list at most 200 entries", false},
        FaultCase{"highlight", "scene class=highlight\nsymbol hl class=highlight {\n data {\n  tiles count=1000000000\n"
                               "  at 1000000000 \"all 1e300\"\n }\n}\nplace hl name=mc0\n",
                  "caidan.scene:4: a highlight clip has 0 to 200 tiles", true},
        // Content that the stage bounds where it reads it.
        FaultCase{"wideglow", menuWith("rect 0 0 9 9 glow=#FF0000 glowblur=1000\n"),
                  "caidan.scene:5:36: 'glowblur' should lie between 0 and 100", false},
        FaultCase{"longpath", menuWith("path \"M 0 0" + [] {
                      std::string s;
                      for (int i = 0; i < 20000; ++i) s += " L " + std::to_string(i % 1280) + " " + std::to_string(i % 720);
                      return s;
                  }() + "\"\n"),
                  "caidan.scene:5:6: bad path data: the path has more than 1000 points", false},
        FaultCase{"latin1", menuWith("text t 0 0 99 40 text=\"caf\xe9\"\n"), "caidan.scene:5:27: the bytes 0xE9 are not UTF-8",
                  false},
        FaultCase{"importcycle", "scene class=contents\nimport library/loop1\n",
                  "imports itself: library/loop1.lib > library/loop2.lib > library/loop1.lib", false,
                  [](const QDir& d) {
                      file("library/loop1.lib", "import library/loop2\n")(d);
                      file("library/loop2.lib", "import library/loop1\n")(d);
                  }},
        // Screens whose answer can never be right with what they give, each a real page broken in
        // one place.
        FaultCase{"keyentrynotile", realScene("menu/lession12/tiandi2", "key f \"1 0 0\"", "key f \"1 0 42\""),
                  "caidan.scene:20: the key entry '42' of the cells f is on no tile (the tiles carry 0 1 2", false},
        FaultCase{"keybeyondcopies", realScene("menu/lession12/tiandi2", "copies limit=4", "copies limit=1"),
                  "caidan.scene:18: '4' is wanted on 2 cells at once, and the copy limits of the tiles carrying it give 1 copy",
                  false},
        FaultCase{"notiles", realScene("menu/lession12/tiandi2", "tiles 11 labels=index+0", "tiles 0"),
                  "caidan.scene:16: the key entry '4' of the cells b is on no tile (the screen has no tiles)", false},
        FaultCase{"targetnopiece", realScene("menu/lession10/tiandi1", "target b2 piece=a2", "target b2 piece=a9"),
                  "caidan.scene:20: the target b2 wants the piece 'a9', which is none of the pieces a1 to a5", false},
        FaultCase{"pickmorethanitems", realScene("menu/lession17/lian1", "circles mc 6 pick=3", "circles mc 6 pick=9"),
                  "caidan.scene:36: 'pick=9' of 6 items can never be circled", false},
        FaultCase{"circlesnosum", realScene("menu/lession17/lian1", "pick=3 total=7", "pick=3 total=700"),
                  "caidan.scene:36: no 3 of the items mc0 to mc5 add up to 700", false},
        FaultCase{"swatchkeyshort", realScene("menu/lession18/tiandi4", "key \"2 6 3 5 4\"", "key \"2 6 3\""),
                  "caidan.scene:14: the key gives 3 cells, and the scene has 5 (btn0 to btn4)", false},
        FaultCase{"swatchnoframe", realScene("menu/lession18/tiandi4", "key \"2 6 3 5 4\"", "key \"2 6 3 5 9\""),
                  "caidan.scene:14: the key entry 9 is a frame that no swatch gives (the 5 swatches give 2 to 6)", false},
        FaultCase{"circlednothing", realScene("menu/lession16/tiandi3", "circled=\"4\"", "circled=\"\""),
                  "caidan.scene:13: 'circled' names no ring: the screen would be right with nothing circled", false},
        FaultCase{"ringbeyond", realScene("menu/lession16/tiandi3", "circled=\"4\"", "circled=\"4 5\""),
                  "caidan.scene:13: there is no ring 5 to circle (the rings are 1 to 4)", false},
        // Pens and toys that work all the same with what they give, and say what is wrong.
        FaultCase{"pencolourcount",
                  realScene("menu/lession12/tiandi1", "colours=\"0xE84A4A 0x3D8BE0 0x5BBF5A\"", "colours=\"0xE84A4A 0x3D8BE0\""),
                  "caidan.scene:22: the pen line gives 2 colours for 3 pens", true},
        FaultCase{"singlepencolours", realScene("menu/lession5/tiandi1", "colours=0xE84A4A", "colours=\"0xE84A4A 0x3D8BE0\""),
                  "caidan.scene:24: the pen line gives 2 colours for 1 pen", true},
        FaultCase{"nopenline", dataScene("pen", ""), "caidan.scene:0: the screen needs a 'pen' line: pen background|board|masked",
                  true},
        FaultCase{"toylabelsshort", realScene("menu/lession3/ketang2", "labels 20-22 \"+ - =\"", "labels 20-22 \"+ -\""),
                  "caidan.scene:15: 'labels 20-22' gives 2 labels for items 20-22 of 25", true},
        FaultCase{"toylabelsbeyond", realScene("menu/lession3/ketang2", "labels 20-22 \"+ - =\"", "labels 23-25 \"+ - =\""),
                  "caidan.scene:15: 'labels 23-25' gives 3 labels for items 23-25 of 25", true},
        FaultCase{"sortingoneframe", realScene("menu/lession1/lian1", "frames=3", "frames=1"),
                  "caidan.scene:17: the scene has 1 frame(s), and its two ways show on frames 2 and 3", false},
        FaultCase{"sortingkeys", realScene("menu/lession1/lian1", "key c5 \"a2 a4 a6\"", "key c5 \"a2 a4\""),
                  "the keys of c4 to c5 must name each of the pieces a1 to a6 once", false},
        FaultCase{"twolabelstencards", realScene("menu/lession2/ketang1", "labels=\"1 2 3 4 5 6 7 8 9 5\"", "labels=\"1 2\""),
                  "caidan.scene:13: 'cards' gives 2 labels, and the scene has 10 cards (a0 to a9)", false},
        FaultCase{"wordsonpairsum",
                  realScene("menu/lession2/ketang1", "labels=\"1 2 3 4 5 6 7 8 9 5\"",
                            "labels=\"one two three four five six seven eight nine five\""),
                  "caidan.scene:13: the card label 'one' is no whole number, and 'check pairsum' reckons with the cards' numbers",
                  false},
        FaultCase{"pairsumnopairs", realScene("menu/lession2/ketang1", "labels=\"1 2 3 4 5 6 7 8 9 5\"",
                                              "labels=\"1 2 3 4 5 6 7 8 9 6\""),
                  "caidan.scene:15: the cards make 4 pair(s) that add up to 10, and the 10 cells want 5", false},
        FaultCase{"cardkeynocard", realScene("menu/lession14/lian1", "check key key=\"27\"", "check key key=\"72\""),
                  "caidan.scene:14: the key wants '72' on 1 cell(s), and 0 card(s) carry it", false},
        FaultCase{"externalsvg", menuWith("image art/out.svg 0 0 9 9\n"), "the picture 'art/out.svg' refers to '/etc/",
                  true,
                  file("art/out.svg", "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
                                      "<image xlink:href='/etc/hostname.png' width='9' height='9'/></svg>")}),
    [](const auto& info) { return std::string(info.param.name); });

// A tile yields copies up to its copy limit: a key that wants one label on more cells at once
// than the tiles carrying it give copies can never be right, and the screen is refused at the
// line asking for the copy too many. Cells left empty, alternatives and unjudged cells take no
// copy of a given label.
TEST(NeverRight, ALabelWantedOnMoreCellsThanItsTilesGiveCopies) {
    struct Case {
        const char* what;
        const char* labels;  // the tiles a0 a1 a2
        const char* data;    // copies, cells and rules (from the file's line 6 on)
        const char* refused;  // the message, or "" when the screen loads
    } cases[] = {
        {"one copy for two cells", "1 2 3", "copies limit=1\n cells rows=a count=2\n key a \"1 1\"",
         "t.scene:8: '1' is wanted on 2 cells at once, and the copy limits of the tiles carrying it give 1 copy"},
        {"two copies for two cells", "1 2 3", "copies limit=2\n cells rows=a count=2\n key a \"1 1\"", ""},
        {"two tiles carry it", "1 1 3", "copies limit=1\n cells rows=a count=2\n key a \"1 1\"", ""},
        {"over two rows, blamed at the second", "1 2 3", "copies limit=1\n cells rows=ab count=1\n key a 2\n key b 2",
         "t.scene:9: '2' is wanted on 2 cells at once, and the copy limits of the tiles carrying it give 1 copy"},
        {"a limit by tile range", "1 2 3", "copies limit=1\n copies 1 limit=3\n cells rows=a count=2\n key a \"2 2\"", ""},
        {"the range limits another tile", "1 2 3", "copies limit=1\n copies 1 limit=3\n cells rows=a count=2\n key a \"1 1\"",
         "t.scene:9: '1' is wanted on 2 cells at once"},
        {"the sum's total and a key", "1 2 3", "copies limit=1\n cells rows=ab count=2\n sum a 3\n key b \"3 1\"",
         "t.scene:9: '3' is wanted on 2 cells at once"},
        {"an alternative may take another tile", "1 2 3", "copies limit=1\n cells rows=a count=2\n key a \"1|2 1\"", ""},
        {"cells left empty take none", "1 2 3", "copies limit=1\n cells rows=a count=3\n key a \"99 1 99\"", ""},
        {"unjudged cells take none", "1 2 3",
         "copies limit=1\n cells rows=a count=1\n cells rows=b count=1 pass=2\n key a 1\n key b 1", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::string scene = std::string("scene class=grid\nimport library/frame\nimport library/tiles\ndata {\n tiles 3 labels=\"") +
                            k.labels + "\"\n " + k.data + "\n}\nrow shu prefix=a count=3 x=200 y=500 dx=100\n";
        for (const char* r : {"a", "b"})
            for (int n = 0; n < 3; ++n)
                scene += std::string("place cell name=s") + r + std::to_string(n) + " x=" + std::to_string(300 + 100 * n) +
                         " y=" + (*r == 'a' ? "200" : "300") + " text=99\n";
        scene += "place restartbtn name=restart x=70 y=654\nplace dabtn name=da x=1200 y=644\n";
        stage::Headless h(courseware::registerKinds);
        std::string err;
        ASSERT_NE(h.library->addScene("t", scene, err), nullptr) << err;
        h.load("t");
        bool said = false;
        for (const auto& l : h.debugLines()) said = said || (*k.refused && l.find(k.refused) != std::string::npos);
        if (*k.refused) {
            EXPECT_FALSE(h.top()->holdsScene());
            EXPECT_TRUE(said) << (h.debugLines().empty() ? "" : h.debugLines().back());
        } else {
            EXPECT_TRUE(h.top()->holdsScene()) << (h.debugLines().empty() ? "" : h.debugLines().back());
        }
    }
}

// Labels at the ends of the range of int, laid on every cell: the judgements' sums and
// differences of card values never overflow, and the answer is simply wrong.
TEST(ExtremeContent, CardLabelsAtTheEndsOfIntNeverOverflowAJudgement) {
    struct Case {
        int lesson;
        const char* page;
        std::vector<std::string> labels;  // repeated over the cells
    };
    const std::vector<Case> cases = {
        {2, "ketang1", {"2147483647", "9"}},        // pair sums
        {3, "ketang1", {"1", "2147483647", "9"}},   // b0 = b1 + b2 ...
        {6, "lian1", {"-2147483648", "9", "1"}},    // first - nine = last
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.lesson) + " " + k.page);
        testing_support::Courseware c;
        c.startShell();
        c.openPath(k.lesson, k.page);
        auto* s = c.screen<courseware::CardScreen>();
        ASSERT_NE(s, nullptr);
        std::vector<std::string> laid;
        for (int i = 0; i < s->cards().cellCount(); ++i) laid.push_back(k.labels[static_cast<size_t>(i) % k.labels.size()]);
        ASSERT_EQ(s->cards().cardCount(), s->cards().cellCount());
        for (int i = 0; i < s->cards().cardCount(); ++i) s->cards().card(i)->setText(laid[static_cast<size_t>(i)]);
        ASSERT_TRUE(testing_support::layCards(c, s->cards(), laid));
        c.clickEl("da");
        EXPECT_EQ(s->verdict(), "cuo");
        c.advance(4000);
    }
}

// ---- The fuzz seeds ------------------------------------------------------------------------------

// The fuzz targets grow their inputs from the seeds: each seed is a scene that loads as the target
// loads it and starts its screen without a content problem, and every screen kind of the content
// has one, so that what grows from them reaches every kind.
TEST(FuzzSeeds, EverySeedStartsItsScreenAndEveryScreenKindOfTheContentHasOne) {
    auto classOf = [](const std::string& text) {
        size_t at = text.find("class=", text.find("\nscene ") == std::string::npos ? text.find("scene ") : text.find("\nscene "));
        if (at == std::string::npos) return std::string();
        size_t end = text.find_first_of(" \n", at);
        return text.substr(at + 6, end - at - 6);
    };
    auto read = [](const QString& f) {
        QFile in(f);
        return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string();
    };
    std::set<std::string> kinds;
    QDirIterator content(QString::fromStdString(stage::defaultContentDir()), {"*.scene"}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (content.hasNext())
        if (std::string c = classOf(read(content.next())); !c.empty()) kinds.insert(c);
    ASSERT_GT(kinds.size(), 20u);
    std::set<std::string> seeded;
    int seeds = 0;
    QDirIterator it(COURSEWARE_FUZZ_CORPUS, QDir::Files);
    while (it.hasNext()) {
        QString f = it.next();
        SCOPED_TRACE(f.toStdString());
        ++seeds;
        std::string text = read(f);
        stage::Headless h(courseware::registerKinds);
        std::string err;
        ASSERT_NE(h.library->addScene("fuzz", text, err), nullptr) << err;
        h.load("fuzz");
        h.advance(2500);
        EXPECT_TRUE(h.top()->holdsScene()) << (h.debugLines().empty() ? "" : h.debugLines().back());
        for (const auto& l : h.debugLines()) {
            EXPECT_EQ(l.find("content/fuzz.scene"), std::string::npos) << l;
            EXPECT_EQ(l.find("cannot load"), std::string::npos) << l;
        }
        seeded.insert(classOf(text));
    }
    EXPECT_GE(seeds, static_cast<int>(kinds.size()));
    for (const auto& k : kinds) EXPECT_TRUE(seeded.count(k)) << "no seed of the screen kind '" << k << "'";
}

// ---- A random child ----------------------------------------------------------------------------

namespace {

using testing_support::Courseware;

long residentKb() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * 4;
}

// What takes the pointer under `e`, at any depth: shown, enabled elements with pointer handlers.
void pointerTakers(stage::Element& e, int depth, std::vector<std::pair<stage::Element*, int>>& out) {
    if (!e.visible() || !e.enabled() || e.isMask()) return;  // nothing inside takes the pointer
    using T = stage::PointerType;
    if (depth > 0 && (e.hasHandlers(T::Press) || e.hasHandlers(T::Click) || e.hasHandlers(T::Release)))
        out.emplace_back(&e, depth);
    for (const auto& c : e.children()) pointerTakers(*c, depth + 1, out);
}

// Everything named and shown under `e`: where a dragged thing may be dropped.
void namedShown(stage::Element& e, std::vector<stage::Element*>& out) {
    if (!e.visible()) return;
    if (!e.name().empty()) out.push_back(&e);
    for (const auto& c : e.children()) namedShown(*c, out);
}

// The kinds of screen the child solves from their data and has judged: a variant where one kind
// judges two different tasks (colour pens with pieces or with tiles beside the colours, number
// cards by each form of check, cards with a pen with circles or with the board pen).
const std::set<std::string> kJudged = {
    "singlerow", "grid", "listfill", "penfill", "cards key", "cards pairsum", "cards sumrelation", "cards minusnine",
    "cardpen circles", "cardpen board", "rings", "swatchcolour", "matching", "dotpath", "sorting", "barchart",
    "paircolour", "colourpens pieces", "colourpens tiles"};

// The kind of a page as the soak counts it: its screen kind, with the variant of the kinds above.
std::string variantOf(const stage::SceneDef& def) {
    auto line = [&](const char* kind) -> const stage::Node* {
        for (const auto& n : def.data.children)
            if (n.kind == kind) return &n;
        return nullptr;
    };
    if (def.cls == "colourpens") return def.cls + (line("pieces") ? " pieces" : " tiles");
    if (def.cls == "cardpen") return def.cls + (line("circles") ? " circles" : " board");
    if (def.cls == "cards") {
        const stage::Node* check = line("check");
        return def.cls + " " + (check && !check->args.empty() ? check->args[0].text : "key");
    }
    return def.cls;
}

// A child at play: presses, clicks and drags what takes the pointer, solves the judged screens
// from their data and checks the answer, and now and then leaves for the menus.
struct RandomChild {
    Courseware& c;
    std::mt19937 rng;
    // What the walk reached.
    std::set<std::string> screens{};
    std::string lastPath{};
    long deepPresses = 0, dragsFromTakers = 0, solved = 0, rightMovies = 0, answers = 0, paints = 0;
    long nextVisit = 60;  // the event of the next visit to the kind seen least
    // By kind (variantOf): visits, presses and drags, solves and right-answer movies.
    std::map<std::string, long> visits{}, plays{}, solves{}, rights{}, wrongs{};
    // The pages of every kind, for the visits to the kind seen least.
    std::map<std::string, std::vector<std::string>> pagesOfKind{};

    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(std::max(n, 1))); }
    QPointF anywhere() { return QPointF(pick(1280), pick(720)); }

    // A point at which a press reaches `e` (it or something inside it lies on top there), if any.
    bool reach(stage::Element& e, QPointF& p) {
        QRectF box = Courseware::pointerBox(e);
        if (box.isEmpty()) return false;
        for (int k = 0; k < 4; ++k) {
            QPointF q = k == 0 ? box.center()
                               : QPointF(box.left() + box.width() * pick(1000) / 1000.0,
                                         box.top() + box.height() * pick(1000) / 1000.0);
            for (stage::Element* h = c.stage->hitTest(q); h; h = h->parent())
                if (h == &e) {
                    p = q;
                    return true;
                }
        }
        return false;
    }

    // Presses "restart", lays a right answer from the screen's data with the pointer, and presses
    // the check mark; counts the right-answer movie that loads over the screen.
    void solve(stage::Clip& root, const std::string& kind) {
        // A check's movie over the screen ends first: it lies over restart and the check mark.
        stage::Handle<> shown(&root);
        for (int t = 0; t < 100 && shown.get() && root.find("feedback"); ++t) c.advance(100);
        if (!shown.get() || c.screenRoot() != &root) return;
        if (root.find("restart")) c.clickEl("restart");
        if (c.screenRoot() != &root || !testing_support::layRightAnswer(c)) return;
        ++solved;
        ++solves[kind];
        if (c.screenRoot() != &root || !answer(root)) return;
        c.advance(100);
        auto* feedback = dynamic_cast<stage::Holder*>(root.find("feedback"));
        if (feedback && feedback->holdsScene() && feedback->content()->def().path.rfind("menu/dui", 0) == 0) {
            ++rightMovies;
            ++rights[kind];
        } else {
            ++wrongs[kind];
            std::printf("soak: a right answer laid on %s was not judged right (the movie: %s)\n",
                        root.scene()->def().path.c_str(),
                        feedback && feedback->holdsScene() ? feedback->content()->def().path.c_str() : "none");
        }
    }

    // The child goes to a page of the kind it has seen least, through the shell's navigation as
    // the menus would take it there: every kind is reached however the presses fall.
    bool visitLeastSeen() {
        courseware::Shell* shell = c.shell();
        if (!shell || pagesOfKind.empty()) return false;
        const std::string* least = nullptr;
        for (const auto& [kind, pages] : pagesOfKind)
            if (!least || visits[kind] < visits[*least]) least = &kind;
        const auto& pages = pagesOfKind[*least];
        testing_support::askShellFor(*shell, pages[static_cast<size_t>(pick(static_cast<int>(pages.size())))]);
        c.advance(200);
        return true;
    }

    // Presses the check mark where the screen has one that takes the pointer.
    bool answer(stage::Clip& root) {
        stage::Element* da = root.find("da");
        QPointF p;
        if (!da || !reach(*da, p)) return false;
        c.click(p);
        ++answers;
        return true;
    }

    void step(long i) {
        stage::Clip* root = c.screenRoot();
        if (!root) {
            c.advance(100);
            return;
        }
        std::string path = root->scene()->def().path;
        const std::string kind = variantOf(root->scene()->def());
        bool arrived = lastPath != path;
        if (arrived) ++visits[kind];
        screens.insert(path);
        lastPath = path;
        bool content = path.rfind("menu/lession", 0) == 0 && path.find("/caidan") == std::string::npos;
        // Every 60 events (past an arrival, so that each visit is played) the kind seen least:
        // with a few thousand events every kind is reached.
        if (!arrived && i >= nextVisit && visitLeastSeen()) {
            nextVisit = i + 60;
            return;
        }
        // Leave content screens after a while (never on arrival) so that the walk reaches
        // everything.
        if (content && !arrived && pick(40) == 0 && root->find("_back")) {
            c.clickEl("_back");
            c.advance(pick(300));
            return;
        }
        // A judged kind not yet judged right is solved on arrival; any judged screen now and then.
        if (content && kJudged.count(kind) && ((arrived && rights[kind] == 0) || pick(25) == 0)) {
            solve(*root, kind);
            return;
        }
        ++plays[kind];
        std::vector<std::pair<stage::Element*, int>> takers;
        pointerTakers(*root, 0, takers);
        // Mostly press or drag what takes the pointer, sometimes anywhere.
        QPointF p = anywhere();
        int depth = 0;
        bool onTaker = false;
        if (!takers.empty() && pick(10) < 8) {
            auto [e, d] = takers[static_cast<size_t>(pick(static_cast<int>(takers.size())))];
            onTaker = reach(*e, p);
            depth = d;
        }
        int what = pick(10);
        if (what < 3) {
            // A drag: onto something named (a cell, a card, a toy) or anywhere.
            std::vector<stage::Element*> named;
            namedShown(*root, named);
            QPointF to = anywhere();
            if (!named.empty() && pick(2) == 0) to = c.at(*named[static_cast<size_t>(pick(static_cast<int>(named.size())))]);
            c.move(p);
            c.advance(pick(60));
            c.drag(p, to, 1 + pick(5));
            if (onTaker) ++dragsFromTakers;
        } else {
            c.move(p);
            c.press(p);
            if (pick(3) == 0) c.advance(pick(80));
            c.release(p);
            if (onTaker && depth > 1) ++deepPresses;
        }
        c.advance(pick(150));
        // After some play on the same screen (the press may have left it), check the answer now
        // and then.
        if (content && pick(15) == 0 && c.screenRoot() == root) {
            answer(*root);
            c.advance(pick(500));
        }
        // Paint now and then, mostly at the size of a large window.
        if (i % 97 == 0) {
            QImage img = pick(4) ? c.render(1920, 1080) : c.render();
            if (!img.isNull()) ++paints;
        }
    }
};

}  // namespace

// The child walks every kind of screen; it solves each judged kind from its data and has it judged
// right, and plays the others. From 4000 events on (the default), for any seed, it asserts that
// every kind was visited, the kinds that are not judged played, and every judged kind solved and
// judged right at least once; and at any length that no right answer it laid was judged wrong.
// COURSEWARE_SOAK_EVENTS sets the number of events (a few thousand by default, a million for the
// long form) and COURSEWARE_SOAK_SEED the child's random seed; the test prints the seed it uses.
TEST(Soak, ARandomChildWalksEveryMenuAndScreen) {
    long events = 4000;
    if (const char* e = std::getenv("COURSEWARE_SOAK_EVENTS")) events = std::atol(e);
    unsigned long seed = 20270101;
    if (const char* e = std::getenv("COURSEWARE_SOAK_SEED")) seed = std::strtoul(e, nullptr, 10);
    std::printf("soak: %ld events, COURSEWARE_SOAK_SEED=%lu\n", events, seed);
    std::fflush(stdout);
    Courseware c;
    RandomChild child{c, std::mt19937(static_cast<std::mt19937::result_type>(seed))};
    std::uniform_real_distribution<double> unit(0, 1);
    c.random.set({unit(child.rng), unit(child.rng), unit(child.rng), unit(child.rng), unit(child.rng), unit(child.rng)});
    // The pages of every screen kind of the content but the shell's own and the feedback movies.
    for (const auto& path : testing_support::contentScreens()) {
        if (testing_support::isFeedbackMovie(path) || path == "face") continue;
        std::string err;
        auto def = c.library->scene(path, err);
        ASSERT_NE(def, nullptr) << err;
        child.pagesOfKind[variantOf(*def)].push_back(path);
    }
    ASSERT_GT(child.pagesOfKind.size(), 20u);
    for (const auto& kind : kJudged) EXPECT_TRUE(child.pagesOfKind.count(kind)) << "the content has no page of " << kind;
    c.startShell();
    std::vector<long> menuMemory;
    for (long i = 0; i < events; ++i) {
        child.step(i);
        // The recorder of the sounds keeps every entry: the walk clears it, so that the memory
        // measured is the program's.
        if (c.sound.log.size() > 1000) {
            c.sound.log.clear();
            c.sound.names.clear();
        }
        stage::Clip* root = c.screenRoot();
        if (root && root->scene()->def().path == "menu" && i % 50 == 0) menuMemory.push_back(residentKb());
    }
    std::printf("soak: %zu screens, %ld deep presses, %ld drags from what takes the pointer, %ld solved, "
                "%ld answers, %ld right-answer movies, %ld paints\n",
                child.screens.size(), child.deepPresses, child.dragsFromTakers, child.solved, child.answers,
                child.rightMovies, child.paints);
    EXPECT_GE(child.screens.size(), 6u) << "the walk reached several screens";
    EXPECT_GT(child.deepPresses, 0) << "it pressed things inside other things";
    EXPECT_GT(child.dragsFromTakers, 0);
    EXPECT_GT(child.rightMovies, 0) << "a right answer's movie loaded";
    EXPECT_GT(child.paints, 0);
    // What it reached, by kind: the judged kinds solved and judged right, the others (menus,
    // stories, pens, toys, the hundred chart, the dice) visited and played.
    std::string judged, played;
    for (const auto& [kind, pages] : child.pagesOfKind) {
        std::string visited = std::to_string(child.visits[kind]) + "/" + std::to_string(child.plays[kind]);
        if (kJudged.count(kind))
            judged += "; " + kind + " " + visited + "/" + std::to_string(child.solves[kind]) + "/" + std::to_string(child.rights[kind]);
        else
            played += "; " + kind + " " + visited;
    }
    std::printf("soak: judged kinds (visits/plays/solves/right answers): %s\n", judged.substr(judged.empty() ? 0 : 2).c_str());
    std::printf("soak: kinds not judged, visited and played (visits/plays): %s\n", played.substr(played.empty() ? 0 : 2).c_str());
    if (events >= 4000) {
        // Every kind was reached and played, and every judged kind was solved from its data and
        // judged right.
        for (const auto& [kind, pages] : child.pagesOfKind) {
            EXPECT_GT(child.visits[kind], 0) << kind;
            if (!kJudged.count(kind)) {
                EXPECT_GT(child.plays[kind], 0) << kind;
            }
        }
        for (const auto& kind : kJudged) {
            EXPECT_GT(child.solves[kind], 0) << kind;
            EXPECT_GT(child.rights[kind], 0) << kind;
        }
    } else {
        std::printf("soak: under 4000 events, what it reached is not asserted\n");
    }
    // Whatever the walk did before, a right answer laid and checked is judged right.
    for (const auto& kind : kJudged) EXPECT_EQ(child.wrongs[kind], 0) << kind;
#if defined(__SANITIZE_ADDRESS__)
    const bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    const bool sanitized = true;
#else
    const bool sanitized = false;
#endif
#else
    const bool sanitized = false;
#endif
    // Under the address sanitizer freed memory waits in its quarantine: resident memory then
    // measures the sanitizer, not the program, so the memory check runs in the plain builds only.
    if (sanitized) std::printf("soak: memory not checked under the address sanitizer\n");
    if (!sanitized && events >= 50000 && menuMemory.size() > 10) {
        // Memory on the lesson menu stays flat across rounds once caches are warm.
        long early = menuMemory[menuMemory.size() / 4], late = menuMemory.back();
        EXPECT_LT(late - early, 20 * 1024) << "resident memory grew by " << (late - early) << " kB";
    }
}
