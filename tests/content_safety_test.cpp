// Content that could hang, exhaust or escape the stage: symbols that place themselves or grow
// without bound, pictures and sounds that are no regular file or refer outside themselves,
// numbers out of range and under a decimal-comma locale.
#include <sys/stat.h>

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
    QTemporaryDir dir;
    std::string path() const { return dir.path().toStdString(); }
    std::string abs(const std::string& rel) const { return QDir(dir.path()).filePath(QString::fromStdString(rel)).toStdString(); }
    void write(const std::string& rel, const std::string& text) const {
        QDir(dir.path()).mkpath(QFileInfo(QString::fromStdString(abs(rel))).path());
        QFile f(QString::fromStdString(abs(rel)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    void fifo(const std::string& rel) const {
        QDir(dir.path()).mkpath(QFileInfo(QString::fromStdString(abs(rel))).path());
        ASSERT_EQ(::mkfifo(abs(rel).c_str(), 0600), 0) << rel;
    }
    void folder(const std::string& rel) const { QDir(dir.path()).mkpath(QString::fromStdString(rel)); }
};

bool anyLine(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::string lastLine(const Headless& h) { return h.debugLines().empty() ? "" : h.debugLines().back(); }

std::string chainScene(int n, int each) { return testing_support::chainedSymbols("scene", n, each, "top"); }

size_t countElements(const Element& e) {
    size_t n = 1;
    for (const auto& c : e.children()) n += countElements(*c);
    return n;
}

}  // namespace

// ---- Symbols ---------------------------------------------------------------------------------

TEST(ContentSymbols, CyclesDepthAndSizeAreContentErrorsFoundInLinearTime) {
    auto rows = [](int n) {  // n rows of a thousand instances of t
        std::string s;
        for (int i = 0; i < n; ++i) s += "row t prefix=r" + std::to_string(i) + "_ count=1000\n";
        return s;
    };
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
    for (const auto& c : cases) {
        SceneLibrary lib(testing_support::fixtureDir());
        std::string err;
        auto def = lib.parseScene(c.text, "t.scene", "t", err);
        if (!*c.error) {
            EXPECT_NE(def, nullptr) << c.name << ": " << err;
            continue;
        }
        EXPECT_EQ(def, nullptr) << c.name;
        EXPECT_NE(err.find(c.error), std::string::npos) << c.name << ": got " << err;
    }
}

TEST(ContentSymbols, ManyElementsBuildOnceAndInTheirStackingOrder) {
    // 40 000 elements on one timeline: every one is built, in order.
    std::string s = "scene\n";
    for (int i = 0; i < 40000; ++i) s += "rect " + std::to_string(i) + " 0 1 1\n";
    TempContent content;
    content.write("many.scene", s);
    Headless h(nullptr, content.path());
    h.load("many");
    ASSERT_NE(h.top()->contentRoot(), nullptr) << lastLine(h);
    const auto& kids = h.top()->contentRoot()->children();
    ASSERT_EQ(kids.size(), 40000u);
    for (size_t i : {size_t(0), size_t(1), size_t(20000), size_t(39999)})
        EXPECT_EQ(static_cast<const Shape&>(*kids[i]).path().boundingRect().x(), static_cast<double>(i));
    EXPECT_EQ(countElements(*h.top()->contentRoot()), 40001u);
}

TEST(ContentSymbols, AFrameAddsItsElementsBetweenTheTimelinesAndUnderCodeAddedOnes) {
    TempContent content;
    content.write("order.scene",
                  "scene\nclip name=c length=3 {\n rect 0 0 1 1 name=a\n rect 0 0 1 1 name=b frames=2-\n"
                  " rect 0 0 1 1 name=c2\n rect 0 0 1 1 name=gone frames=1\n rect 0 0 1 1 name=d frames=3\n}\n");
    Headless h(nullptr, content.path());
    h.load("order");
    auto& clip = static_cast<Clip&>(*h.top()->contentRoot()->child("c"));
    clip.stop();
    auto byCode = std::make_shared<Layer>();
    byCode->setName("code");
    clip.addChildAt(byCode, 1);  // between a and c2
    auto under = std::make_shared<Layer>();
    under->setName("under");
    under->placement = Element::kUnderTimeline;
    clip.addChildAt(under, 0);
    auto names = [&] {
        std::string s;
        for (const auto& k : clip.children()) s += k->name() + " ";
        return s;
    };
    EXPECT_EQ(names(), "under a code c2 gone ");
    clip.gotoAndStop(2);
    EXPECT_EQ(names(), "under a b code c2 ");
    clip.gotoAndStop(3);
    EXPECT_EQ(names(), "under a b code c2 d ");
    clip.gotoAndStop(1);
    EXPECT_EQ(names(), "under a code c2 gone ");
}

// ---- Files that are no content ------------------------------------------------------------

TEST(ContentFiles, OnlyRegularFilesAreOpened) {
    TempContent content;
    content.fifo("pipe.scene");
    content.fifo("library/pipe.lib");
    content.fifo("art/pipe.svg");
    content.fifo("sounds/pipe.wav");
    content.folder("art/folder.svg");
    content.folder("sounds/folder.wav");
    content.write("art/ok.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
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
        Headless h(nullptr, content.path());
        h.load(name);
        EXPECT_FALSE(h.top()->holdsScene()) << c.scene;
        EXPECT_TRUE(anyLine(h.debugLines(), c.message)) << c.scene << ": " << lastLine(h);
    }
    // The reading itself refuses what is no regular file, without waiting for a writer.
    std::string text, why;
    uint64_t size = 0;
    EXPECT_FALSE(readRegularFile(content.abs("art/pipe.svg"), 100, text, size, why));
    EXPECT_EQ(why, "is a FIFO (a named pipe), not a file");
    EXPECT_TRUE(readRegularFile(content.abs("art/ok.svg"), 5, text, size, why)) << why;
    EXPECT_EQ(text, "<svg ");
    EXPECT_GT(size, 5u);
}

TEST(ContentFiles, BrokenOrEscapingArtShowsNothingAndSaysWhere) {
    TempContent content;
    QImage secret(8, 8, QImage::Format_ARGB32);
    secret.fill(Qt::red);
    ASSERT_TRUE(secret.save(QString::fromStdString(content.abs("secret.png"))));
    const std::string svgHead = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                "width='100' height='100' viewBox='0 0 100 100'>";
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
        std::string where = "content/art.scene:" + std::to_string(line++) + ": the picture 'art/" + c.file + "' ";
        if (!*c.problem) {
            EXPECT_EQ(problem, "") << c.file;
            EXPECT_FALSE(anyLine(h.debugLines(), where)) << c.file;
            continue;
        }
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.file << ": " << problem;
        EXPECT_TRUE(anyLine(h.debugLines(), where + c.problem)) << c.file << "; last: " << lastLine(h);
    }
    // Nothing of the outside picture reaches the screen: the scene paints no red.
    QImage img = h.render(200, 113);
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QColor px = img.pixelColor(x, y);
            if (px.red() > 200 && px.green() < 80 && px.blue() < 80) ++red;
        }
    EXPECT_EQ(red, 0);
    QColor inner = img.pixelColor(3, 3);
    EXPECT_TRUE(inner.blue() > 200 && inner.red() < 50) << "the picture that refers only to itself shows";
}

// ---- Sounds ----------------------------------------------------------------------------------

TEST(ContentSounds, AFifoOrABrokenWavIsNeverOpenedForPlaying) {
    TempContent content, voices;
    content.write("s.scene", "scene\nsound said say=\"Hello.\"\nsound bad file=sounds/bad.wav\n");
    content.write("sounds/bad.wav", "RIFF\x04\x00\x00\x00WAVE");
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
    EXPECT_NE(inst->playSound("said"), 0);
    EXPECT_NE(inst->playSound("bad"), 0);
    inst->playSound("bad");
    EXPECT_TRUE(anyLine(h.debugLines(), "the sound 'said' (")) << lastLine(h);
    EXPECT_TRUE(anyLine(h.debugLines(), ") is a FIFO (a named pipe), not a file"));
    EXPECT_TRUE(anyLine(h.debugLines(), "content/s.scene: the sound 'bad' (sounds/bad.wav) is not a WAV file"));
    int lines = 0;
    for (const auto& l : h.debugLines()) lines += l.find("'bad'") != std::string::npos;
    EXPECT_EQ(lines, 1) << "said once per scene";
}

TEST(ContentSounds, WavChunkSizesNeverOverflowTheWalk) {
    auto wav = [](const std::vector<std::pair<std::string, uint32_t>>& chunks, size_t dataBytes) {
        std::string s = "RIFF____WAVE";
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        for (const auto& [id, size] : chunks) {
            s += id;
            u32(size);
            if (id == "fmt ") {
                s += std::string(8, '\0');
                u32(8000);  // bytes per second
                s += std::string(4, '\0');
            } else if (id != "data") {
                s += std::string(std::min<uint32_t>(size, 64), 'x');
            }
        }
        return s + std::string(dataBytes, '\0');
    };
    TempContent content;
    struct Case {
        const char* name;
        std::string bytes;
        double ms;
    } cases[] = {
        {"plain", wav({{"fmt ", 16}, {"data", 4000}}, 4000), 500},
        {"listfirst", wav({{"fmt ", 16}, {"LIST", 64}, {"data", 8000}}, 8000), 1000},
        {"streamed", wav({{"fmt ", 16}, {"data", 0xFFFFFFFFu}}, 2000), 250},
        {"hugechunk", wav({{"fmt ", 16}, {"junk", 0xFFFFFFF0u}, {"data", 8000}}, 100), 0},
        {"oddhuge", wav({{"fmt ", 16}, {"junk", 0x7FFFFFFFu}}, 100), 0},
        {"nofmt", wav({{"data", 8000}}, 100), 0},
        {"short", "RIFF", 0},
    };
    for (const auto& c : cases) {
        content.write(std::string(c.name) + ".wav", c.bytes);
        EXPECT_NEAR(wavDurationMs(content.abs(std::string(c.name) + ".wav")), c.ms, 1e-6) << c.name;
    }
}

// ---- Numbers ---------------------------------------------------------------------------------

TEST(ContentNumbers, ReadAndConvertWithoutUndefinedValues) {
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
        if (r.used) {
            EXPECT_EQ(v, r.value) << r.text;
        }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(toInt(2.9), 2);
    EXPECT_EQ(toInt(-2.9), -2);
    EXPECT_EQ(toInt(nan), 0);
    EXPECT_EQ(toInt(nan, 5, 9), 5);
    EXPECT_EQ(toInt(1e300), INT_MAX);
    EXPECT_EQ(toInt(-inf), INT_MIN);
    EXPECT_EQ(toInt(1e300, 1, 4096), 4096);
    EXPECT_EQ(textToInt("1e300"), INT_MAX);
    EXPECT_EQ(textToInt("0xFFFFFFFFFFFFFFFFFF"), INT_MAX);
    EXPECT_EQ(textToNumber(" 2.5"), 2.5);
}

TEST(ContentNumbers, OutOfRangeNumbersAreContentErrors) {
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
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(lib.parseScene(c.text, "t.scene", "t", err), nullptr) << c.text;
        EXPECT_NE(err.find(c.error), std::string::npos) << c.text << "\ngot: " << err;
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
                  "rect 0 0 10 10 glow=#FF0000 glowblur=1000000 glowstrength=1000000 glowalpha=1000000\n"
                  "rect 0 0 10 10 scale=1000000 tint=\"1000000 1 1 1 -1000000 0 0 0\"\n"
                  "layer name=big scale=1000000 {\n layer scale=1000000 {\n  rect 0 0 1 1 glow=#00FF00\n }\n}\n");
    Headless h(nullptr, content.path());
    h.load("x");
    ASSERT_TRUE(h.top()->holdsScene()) << lastLine(h);
    QImage img = h.render(1920, 1080);
    EXPECT_FALSE(img.isNull());
}

namespace {

constexpr char kCommaLocale[] = "de_DE.UTF-8";

// Makes the German locale work for this process: the system's, or one made with localedef into
// `dir` (LOCPATH then names it). Empty when it works, else why not.
std::string useCommaLocale(const QTemporaryDir& dir) {
    if (std::setlocale(LC_ALL, kCommaLocale)) return {};
    QProcess p;
    p.start("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.filePath(kCommaLocale)});
    if (p.waitForFinished(60000) && p.exitCode() == 0) {
        qputenv("LOCPATH", dir.path().toUtf8());
        if (std::setlocale(LC_ALL, kCommaLocale)) return {};
    }
    qunsetenv("LOCPATH");
    return "this machine can make no decimal-comma locale (localedef -i de_DE failed: " +
           p.readAllStandardError().toStdString() + ")";
}

}  // namespace

TEST(ContentNumbers, EveryNumberReadsTheSameUnderADecimalCommaLocale) {
    std::string old = std::setlocale(LC_ALL, nullptr);
    QTemporaryDir locales;
    if (std::string why = useCommaLocale(locales); !why.empty()) GTEST_SKIP() << why;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 0.5);
    EXPECT_STREQ(buf, "0,5") << "the locale reads numbers with a comma";

    SceneLibrary lib(testing_support::fixtureDir());
    std::string err;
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
        rel.chop(6);
        std::string e;
        EXPECT_NE(content.scene(rel.toStdString(), e), nullptr) << e;
        ++scenes;
    }
    EXPECT_GT(scenes, 100);
    std::setlocale(LC_ALL, old.c_str());
    qunsetenv("LOCPATH");
}

// The render tool takes its waits and points with a decimal point under every locale: a click on
// the cover's button at a fractional point opens the lesson menu under a German locale too.
TEST(ContentNumbers, TheRenderToolReadsItsArgumentsTheSameUnderADecimalCommaLocale) {
    std::string old = std::setlocale(LC_ALL, nullptr);
    QTemporaryDir locales, out;
    std::string why = useCommaLocale(locales);
    std::setlocale(LC_ALL, old.c_str());
    if (!why.empty()) GTEST_SKIP() << why;
    auto render = [&](const char* locale, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", locale);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        QString png = out.filePath(QString("%1.png").arg(qHash(QString(locale) + args.join(" "))));
        p.start(COURSEWARE_RENDER, QStringList{"start", png} + args);
        EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
        QFile f(png);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QByteArray cover = render("C", {"3000.5", "+5500"});
    QByteArray menu = render("C", {"3000.5", "640.5,520.5", "+5500.5"});
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_NE(menu, cover) << "the click opens the lesson menu";
    EXPECT_EQ(render(kCommaLocale, {"3000.5", "640.5,520.5", "+5500.5"}), menu);
    // Arguments that are not numbers, or out of range, are refused rather than taken as 0.
    for (const QStringList& bad : {QStringList{"3000,5"}, QStringList{"1e300"}, QStringList{"100", "640;520"},
                                   QStringList{"100", "1e300,5"}, QStringList{"100", "+nan"}}) {
        QProcess p;
        p.start(COURSEWARE_RENDER, QStringList{"start", out.filePath("bad.png")} + bad);
        ASSERT_TRUE(p.waitForFinished(60000));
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
             "content/a.scene: the sound 's' (sounds/noise.wav) is not a WAV file that can be played\n",
             "content/b.scene:3: the picture 'art/out.svg' refers to '/etc/x.png'",  // in a symbol never placed
             "content/c.scene:2:7: the picture 'art/dir.svg' is a folder, not a file\n",
             "problem(s) in 3 scenes",
         })
        EXPECT_NE(out.find(line), std::string::npos) << "no line '" << line << "' in:\n" << out;
    EXPECT_EQ(out.find("good.svg"), std::string::npos) << out;
}
