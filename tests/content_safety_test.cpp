// Content that could hang, exhaust or escape the stage: symbols that place themselves or grow
// without bound, pictures and sounds that are no regular file or refer outside themselves,
// numbers out of range and under a decimal-comma locale.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

#include "stage/files.h"
#include "tests/support.h"

using namespace stage;

namespace {

// A content folder of its own, filled file by file.
struct TempContent {
    // QTemporaryDir deletes the folder and all in it when the struct is destroyed. The tests
    // therefore declare their TempContent before the Headless that reads from it, so that the
    // stage goes first and the files last.
    QTemporaryDir dir;
    std::string path() const { return dir.path().toStdString(); }
    // Joins the names without looking at the disk, so it also gives the path of a file that is yet
    // to be made or has just been removed.
    std::string abs(const std::string& rel) const { return QDir(dir.path()).filePath(QString::fromStdString(rel)).toStdString(); }
    // Makes the parent folders first, since opening a file for writing does not make them. A file
    // that exists is cut to nothing and written anew, which lets a test reuse one scene name for
    // many texts. The byte count is passed on, so zero bytes in `text` are written too. A failed
    // ASSERT leaves this method but not the test that called it.
    void write(const std::string& rel, const std::string& text) const {
        QDir(dir.path()).mkpath(QFileInfo(QString::fromStdString(abs(rel))).path());
        QFile f(QString::fromStdString(abs(rel)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    void fifo(const std::string& rel) const {
        QDir(dir.path()).mkpath(QFileInfo(QString::fromStdString(abs(rel))).path());
        // mkfifo fails when the name is taken, so a test that puts a FIFO in the place of a copied
        // file must remove that file first.
        ASSERT_EQ(::mkfifo(abs(rel).c_str(), 0600), 0) << rel;
    }
    // Makes the last part of `rel` a folder as well, so folder("art/dir.svg") gives a folder that
    // carries a picture's name.
    void folder(const std::string& rel) const { QDir(dir.path()).mkpath(QString::fromStdString(rel)); }
};

// Matches a part of a line, so callers can leave out what varies, such as a temporary path. An
// empty `part` is found in the first line there is.
bool anyLine(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// Used as the explanation of a failed check: the last message usually tells why a load went wrong.
// The test for empty comes first because back() on an empty container is undefined.
std::string lastLine(const Headless& h) { return h.debugLines().empty() ? "" : h.debugLines().back(); }

std::string chainScene(int n, int each) { return testing_support::chainedSymbols("scene", n, each, "top"); }

// Parses `text` as the scene t.scene of the content folder `dir`: it loads when `error` is empty,
// else it is refused with a message that holds `error`. Returns the message.
std::string expectParse(const std::string& dir, const std::string& name, const std::string& text, const char* error) {
    // A library of its own for each call, so nothing that one case's text left behind can change
    // how the next one is parsed.
    SceneLibrary lib(dir);
    std::string err;
    auto def = lib.parseScene(text, "t.scene", "t", err);
    // Looks at the first character, so `error` must point to a string; a case that should load
    // passes "" and not a null pointer.
    if (!*error) {
        EXPECT_NE(def, nullptr) << name << ": " << err;
    } else {
        EXPECT_EQ(def, nullptr) << name;
        // Looks for a part of the message, so a case may give the place and the full wording or
        // just the words that matter to it. The check does not stop the test, and the message is
        // still returned for the caller to examine.
        EXPECT_NE(err.find(error), std::string::npos) << name << ": got " << err;
    }
    return err;
}

// Counts `e` itself and then everything below it, so a root with two childless children gives 3.
// It recurses once per level of nesting, not per sibling, so a wide tree costs no stack.
size_t countElements(const Element& e) {
    size_t n = 1;
    for (const auto& c : e.children()) n += countElements(*c);
    return n;
}

}  // namespace

// ---- Symbols ---------------------------------------------------------------------------------

TEST(ContentSymbols, CyclesDepthAndSizeAreContentErrorsFoundInLinearTime) {
    // The prefix differs from row to row (r0_, r1_ and so on). rows(30) over a symbol of two
    // rectangles asks for 30 000 instances and 60 000 rectangles, past the limit of 50 000
    // elements; rows(51) over an empty symbol passes the limit on definitions with its 51 000
    // instances alone.
    auto rows = [](int n) {  // n rows of a thousand instances of t
        std::string s;
        for (int i = 0; i < n; ++i) s += "row t prefix=r" + std::to_string(i) + "_ count=1000\n";
        return s;
    };
    // The refused cases reach the limits in different ways: a symbol that leads back to itself,
    // directly or through another symbol or a clip, a chain that multiplies, a chain that is
    // merely deep, and plain rows. The chain of 12 that doubles must load: 1 + 2 + 4 + ... + 2048
    // is 4095 elements, well under the limit, although its symbols are shared at each level.
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // empty: the scene loads
    } cases[] = {
        {"self", "scene\nsymbol a {\n place a\n}\nplace a\n", "t.scene:3: the symbol 'a' places itself: a > a"},
        {"mutual", "scene\nsymbol a {\n place b\n}\nsymbol b {\n rect 0 0 1 1\n place a name=back\n}\nplace a\n",
         "t.scene:7: the symbol 'a' places itself: a > b > a"},
        {"throughaclip", "scene\nsymbol a {\n clip name=inner {\n  place a\n }\n}\n",
         "the symbol 'a' places itself: a > inner > a"},
        // Each doubles the one before: 2^31 instances, which the check must not walk one by one.
        {"doubling", chainScene(31, 2), "would build more than 50000 elements"},
        {"fourfold", chainScene(14, 4), "would build more than 50000 elements"},
        {"deep", chainScene(40, 1), "symbols and clips nest more than 32 deep: t > s0 > s1"},
        {"wide", "scene\nsymbol t {\n rect 0 0 1 1\n rect 0 0 1 1\n}\n" + rows(30), "the scene would build more than 50000 elements"},
        {"manydefinitions", "scene\nsymbol t {\n}\n" + rows(51), "defines more than 50000 elements"},
        {"sharedbutfine", chainScene(12, 2), ""},  // 4095 elements, each symbol checked once
        {"maskbeside", "scene\nrect 0 0 9 9 name=m\nrect 0 0 9 9 mask=m\nrect 0 0 9 9 mask=nothere\n",
         "the mask 'nothere' is not an element beside ''"},
    };
    for (const auto& c : cases) expectParse(testing_support::fixtureDir(), c.name, c.text, c.error);
}

TEST(ContentSymbols, ManyElementsBuildOnceAndInTheirStackingOrder) {
    // 40 000 elements on one timeline: every one is built, in order.
    std::string s = "scene\n";
    // Each rectangle's x is its own number, so the place of an element in the child list can be
    // compared with the line that defined it.
    for (int i = 0; i < 40000; ++i) s += "rect " + std::to_string(i) + " 0 1 1\n";
    TempContent content;
    content.write("many.scene", s);
    Headless h(nullptr, content.path());
    h.load("many");
    // The content root is dereferenced from here on, so a scene that failed to load must end the
    // test here, with the last message as the reason.
    ASSERT_NE(h.top()->contentRoot(), nullptr) << lastLine(h);
    const auto& kids = h.top()->contentRoot()->children();
    ASSERT_EQ(kids.size(), 40000u);
    // Samples both ends and the middle. With x equal to the index, a reversed, swapped or shifted
    // list would show at one of these places.
    for (size_t i : {size_t(0), size_t(1), size_t(20000), size_t(39999)})
        EXPECT_EQ(static_cast<const Shape&>(*kids[i]).path().boundingRect().x(), static_cast<double>(i));
    // 40 000 rectangles and the root itself. A larger number would mean that elements were built
    // twice or that extra ones were put in between.
    EXPECT_EQ(countElements(*h.top()->contentRoot()), 40001u);
}

TEST(ContentSymbols, AFrameAddsItsElementsBetweenTheTimelinesAndUnderCodeAddedOnes) {
    TempContent content;
    // On frame 1 the clip shows a, c2 and gone; b joins on frame 2, when gone leaves; d comes on
    // frame 3. The definition order a, b, c2, gone, d is what the timeline's own elements must
    // keep, whatever frame is shown.
    content.write("order.scene",
                  "scene\nclip name=c length=3 {\n rect 0 0 1 1 name=a\n rect 0 0 1 1 name=b frames=2-\n"
                  " rect 0 0 1 1 name=c2\n rect 0 0 1 1 name=gone frames=1\n rect 0 0 1 1 name=d frames=3\n}\n");
    Headless h(nullptr, content.path());
    h.load("order");
    ASSERT_NE(h.top()->contentRoot(), nullptr) << lastLine(h);
    ASSERT_NE(h.top()->contentRoot()->child("c"), nullptr);
    // The cast is unchecked, so it relies on `c` being defined as a clip in the scene text above;
    // the ASSERT before it covers a missing child.
    auto& clip = static_cast<Clip&>(*h.top()->contentRoot()->child("c"));
    // Holds the clip on its frame, so that the child lists compared below change through
    // gotoAndStop and not through the clip playing on.
    clip.stop();
    auto byCode = std::make_shared<Layer>();
    byCode->setName("code");
    clip.addChildAt(byCode, 1);  // between a and c2
    auto under = std::make_shared<Layer>();
    under->setName("under");
    // The placement is set before the layer is added, so it is already in force when the clip
    // takes the child in. This layer belongs beneath the whole timeline, unlike `code`, which sits
    // among the timeline's elements.
    under->placement = Element::kUnderTimeline;
    clip.addChildAt(under, 0);
    // Reads the live child list at each call, from the bottom of the stack to the top, with a
    // space after each name. That is why the expected strings end in a space.
    auto names = [&] {
        std::string s;
        for (const auto& k : clip.children()) s += k->name() + " ";
        return s;
    };
    EXPECT_EQ(names(), "under a code c2 gone ");
    clip.gotoAndStop(2);
    // Here b has to find its place between a and c2, where `code` already stands. It goes directly
    // above a and so beneath `code`; adding it at its bare definition index would ignore `under`
    // at the bottom.
    EXPECT_EQ(names(), "under a b code c2 ");
    clip.gotoAndStop(3);
    EXPECT_EQ(names(), "under a b code c2 d ");
    // Going back drops b and d and brings gone back above c2. The two layers added by code are not
    // part of any frame, so they must survive the jump in their old places.
    clip.gotoAndStop(1);
    EXPECT_EQ(names(), "under a code c2 gone ");
}

// ---- Files that are no content ------------------------------------------------------------

TEST(ContentFiles, OnlyRegularFilesAreOpened) {
    TempContent content;
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does. If any of these were opened in the ordinary way, the test would hang instead of
    // failing.
    content.fifo("pipe.scene");
    content.fifo("library/pipe.lib");
    content.fifo("art/pipe.svg");
    content.fifo("sounds/pipe.wav");
    content.folder("art/folder.svg");
    content.folder("sounds/folder.wav");
    content.write("art/ok.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
    // The table covers the scene, a library, a picture and a sound as FIFOs, and the last two as
    // folders. All cases but the first are written to lib.scene, which is why the picture's
    // message begins with that name whatever the case is called.
    struct Case {
        const char* scene;
        std::string text;  // empty: the scene file is the FIFO itself
        const char* message;
    } cases[] = {
        {"pipe", "", "content/pipe.scene: is a FIFO (a named pipe), not a file"},
        {"lib", "scene\nimport library/pipe\n", "content/library/pipe.lib: is a FIFO"},
        {"picture", "scene\nimage art/pipe.svg 0 0 10 10\n", "lib.scene:2:7: the picture 'art/pipe.svg' is a FIFO"},
        {"sound", "scene\nsound s file=sounds/pipe.wav\n", "the sound file 'sounds/pipe.wav' is a FIFO"},
        {"folderpicture", "scene\nimage art/folder.svg 0 0 10 10\n", "the picture 'art/folder.svg' is a folder"},
        {"foldersound", "scene\nsound s file=sounds/folder.wav\n", "the sound file 'sounds/folder.wav' is a folder"},
    };
    for (const auto& c : cases) {
        std::string name = c.scene;
        if (!c.text.empty()) {
            name = "lib";
            content.write("lib.scene", c.text);
        }
        // A new stage for each case: the messages searched below then belong to this case alone,
        // and lib.scene, rewritten a moment ago, is read by a library that has not seen its former
        // text.
        Headless h(nullptr, content.path());
        h.load(name);
        // In this test a wrong kind of file stops the whole scene from loading, whereas a regular
        // file with broken contents leaves the scene standing and merely shows nothing in the
        // picture's place.
        EXPECT_FALSE(h.top()->holdsScene()) << c.scene;
        EXPECT_TRUE(anyLine(h.debugLines(), c.message)) << c.scene << ": " << lastLine(h);
    }
    // The reading itself refuses what is no regular file, without waiting for a writer.
    std::string text, why;
    uint64_t size = 0;
    EXPECT_FALSE(readRegularFile(content.abs("art/pipe.svg"), 100, text, size, why));
    EXPECT_EQ(why, "is a FIFO (a named pipe), not a file");
    // The second argument limits how much is read, not how large the file may be: with a limit of
    // 5 the text is the first five bytes, "<svg ", while `size` still reports more than 5. Callers
    // can therefore inspect the start of a file and judge its full size from one call.
    EXPECT_TRUE(readRegularFile(content.abs("art/ok.svg"), 5, text, size, why)) << why;
    EXPECT_EQ(text, "<svg ");
    EXPECT_GT(size, 5u);
}

TEST(ContentFiles, BrokenOrEscapingArtShowsNothingAndSaysWhere) {
    TempContent content;
    // A solid red picture beside the art folder serves as a marker. No other picture or colour in
    // this test is red, so red pixels in the rendered scene could come from nowhere else.
    QImage secret(8, 8, QImage::Format_ARGB32);
    secret.fill(Qt::red);
    ASSERT_TRUE(secret.save(QString::fromStdString(content.abs("secret.png"))));
    const std::string svgHead = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                "width='100' height='100' viewBox='0 0 100 100'>";
    // The references refused here are an absolute path, a relative path that climbs out of the
    // folder, a file URL and an embedded data URL; a reference to an id within the same file is
    // accepted. The case of SVG text under a .png name shows that a file is judged by its contents
    // as well as by its ending.
    struct Case {
        const char* file;
        std::string bytes;
        const char* problem;  // empty: the picture shows
    } cases[] = {
        {"empty.svg", "", "is an empty file"},
        {"malformed.svg", "<svg xmlns='http://www.w3.org/2000/svg'><g></svg>", "is not well-formed SVG (line 1"},
        {"notsvg.svg", "just text", "is not well-formed SVG"},
        {"xlink.svg", svgHead + "<image xlink:href='" + content.abs("secret.png") + "' width='100' height='100'/></svg>",
         "refers to '/"},
        {"href.svg", svgHead + "<image href='../secret.png' width='100' height='100'/></svg>", "refers to '../secret.png'"},
        {"fileurl.svg", svgHead + "<use xlink:href='file:///etc/passwd#x'/></svg>", "refers to 'file:///etc/passwd#x'"},
        {"data.svg", svgHead + "<image xlink:href='data:image/png;base64,iVBORw0KGgo=' width='1' height='1'/></svg>",
         "refers to 'data:image/png;base64"},
        {"svgnamedpng.png", svgHead + "<image xlink:href='/etc/x.png'/></svg>", "holds SVG but is not named .svg"},
        {"garbage.png", "\x89PNG\r\n\x1a\n but not really", "is not a picture that can be read"},
        {"inner.svg", svgHead + "<defs><rect id='r' width='50' height='50' fill='#00f'/></defs><use xlink:href='#r'/></svg>",
         ""},
    };
    std::string scene = "scene bg=#FFFFFF\n";
    int line = 2;
    for (const auto& c : cases) {
        content.write(std::string("art/") + c.file, c.bytes);
        scene += std::string("image art/") + c.file + " 0 0 100 100\n";
    }
    content.write("art.scene", scene);
    Headless h(nullptr, content.path());
    h.load("art");
    ASSERT_TRUE(h.top()->holdsScene()) << lastLine(h);
    for (const auto& c : cases) {
        const std::string& problem = pictureProblem(content.abs(std::string("art/") + c.file));
        // The line number must advance for every case, so it is raised here, ahead of the
        // `continue` that a good picture takes. Raised further down, it would be wrong for any
        // case placed after a good one.
        std::string where = "content/art.scene:" + std::to_string(line++) + ": the picture 'art/" + c.file + "' ";
        if (!*c.problem) {
            EXPECT_EQ(problem, "") << c.file;
            EXPECT_FALSE(anyLine(h.debugLines(), where)) << c.file;
            continue;
        }
        // The same words are expected twice: from pictureProblem asked directly, and in the
        // stage's message, where the scene, the line and the picture's name stand before them.
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.file << ": " << problem;
        EXPECT_TRUE(anyLine(h.debugLines(), where + c.problem)) << c.file << "; last: " << lastLine(h);
    }
    // Nothing of the outside picture reaches the screen: the scene paints no red.
    QImage img = h.render(200, 113);
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QColor px = img.pixelColor(x, y);
            // A range of colours and not exact red, so that pixels blended by smoothing or scaling
            // are still counted when they are clearly red.
            if (px.red() > 200 && px.green() < 80 && px.blue() < 80) ++red;
        }
    EXPECT_EQ(red, 0);
    // The blue rectangle fills the upper left quarter of its picture, 50 of 100 units each way,
    // and the picture starts at the scene's corner, so a pixel close to that corner lies within
    // it. Without this check the test would also pass if no picture were drawn at all.
    QColor inner = img.pixelColor(3, 3);
    EXPECT_TRUE(inner.blue() > 200 && inner.red() < 50) << "the picture that refers only to itself shows";
}

// ---- Sounds ----------------------------------------------------------------------------------

TEST(ContentSounds, AFifoOrABrokenWavIsNeverOpenedForPlaying) {
    TempContent content, voices;
    content.write("s.scene", "scene\nsound said say=\"Hello.\"\nsound bad file=sounds/bad.wav\n");
    content.write("sounds/bad.wav", "RIFF\x04\x00\x00\x00WAVE");
    // The name of the narration's spoken file is chosen by the library, not by the scene text.
    // This first stage is there to parse the scene and learn that name, so that a FIFO can be put
    // under it before the stage under test starts.
    Headless probe(nullptr, content.path(), voices.path());
    std::string err;
    auto def = probe.library->scene("s", err);
    ASSERT_NE(def, nullptr) << err;
    // The narration's spoken file is a FIFO: playing it must neither wait for a writer nor hand
    // it on to be played.
    voices.fifo(QFileInfo(QString::fromStdString(def->sounds.at("said").file)).fileName().toStdString());
    Headless h(nullptr, content.path(), voices.path());
    h.load("s");
    SceneInstance* inst = h.top()->content();
    ASSERT_NE(inst, nullptr);
    // Both sounds give a channel that is not 0 although neither can be played, so code that waits
    // for the end of a sound has something to wait on.
    EXPECT_NE(inst->playSound("said"), 0);
    EXPECT_NE(inst->playSound("bad"), 0);
    inst->playSound("bad");
    // The narration's file name is not fixed in the test, so the message is checked in two parts,
    // the words before the name and the words after it.
    EXPECT_TRUE(anyLine(h.debugLines(), "the sound 'said' (")) << lastLine(h);
    EXPECT_TRUE(anyLine(h.debugLines(), ") is a FIFO (a named pipe), not a file"));
    EXPECT_TRUE(anyLine(h.debugLines(), "content/s.scene: the sound 'bad' (sounds/bad.wav) is not a WAV file"));
    int lines = 0;
    // Adds 1 for each line that names the sound. It was played twice above, so a count of 1 shows
    // that the second attempt added no message.
    for (const auto& l : h.debugLines()) lines += l.find("'bad'") != std::string::npos;
    EXPECT_EQ(lines, 1) << "said once per scene";
}

TEST(ContentSounds, WavChunkSizesNeverOverflowTheWalk) {
    // Builds a WAV file from chunk headers whose sizes may be untrue. The sound bytes are appended
    // at the end in a number of their own, so {"data", 8000} with 4000 bytes gives a file that is
    // cut in half. The RIFF size is left as filler, and a data chunk has to come last for its
    // bytes to follow its header.
    auto wav = [](const std::vector<std::pair<std::string, uint32_t>>& chunks, size_t dataBytes) {
        std::string s = "RIFF____WAVE";
        // Writes the lowest byte first, as WAV asks, whatever the machine's own order: 8000 is
        // 0x1F40 and becomes 40 1F 00 00.
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        for (const auto& [id, size] : chunks) {
            s += id;
            u32(size);
            if (id == "fmt ") {
                // The body is 8 + 4 + 4 = 16 bytes, the size the cases give for this chunk. Just
                // the byte rate is filled in, since a duration here is the number of sound bytes
                // divided by it: 4000 bytes at 8000 a second are 500 ms.
                s += std::string(8, '\0');
                u32(8000);  // bytes per second
                s += std::string(4, '\0');
            } else if (id != "data") {
                // Caps what is really written at 64 bytes, so that a chunk may claim nearly 4 GiB
                // without the test having to build it.
                s += std::string(std::min<uint32_t>(size, 64), 'x');
            }
        }
        return s + std::string(dataBytes, '\0');
    };
    TempContent content;
    // In `hugechunk` the junk body starts at byte 44. Adding 0xFFFFFFF0 in 32 bits would wrap
    // round to 28, back inside the fmt chunk, so a walk with such sums could go in circles.
    // `oddhuge` claims an odd size that, rounded up to an even one, no longer fits a signed 32-bit
    // number. A data size of 0xFFFFFFFF is accepted instead, and the length is taken from the 2000
    // bytes present: 250 ms.
    struct Case {
        const char* name;
        std::string bytes;
        double ms;
        const char* problem;  // what wavProblem says; empty: it plays
        uint64_t padTo = 0;   // the file made this long (sparse), after its bytes
    } cases[] = {
        {"plain", wav({{"fmt ", 16}, {"data", 4000}}, 4000), 500, ""},
        {"listfirst", wav({{"fmt ", 16}, {"LIST", 64}, {"data", 8000}}, 8000), 1000, ""},
        {"streamed", wav({{"fmt ", 16}, {"data", 0xFFFFFFFFu}}, 2000), 250, ""},
        {"hugechunk", wav({{"fmt ", 16}, {"junk", 0xFFFFFFF0u}, {"data", 8000}}, 100), 0, "is not a WAV file"},
        {"oddhuge", wav({{"fmt ", 16}, {"junk", 0x7FFFFFFFu}}, 100), 0, "is not a WAV file"},
        {"nofmt", wav({{"data", 8000}}, 100), 0, "is not a WAV file"},
        {"short", "RIFF", 0, "is not a WAV file"},
        // Cut in half: the header gives 8000 bytes, 4000 are there.
        {"cut", wav({{"fmt ", 16}, {"data", 8000}}, 4000), 0,
         "is cut short: its header gives 8000 bytes of sound, the file holds 4000"},
        // A header that claims 2 GB of sound (68 years at 1 byte a second would be waited for).
        {"claims2gb", wav({{"fmt ", 16}, {"data", 0x7FFFFFF0u}}, 100), 0, "is cut short: its header gives 2147483632"},
        {"hundredmb", wav({{"fmt ", 16}, {"data", 100000000u}}, 0), 0, "is 95 MiB, more than the 8 MiB a sound may have",
         100000044},
        // Whole, but far longer than any sound: 6 MB at 8000 bytes a second is 750 s.
        {"toolong", wav({{"fmt ", 16}, {"data", 6000000u}}, 0), 0, "lasts 750 s, more than the 300 s a sound may last",
         6000044},
    };
    for (const auto& c : cases) {
        std::string file = content.abs(std::string(c.name) + ".wav");
        content.write(std::string(c.name) + ".wav", c.bytes);
        // truncate lengthens the file with zeros that need not take up disk space. The header is
        // 12 + 24 + 8 = 44 bytes, so 100000044 makes room for exactly the 100 000 000 bytes
        // claimed: the file is whole and has to be refused for its size, not for being cut.
        if (c.padTo) {
            ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(c.padTo)), 0) << c.name;
        }
        // The duration is 0 for each file that is refused, so a caller that looks at nothing but
        // the length never gets the one claimed by a bad header.
        EXPECT_NEAR(wavDurationMs(file), c.ms, 1e-6) << c.name;
        double ms = -1;
        std::string problem = wavProblem(file, ms);
        if (!*c.problem) {
            EXPECT_EQ(problem, "") << c.name;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        }
    }
}

// A sound that cannot be played whole is played as silence of a short, known length, never for
// as long as its header claims; the message names the scene that plays it and, for a shared
// sound, the library that names the file.
TEST(ContentSounds, ACutOrOverlongSoundPlaysAsAShortSilenceNamingItsUserAndItsSource) {
    TempContent content;
    // The pieces that hold zero bytes are given with their length, because a string made from a
    // plain literal would end at the first zero. The header claims 0x7FFFFFF0 bytes of sound at
    // 8000 a second, which is about 268 435 seconds, while 100 bytes follow.
    std::string cut = "RIFF____WAVEfmt " + std::string("\x10\0\0\0", 4) + std::string(8, '\0') +
                      std::string("\x40\x1f\0\0", 4) + std::string(4, '\0') + "data" + std::string("\xf0\xff\xff\x7f", 4) +
                      std::string(100, '\0');
    content.write("sounds/cut.wav", cut);
    content.write("library/shared.lib", "sound ding file=sounds/cut.wav\n");
    // One file is reached by two routes, through the library as `ding` and directly as `own`, so
    // the two messages can differ in nothing but the sound's name and the source given for it.
    content.write("s.scene", "scene\nimport library/shared\nsound own file=sounds/cut.wav\n");
    Headless h(nullptr, content.path());
    h.load("s");
    SceneInstance* inst = h.top()->content();
    ASSERT_NE(inst, nullptr) << lastLine(h);
    ChannelId ding = inst->playSound("ding"), own = inst->playSound("own");
    EXPECT_TRUE(anyLine(h.debugLines(), "content/s.scene: the sound 'ding' (sounds/cut.wav, from content/library/shared.lib:1) "
                                        "is cut short"))
        << lastLine(h);
    EXPECT_TRUE(anyLine(h.debugLines(), "content/s.scene: the sound 'own' (sounds/cut.wav) is cut short")) << lastLine(h);
    // Both channels end within the stand-in's half second.
    EXPECT_TRUE(h.stage->soundPlaying(ding));
    // 600 ms is past the half second of silence but nowhere near the three days the header claims.
    // Had either channel taken its length from the header, it would still be playing.
    h.advance(600);
    EXPECT_FALSE(h.stage->soundPlaying(ding));
    EXPECT_FALSE(h.stage->soundPlaying(own));
}

// ---- Numbers ---------------------------------------------------------------------------------

TEST(ContentNumbers, ReadAndConvertWithoutUndefinedValues) {
    // `used` is the number of characters that belong to the number, and 0 means that there is
    // none. Reading stops at the first character that does not fit: "-3.5x" uses 4, and "12,5"
    // uses 2 and gives 12, since a comma does not continue a number. Too large an exponent is
    // still read to its end and gives infinity, leaving it to the caller to refuse the value.
    struct Read {
        const char* text;
        size_t used;
        double value;
    } reads[] = {{"0.8", 3, 0.8},   {"-3.5x", 4, -3.5}, {"+.5", 3, 0.5},     {"1e3", 3, 1000},
                 {"12,5", 2, 12},   {"-", 0, 0},        {"+-1", 0, 0},       {"abc", 0, 0},
                 {"1e999", 5, std::numeric_limits<double>::infinity()},     {"1e-999", 6, 0}};
    for (const auto& r : reads) {
        double v = -42;
        EXPECT_EQ(readNumber(r.text, v), r.used) << r.text;
        // The value is compared when something was read; for text without a number this table
        // makes no demand on what `v` holds afterwards.
        if (r.used) {
            EXPECT_EQ(v, r.value) << r.text;
        }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(toInt(2.9), 2);
    EXPECT_EQ(toInt(-2.9), -2);
    // Casting a NaN, an infinity or a double beyond int's range straight to int is undefined in
    // C++, so these must be sorted out before the cast. A NaN gives 0, or the lower bound when the
    // range 5 to 9 leaves 0 out; numbers that are too large or too small stop at the nearer bound.
    EXPECT_EQ(toInt(nan), 0);
    EXPECT_EQ(toInt(nan, 5, 9), 5);
    EXPECT_EQ(toInt(1e300), INT_MAX);
    EXPECT_EQ(toInt(-inf), INT_MIN);
    EXPECT_EQ(toInt(1e300, 1, 4096), 4096);
    EXPECT_EQ(textToInt("1e300"), INT_MAX);
    // A hexadecimal number too long for an int stops at the upper bound too. Keeping its low bits
    // would give -1 instead.
    EXPECT_EQ(textToInt("0xFFFFFFFFFFFFFFFFFF"), INT_MAX);
    EXPECT_EQ(textToNumber(" 2.5"), 2.5);
}

TEST(ContentNumbers, OutOfRangeNumbersAreContentErrors) {
    // One library parses all the cases in turn, so this also relies on a refused text leaving it
    // able to parse the next.
    SceneLibrary lib(testing_support::fixtureDir());
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"scene\nrect 0 0 1e300 1\n", "t.scene:2:15: the number 1e300 is out of range"},
        {"scene\nrect 0 0 1 1 x=2000000\n", "the number 2000000 is out of range (at most a million either way)"},
        {"scene\nclip name=c {\n action 1 goto 99999999999\n}\n", "is out of range"},
        {"scene\nplace t frame=5e8\nsymbol t {\n}\n", "is out of range"},
        {"scene\nrect 0 0 1 1 tint=\"1 1 1 1 0 0 0 1e400\"\n", "'tint' takes eight numbers"},
        {"scene\npoly \"0,0 1e400,1 2,2\"\n", "'poly' needs at least two points"},
        {"scene\ndata {\n count 1e12\n}\n", "the number 1e12 is out of range"},
    };
    // The numbers are tried as a position, an attribute, a frame to go to, a starting frame and a
    // data value, which name the range in their message. In `tint` and `poly` an overflowing
    // number makes the whole list invalid, so the message speaks of the list and not of the
    // number.
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(lib.parseScene(c.text, "t.scene", "t", err), nullptr) << c.text;
        EXPECT_NE(err.find(c.error), std::string::npos) << c.text << "\ngot: " << err;
    }
}

// What would make painting slow or loading endless is bounded where the scene is read: a glow's
// blur, the points of one shape, the text's encoding and libraries that import each other.
TEST(ContentBounds, CostlyOrBrokenSceneTextIsAContentErrorAtItsPlace) {
    // Counts x up to 999 and then moves to the next y, so no two points are the same up to a
    // million: point 1000 is "0,1". Equal neighbours could otherwise be taken for fewer points
    // than were written.
    auto points = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += std::to_string(i % 1000) + "," + std::to_string(i / 1000) + " ";
        return s;
    };
    // The M is the first point, so the loop starts at 1 and adds n - 1 lines: pathOf(1000) has
    // exactly 1000 points, the most a path may have.
    auto pathOf = [](int n) {
        std::string s = "M 0 0";
        for (int i = 1; i < n; ++i) s += " L " + std::to_string(i % 1000) + " " + std::to_string(i / 1000);
        return s;
    };
    TempContent content;
    // The cycle runs a > b > c > a, and the message must show all of it. self.lib is the shortest
    // cycle, while plain.lib, imported twice in one scene, is a repetition without a cycle and has
    // to load.
    content.write("library/a.lib", "import library/b\nsymbol sa {\n}\n");
    content.write("library/b.lib", "import library/c\n");
    content.write("library/c.lib", "import library/a\n");
    content.write("library/self.lib", "import library/self\n");
    content.write("library/plain.lib", "symbol p {\n rect 0 0 1 1\n}\n");
    // Several limits are tried on both sides: a blur of 100 loads and 1000 does not, 1000 points
    // load and 1001 do not. Among the broken bytes are a three-byte character with its last byte
    // missing, a slash written in two bytes where one is required, and half of a surrogate pair.
    // That half stands in a comment line, so the encoding is checked for the whole text and not
    // just for what is shown or spoken.
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // empty: the scene loads
    } cases[] = {
        {"glowmost", "scene\nrect 0 0 9 9 glow=#FF0000 glowblur=100\n", ""},
        {"glowwide", "scene\nrect 0 0 9 9 glow=#FF0000 glowblur=1000\n", "t.scene:2:36: 'glowblur' should lie between 0 and 100"},
        {"glownegative", "scene\nrect 0 0 9 9 glow=#FF0000 glowblur=-5\n", "'glowblur' should lie between 0 and 100"},
        {"polymost", "scene\npoly \"" + points(1000) + "\"\n", ""},
        {"polylong", "scene\npoly \"" + points(1001) + "\"\n", "t.scene:2:6: 'poly' needs at least two points"},
        {"linelong", "scene\nline \"" + points(20000) + "\"\n", "takes at most 1000"},
        {"pathmost", "scene\npath \"" + pathOf(1000) + "\"\n", ""},
        {"pathlong", "scene\npath \"" + pathOf(20000) + "\"\n", "t.scene:2:6: bad path data: the path has more than 1000 points"},
        {"utf8", "scene\ntext t 0 0 9 9 text=\"d\xc3\xa9j\xc3\xa0 \xe4\xb8\x80\"\n", ""},
        {"latin1text", "scene\ntext t 0 0 9 9 text=\"caf\xe9\"\n",
         "t.scene:2:25: the bytes 0xE9 are not UTF-8 text"},
        {"cutsequence", "scene\nsound s say=\"one \xe4\xb8\"\n", "t.scene:2:18: the bytes 0xE4 0xB8 are not UTF-8 text"},
        {"overlong", "scene\nsound s say=\"\xc0\xaf\"\n", "the bytes 0xC0 0xAF are not UTF-8 text"},
        {"surrogate", "scene\n# \xed\xa0\x80\n", "t.scene:2:3: the bytes 0xED 0xA0 0x80 are not UTF-8 text"},
        {"importcycle", "scene\nimport library/a\n", "the library 'library/a.lib' imports itself: library/a.lib > library/b.lib > "
                                                      "library/c.lib > library/a.lib"},
        {"importsitself", "scene\nimport library/self\n", "imports itself: library/self.lib > library/self.lib"},
        {"importtwice", "scene\nimport library/plain\nimport library/plain\nplace p\n", ""},
    };
    for (const auto& c : cases) {
        std::string err = expectParse(content.path(), c.name, c.text, c.error);
        // Import cycles must be recognised as cycles. If they were stopped by running into a depth
        // limit, the message would speak of nesting and not show the way round.
        EXPECT_EQ(err.find("nest"), std::string::npos) << c.name << ": " << err;
    }
}

// A raster picture's file says little of what it takes decoded: its size is read from its header
// first. One that is too large is refused (it shows nothing, with a message); a screen whose
// pictures together are too large does not load.
TEST(ContentBounds, PicturesAreBoundedDecodedEachAndPerScreen) {
    TempContent content;
    auto png = [&](const char* rel, int w, int h) {
        // Format_RGB32 takes 4 bytes a pixel. One even colour compresses to very little, so the
        // file's size says nothing about its decoded size.
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::green);
        QDir(content.dir.path()).mkpath("art");
        ASSERT_TRUE(img.save(QString::fromStdString(content.abs(rel)))) << rel;
    };
    // Too wide by one pixel but only about 64 KiB decoded, so it can be refused for its side
    // alone. big.png is the opposite: 3000 is an allowed side, but 3000 x 3000 x 4 bytes pass the
    // 32 MiB.
    png("art/wide.png", 4097, 4);
    png("art/big.png", 3000, 3000);  // 34 MiB decoded, a small file
    png("art/p0.png", 2048, 2048);   // 16 MiB decoded each
    // Copies under other names, since the same file used twice is counted once. Five of them come
    // to 5 x 16 = 80 MiB.
    for (int i = 1; i < 5; ++i)
        QFile::copy(QString::fromStdString(content.abs("art/p0.png")),
                    QString::fromStdString(content.abs("art/p" + std::to_string(i) + ".png")));
    EXPECT_LT(QFileInfo(QString::fromStdString(content.abs("art/big.png"))).size(), 1 << 20);
    EXPECT_EQ(pictureProblem(content.abs("art/wide.png")), "is 4097 x 4 pixels, more than a picture may have (4096 on a side, 32 MiB decoded)");
    EXPECT_EQ(pictureProblem(content.abs("art/big.png")), "is 3000 x 3000 pixels, more than a picture may have (4096 on a side, 32 MiB decoded)");
    EXPECT_EQ(pictureProblem(content.abs("art/p0.png")), "");

    std::string four = "scene\n", five;
    // Four pictures of 16 MiB are exactly 64 MiB, the most a screen may show, so the scene built
    // from them tests that the limit itself is still allowed.
    for (int i = 0; i < 4; ++i) four += "image art/p" + std::to_string(i) + ".png 0 0 10 10\n";
    // The fifth lies in a symbol on a later frame: it counts as well.
    five = four + "symbol late {\n image art/p4.png 0 0 10 10\n}\nplace late frames=9\n";
    content.write("four.scene", four + "image art/p0.png 50 0 10 10\n");  // the same file again counts once
    content.write("five.scene", five);
    content.write("wide.scene", "scene\nimage art/wide.png 0 0 10 10\n");
    {
        Headless h(nullptr, content.path());
        h.load("four");
        EXPECT_TRUE(h.top()->holdsScene()) << lastLine(h);
    }
    {
        Headless h(nullptr, content.path());
        h.load("five");
        EXPECT_FALSE(h.top()->holdsScene());
        EXPECT_TRUE(anyLine(h.debugLines(), "content/five.scene:7: with the picture 'art/p4.png' the scene's pictures take "
                                            "80 MiB decoded, more than the 64 MiB a screen may show"))
            << lastLine(h);
    }
    {
        Headless h(nullptr, content.path());
        h.load("wide");
        // Unlike too large a total, a single picture that is too large does not keep its scene
        // from loading. Rendering afterwards checks that painting copes with its absence.
        EXPECT_TRUE(h.top()->holdsScene());
        EXPECT_TRUE(anyLine(h.debugLines(), "content/wide.scene:2: the picture 'art/wide.png' is 4097 x 4 pixels")) << lastLine(h);
        EXPECT_FALSE(h.render(640, 360).isNull());
    }
}

TEST(ContentNumbers, ExtremeButAllowedValuesPaint) {
    // The largest values a scene may hold, as sizes, scales, blurs and text sizes: painting them
    // converts to device pixels without undefined behaviour (the sanitizer run checks).
    TempContent content;
    content.write("art/a.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
    content.write("x.scene",
                  "scene\nimage art/a.svg -1000000 -1000000 1000000 1000000\n"
                  "text t 0 0 1000000 100 text=\"9\" size=1000000\n"
                  "rect 0 0 10 10 glow=#FF0000 glowblur=100 glowstrength=1000000 glowalpha=1000000\n"
                  "rect 0 0 10 10 scale=1000000 tint=\"1000000 1 1 1 -1000000 0 0 0\"\n"
                  "layer name=big scale=1000000 {\n layer scale=1000000 {\n  rect 0 0 1 1 glow=#00FF00\n }\n}\n");
    // The two nested layers multiply to a scale of 10^12, so a value within the limit on each line
    // can still go far beyond it by the time it is painted.
    Headless h(nullptr, content.path());
    h.load("x");
    ASSERT_TRUE(h.top()->holdsScene()) << lastLine(h);
    QImage img = h.render(1920, 1080);
    EXPECT_FALSE(img.isNull());
}

namespace {

// Also the name of the folder that localedef writes to: the C library looks for a locale of this
// name below LOCPATH, so the two must agree.
constexpr char kCommaLocale[] = "de_DE.UTF-8";

// Makes the German locale work for this process: the system's, or one made with localedef into
// `dir` (LOCPATH then names it). Empty when it works, else why not.
std::string useCommaLocale(const QTemporaryDir& dir) {
    if (std::setlocale(LC_ALL, kCommaLocale)) return {};
    QProcess p;
    // localedef takes the last argument as the place to write to because it contains a slash; a
    // bare name would go to the system's own collection of locales. waitForFinished also returns
    // false when the program cannot be started, which then ends in the message below.
    p.start("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.filePath(kCommaLocale)});
    if (p.waitForFinished(60000) && p.exitCode() == 0) {
        // Must be set before the second setlocale, which searches there. On success it stays set,
        // so the folder has to outlive the use of the locale; child processes that inherit the
        // environment find the locale through it as well.
        qputenv("LOCPATH", dir.path().toUtf8());
        if (std::setlocale(LC_ALL, kCommaLocale)) return {};
    }
    qunsetenv("LOCPATH");
    return "this machine can make no decimal-comma locale (localedef -i de_DE failed: " +
           p.readAllStandardError().toStdString() + ")";
}

}  // namespace

TEST(ContentNumbers, EveryNumberReadsTheSameUnderADecimalCommaLocale) {
    // With a null pointer setlocale asks and changes nothing. The answer is copied because a later
    // call may overwrite the text it points to.
    std::string old = std::setlocale(LC_ALL, nullptr);
    QTemporaryDir locales;
    // A machine without this locale skips the test and does not fail it. Both attempts to set the
    // locale have failed by then, so there is nothing to put back.
    if (std::string why = useCommaLocale(locales); !why.empty()) GTEST_SKIP() << why;
    char buf[16];
    // Proves that the comma is really in force. Without it, all that follows could pass under a
    // locale with a decimal point and show nothing.
    std::snprintf(buf, sizeof buf, "%.1f", 0.5);
    EXPECT_STREQ(buf, "0,5") << "the locale reads numbers with a comma";

    SceneLibrary lib(testing_support::fixtureDir());
    std::string err;
    // Each number has a fraction, so a reader that follows the locale would stop at the point and
    // give itself away: 12.5 would become 12 and 0.8 would become 0. The children follow the order
    // of the lines, with the rectangle at 0, the polygon at 1 and the path at 2.
    auto def = lib.parseScene(
        "scene fps=12.5\nrect 0.5 1.25 2.5 3.75 alpha=0.8 tint=\"0.5 1 1 1 0 0 0 0\"\npoly \"0.5,1.5 2.5,3.5\"\n"
        "path \"M 0.5 0.5 L 1.5 2.5\"\n",
        "t.scene", "t", err);
    ASSERT_NE(def, nullptr) << err;
    EXPECT_EQ(def->fps, 12.5);
    const auto& rect = def->root->children[0];
    EXPECT_EQ(rect.path.boundingRect(), QRectF(0.5, 1.25, 2.5, 3.75));
    EXPECT_EQ(rect.alpha, 0.8);
    EXPECT_EQ(rect.tint->rm, 0.5);
    EXPECT_EQ(def->root->children[1].path.elementAt(0).x, 0.5);
    EXPECT_EQ(def->root->children[2].path.elementAt(1).y, 2.5);
    EXPECT_EQ(textToNumber("0.25"), 0.25);

    // The program's own content: the shell starts, its cover shows and a lesson opens.
    {
        testing_support::Courseware c;
        c.startShell();
        EXPECT_FALSE(anyLine(c.debugLines(), "is not a number")) << lastLine(c);
        ASSERT_NE(c.screenRoot(), nullptr) << lastLine(c);
        EXPECT_EQ(c.screenRoot()->scene()->def().path, "face");
        c.openPath(1, "caidan");
        c.advance(500);
        ASSERT_NE(c.screenRoot(), nullptr);
        EXPECT_EQ(c.screenRoot()->scene()->def().path, "menu/lession1/caidan");
        EXPECT_FALSE(anyLine(c.debugLines(), "is not a number")) << lastLine(c);
    }
    // Every scene and library of the content reads as under the C locale.
    SceneLibrary content(defaultContentDir());
    QDirIterator it(QString::fromStdString(content.contentRoot()), {"*.scene"}, QDir::Files, QDirIterator::Subdirectories);
    int scenes = 0;
    while (it.hasNext()) {
        QString rel = QDir(QString::fromStdString(content.contentRoot())).relativeFilePath(it.next());
        // Removes ".scene", which is six characters, because scenes are asked for by their path
        // without the ending.
        rel.chop(6);
        std::string e;
        EXPECT_NE(content.scene(rel.toStdString(), e), nullptr) << e;
        ++scenes;
    }
    // Guards against a walk that finds nothing: with a wrong folder the loop above would check no
    // scene and still pass.
    EXPECT_GT(scenes, 100);
    // The locale belongs to the whole process, so it would otherwise carry over into the tests
    // that run after this one.
    std::setlocale(LC_ALL, old.c_str());
    qunsetenv("LOCPATH");
}

// The render tool takes its waits and points with a decimal point under every locale: a click on
// the cover's button at a fractional point opens the lesson menu under a German locale too.
TEST(ContentNumbers, TheRenderToolReadsItsArgumentsTheSameUnderADecimalCommaLocale) {
    std::string old = std::setlocale(LC_ALL, nullptr);
    QTemporaryDir locales, out;
    std::string why = useCommaLocale(locales);
    // Here the locale is wanted in the tool's process and not in this one, so it is put back at
    // once. LOCPATH stays set, so the tool can find a locale that was made just now.
    std::setlocale(LC_ALL, old.c_str());
    if (!why.empty()) GTEST_SKIP() << why;
    auto render = [&](const char* locale, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", locale);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        // The name is taken from the locale and the arguments together, so runs that differ in
        // either write to files of their own and no run can be mistaken for the picture of
        // another.
        QString png = out.filePath(QString("%1.png").arg(qHash(QString(locale) + args.join(" "))));
        p.start(COURSEWARE_RENDER, QStringList{"start", png} + args);
        EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
        QFile f(png);
        // A picture that is missing or unreadable gives an empty array, which the ASSERT on `menu`
        // turns into a failure before two empty results could be taken for equal.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QByteArray cover = render("C", {"3000.5", "+5500"});
    // Differs from the run before by the click at (640.5, 520.5) and by half a unit in the final
    // wait, so a different picture shows that the click was understood.
    QByteArray menu = render("C", {"3000.5", "640.5,520.5", "+5500.5"});
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_NE(menu, cover) << "the click opens the lesson menu";
    // The files are compared byte by byte. A wait or a point read differently under the comma
    // locale would have to leave the finished picture entirely unchanged to go unnoticed.
    EXPECT_EQ(render(kCommaLocale, {"3000.5", "640.5,520.5", "+5500.5"}), menu);
    // Arguments that are not numbers, or out of range, are refused rather than taken as 0.
    for (const QStringList& bad : {QStringList{"3000,5"}, QStringList{"1e300"}, QStringList{"100", "640;520"},
                                   QStringList{"100", "1e300,5"}, QStringList{"100", "+nan"}}) {
        QProcess p;
        p.start(COURSEWARE_RENDER, QStringList{"start", out.filePath("bad.png")} + bad);
        ASSERT_TRUE(p.waitForFinished(60000));
        // The exit code 2 is checked exactly, so a crash or another kind of failure does not pass
        // for a refusal. The values include a comma used as a decimal point, a wrong separator
        // between the coordinates, and numbers that can be read but are not usable, such as 1e300
        // and nan.
        EXPECT_EQ(p.exitCode(), 2) << bad.join(" ").toStdString();
    }
}

// ---- The content check -----------------------------------------------------------------------

TEST(ContentCheck, BrokenArtIsAContentErrorWithFileAndLine) {
    TempContent content;
    content.write("art/empty.svg", "");
    content.write("art/bad.svg", "<svg xmlns='http://www.w3.org/2000/svg'><g>");
    content.write("art/out.svg", "<svg xmlns='http://www.w3.org/2000/svg'><image href='/etc/x.png'/></svg>");
    content.write("art/good.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'/>");
    content.folder("art/dir.svg");
    content.write("sounds/noise.wav", "not a wav");
    content.write("a.scene",
                  "scene\nimage art/empty.svg 0 0 9 9\nimage art/good.svg 0 0 9 9\n"
                  "clip name=later length=9 {\n image art/bad.svg 0 0 9 9 frames=5\n}\nsound s file=sounds/noise.wav\n");
    content.write("b.scene", "scene\nsymbol unused {\n image art/out.svg 0 0 9 9\n}\n");
    content.write("c.scene", "scene\nimage art/dir.svg 0 0 9 9\n");
    QProcess check;
    check.start(COURSEWARE_CONTENTCHECK, {QString::fromStdString(content.path())});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 1);
    std::string out = check.readAllStandardError().toStdString();
    for (const char* line : {
             "content/a.scene:2: the picture 'art/empty.svg' is an empty file\n",
             "content/a.scene:5: the picture 'art/bad.svg' is not well-formed SVG",  // on frame 5 only
             "content/a.scene:7: the sound 's' (sounds/noise.wav) is not a WAV file that can be played\n",
             "content/b.scene:3: the picture 'art/out.svg' refers to '/etc/x.png'",  // in a symbol never placed
             "content/c.scene:2:7: the picture 'art/dir.svg' is a folder, not a file\n",
             "problem(s) in 3 scenes",
         })
        EXPECT_NE(out.find(line), std::string::npos) << "no line '" << line << "' in:\n" << out;
    // A picture in order is not mentioned, so the report can be read as a list of things to mend.
    EXPECT_EQ(out.find("good.svg"), std::string::npos) << out;
}

// Every page that a button opens is checked as a file the stage can read: the shell is walked
// from its cover on, pressing what takes a click on each screen. A deleted page, a link to
// nothing, a FIFO or a folder in a page's place is a content error naming the button and its page.
TEST(ContentCheck, EveryPageAButtonOpensIsAFileTheStageCanRead) {
    TempContent content;
    QDir real(QString::fromStdString(defaultContentDir()));
    // The test works on a full copy, since it goes on to delete and replace pages; the real
    // content is only read. The folders are made first because QFile::copy does not make them.
    QDirIterator it(real.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString rel = real.relativeFilePath(it.next());
        QDir(content.dir.path()).mkpath(QFileInfo(rel).path());
        ASSERT_TRUE(QFile::copy(real.filePath(rel), QDir(content.dir.path()).filePath(rel))) << rel.toStdString();
    }
    auto check = [&] {
        QProcess p;
        p.start(COURSEWARE_CONTENTCHECK, {QString::fromStdString(content.path())});
        EXPECT_TRUE(p.waitForFinished(120000));
        // Joins what the check writes to both outputs, since the summary and the errors are
        // searched for in the same text.
        return std::make_pair(p.exitCode(), p.readAllStandardError().toStdString() + p.readAllStandardOutput().toStdString());
    };
    auto [whole, said] = check();
    // The untouched copy has to pass first. Otherwise the errors expected further down could not
    // be put down to the four pages broken in between.
    EXPECT_EQ(whole, 0) << said;
    EXPECT_NE(said.find("of them opened by a press"), std::string::npos) << said;

    ASSERT_TRUE(QFile::remove(QString::fromStdString(content.abs("menu/lession3/tiandi2.scene"))));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(content.abs("menu/lession4/ketang2.scene"))));
    // A link whose target is missing: the name is there in the folder, yet the page must be
    // reported as not existing, just like the deleted one. The old file is removed first because
    // symlink does not replace a name that is in use.
    ASSERT_EQ(::symlink("nowhere.scene", content.abs("menu/lession4/ketang2.scene").c_str()), 0);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(content.abs("menu/lession5/tiandi2.scene"))));
    content.fifo("menu/lession5/tiandi2.scene");
    ASSERT_TRUE(QFile::remove(QString::fromStdString(content.abs("menu/lession6/ketang2.scene"))));
    content.folder("menu/lession6/ketang2.scene");
    auto [code, out] = check();
    EXPECT_EQ(code, 1);
    // Each message names the page that holds the button, the button's element, the page it opens
    // and the reason, so the fault can be traced from the place where a reader would meet it.
    for (const char* line : {
             "content/menu/lession3/tiandi1.scene: the element 'g2' opens 'menu/lession3/tiandi2', which cannot load: "
             "cannot load the scene 'menu/lession3/tiandi2': 'menu/lession3/tiandi2.scene' does not exist",
             "content/menu/lession4/ketang1.scene: the element 'g2' opens 'menu/lession4/ketang2', which cannot load: "
             "cannot load the scene 'menu/lession4/ketang2': 'menu/lession4/ketang2.scene' does not exist",
             "content/menu/lession5/tiandi1.scene: the element 'g2' opens 'menu/lession5/tiandi2', which cannot load: "
             "cannot load the scene 'menu/lession5/tiandi2': content/menu/lession5/tiandi2.scene: is a FIFO",
             "content/menu/lession6/ketang1.scene: the element 'g2' opens 'menu/lession6/ketang2', which cannot load: "
             "cannot load the scene 'menu/lession6/ketang2': content/menu/lession6/ketang2.scene: is a folder",
         })
        EXPECT_NE(out.find(line), std::string::npos) << "no line '" << line << "' in:\n" << out;
}
