// The program as a school installs it: its data found relative to itself in any tree, the content
// check's two modes, the render tool's exit, and a story that keeps step with whatever voice was
// spoken (a slower or faster speech engine release).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <set>
#include <cmath>
#include <cstring>

#include "screens/presentation/storytiming.h"
#include "stage/files.h"
#include "stage/startfault.h"
#include "stage/window.h"
#include "tests/support.h"
#include "tools/contentrules.h"

namespace st = courseware::storytiming;

namespace {

// Parent folders are made first, so callers can name a path in a tree that does not exist yet; an
// existing file is emptied before the write. A failed open ends only this helper: the failure is
// recorded, but the calling test runs on. The file is closed on return, so a program started next
// reads all of it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A silent WAV file of `seconds`, at 1000 bytes a second.
void writeWav(const std::string& file, double seconds) {
    // Appends the low `n` bytes of `v`, lowest byte first, as WAV wants its numbers: 1000 (0x3E8)
    // in 4 bytes becomes E8 03 00 00.
    auto le = [](QByteArray& b, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // One byte is one sample and 1000 samples make a second, so the byte count is the length in
    // milliseconds: 2.5 seconds give 2500 bytes.
    uint32_t data = static_cast<uint32_t>(std::lround(seconds * 1000));
    QByteArray b("RIFF");
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
    // data chunk's header, then the samples.
    le(b, 36 + data, 4);
    b.append("WAVEfmt ");
    // In order: a format chunk of 16 bytes, plain PCM, one channel, 1000 samples a second, 1000
    // bytes a second, 1 byte a sample frame, 8 bits a sample.
    le(b, 16, 4), le(b, 1, 2), le(b, 1, 2), le(b, 1000, 4), le(b, 1000, 4), le(b, 1, 2), le(b, 8, 2);
    b.append("data");
    le(b, data, 4);
    // Samples of 8 bits are unsigned in WAV, so silence is the middle value 0x80, not zero.
    b.append(QByteArray(static_cast<int>(data), '\x80'));
    writeFile(QString::fromStdString(file), b);
}

// Gives the program's exit code, or -1 if it did not start, did not end within two minutes or
// crashed, so a crash is never taken for an exit of 1. `err` is written only once the program has
// ended; on a timeout it keeps what it held before. The offscreen platform lets the tools run
// without a display.
int run(const QString& program, const QStringList& args, std::string* err = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000)) return -1;
    if (err) *err = p.readAllStandardError().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

// ---- Where the data is -------------------------------------------------------------------------

TEST(DataFolders, FoundRelativeToTheProgramInEveryTree) {
    QTemporaryDir tmp;
    QString t = tmp.path();
    QDir().mkpath(t + "/src/content");
    writeFile(t + "/src/content/start.scene", "scene\n");
    struct Case {
        const char* what;
        std::vector<const char*> starts;  // start scenes to make (a folder "dir:..." instead)
        const char* link;                 // a link to the source's content, as the build makes it
        const char* program;              // the program's folder
        const char* content;              // the content folder chosen
        bool found;
        int tried;
    } cases[] = {
        {"the build tree's programs", {}, "b/share/courseware/content", "b", "src/content", true, 2},
        {"the build tree's tests", {}, "b/share/courseware/content", "b/tests", "src/content", true, 2},
        {"an installed tree", {"p/share/courseware/content/start.scene"}, nullptr, "p/bin",
         "p/share/courseware/content", true, 2},
        {"the program's own share folder first",
         {"q/bin/share/courseware/content/start.scene", "q/share/courseware/content/start.scene"}, nullptr, "q/bin",
         "q/bin/share/courseware/content", true, 2},
        {"no content anywhere", {}, nullptr, "m/bin", "m/bin/share/courseware/content", false, 2},
        {"a content folder without a start scene", {"dir:n/share/courseware/content/start.scene"}, nullptr, "n/bin",
         "n/share/courseware/content", false, 2},
    };
    // The cases share one temporary tree and build on each other: the second uses the link made by
    // the first. The two cases that find nothing still name a folder: the content folder that
    // exists (n/share/...), or, with none at all, the one beside the program (m/bin/share/...).
    for (const auto& c : cases) {
        for (const char* s : c.starts) {
            std::string f = s;
            // True if the name begins with "dir:". Making start.scene a folder shows that a name
            // that merely exists does not count as a start scene.
            if (f.rfind("dir:", 0) == 0) {
                QDir().mkpath(t + "/" + QString::fromStdString(f.substr(4)));
            } else {
                writeFile(t + "/" + s, "scene\n");
            }
        }
        if (c.link) {
            QString link = t + "/" + c.link;
            QDir().mkpath(QFileInfo(link).path());
            if (!QFileInfo(link).isSymLink()) {
                // The link's text is relative: from b/share/courseware it reads
                // ../../../src/content. The move at the end of this test depends on that.
                ASSERT_TRUE(QFile::link(QFileInfo(link).dir().relativeFilePath(t + "/src/content"), link));
            }
        }
        QDir().mkpath(t + "/" + c.program);
        stage::DataFolders d = stage::findDataFolders((t + "/" + c.program).toStdString());
        // The canonical path has its links resolved, so the build tree's link is expected to come
        // out as src/content. For a path that does not exist Qt gives an empty string, and the
        // cleaned path is compared instead.
        QString want = QFileInfo(t + "/" + c.content).canonicalFilePath();
        if (want.isEmpty()) want = QDir::cleanPath(t + "/" + c.content);
        EXPECT_EQ(d.content, want.toStdString()) << c.what;
        EXPECT_EQ(d.found, c.found) << c.what;
        // Two places are listed even when the first one holds the content, as in the case with
        // both q/bin/share and q/share.
        EXPECT_EQ(static_cast<int>(d.tried.size()), c.tried) << c.what;
        EXPECT_EQ(QFileInfo(QString::fromStdString(d.voice)).fileName(), "voice") << c.what;
    }
    // A moved tree keeps its relative link: the copy finds its own content, not the old one.
    ASSERT_TRUE(QDir().rename(t + "/src", t + "/moved/src") || (QDir().mkpath(t + "/moved") &&
                                                                 QDir().rename(t + "/src", t + "/moved/src")));
    // Both halves now lie under moved/, so ../../../src/content from moved/b/share/courseware
    // leads to moved/src/content. An absolute link would still point to the old place, where
    // nothing is left.
    ASSERT_TRUE(QDir().rename(t + "/b", t + "/moved/b"));
    stage::DataFolders moved = stage::findDataFolders((t + "/moved/b").toStdString());
    EXPECT_TRUE(moved.found);
    EXPECT_EQ(moved.content, QFileInfo(t + "/moved/src/content").canonicalFilePath().toStdString());
}

// Other tests here load real scenes through defaultContentDir(). If the wrong folder were chosen,
// they would fail for reasons hard to trace; this one names the folder.
TEST(DataFolders, TheTestsRunOnTheBuildTreesOwnData) {
    const stage::DataFolders& d = stage::programData();
    EXPECT_TRUE(d.found) << d.content;
    EXPECT_TRUE(QFileInfo(QString::fromStdString(d.content + "/menu.scene")).isFile()) << d.content;
    EXPECT_EQ(stage::defaultContentDir(), d.content);
}

// ---- The content check and the render tool --------------------------------------------------

TEST(ContentCheck, TheTimingRulesWarnInTheRunBuildAndFailInTheTestBuild) {
    // The real content, and one page whose instruction runs far too long.
    QTemporaryDir content;
    // The check runs on a copy, so the page can be spoiled without touching the real content.
    // Relative paths are kept, as the messages name files by their place under the content folder.
    QString real = QString::fromStdString(stage::defaultContentDir());
    QDirIterator it(real, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString from = it.next();
        QFile src(from);
        ASSERT_TRUE(src.open(QIODevice::ReadOnly)) << from.toStdString();
        writeFile(content.path() + "/" + QDir(real).relativeFilePath(from), src.readAll());
    }
    QString page = content.path() + "/menu/lession1/ketang1.scene";
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    const QByteArray say = "sound title_sond say=\"Let's look for shapes in Maple Street.\"";
    // Without this, a reworded page would make the replacement below do nothing, and the check
    // would be given a page with no fault in it.
    ASSERT_TRUE(text.contains(say));
    writeFile(page, text.replace(say, "sound title_sond say=\"Let's look for shapes in Maple Street, the round ones, the "
                                      "square ones, the ones with three corners and the long ones, and then count "
                                      "them all, one by one, and tell a friend which shape you found most.\""));
    std::string err;
    EXPECT_EQ(run(COURSEWARE_CONTENTCHECK, {content.path()}, &err), 1) << err;
    EXPECT_NE(err.find("ketang1.scene:7: the narration 'title_sond' runs"), std::string::npos) << err;
    EXPECT_EQ(err.find("warning:"), std::string::npos) << err;

    // The same page and the same finding: with the switch it is marked as a warning and counted,
    // and the exit becomes 0.
    EXPECT_EQ(run(COURSEWARE_CONTENTCHECK, {"--timing-warnings", content.path()}, &err), 0) << err;
    EXPECT_NE(err.find("warning: content/menu/lession1/ketang1.scene:7: the narration 'title_sond' runs"), std::string::npos) << err;
    EXPECT_NE(err.find("1 timing warning(s)"), std::string::npos) << err;

    // Any other problem still fails the run build.
    writeFile(content.path() + "/broken.scene", "scene\nimage art/none.svg 0 0 9 9\n");
    // The long narration is still in the copy, but the run before this one passed with it, so the
    // exit of 1 comes from broken.scene.
    EXPECT_EQ(run(COURSEWARE_CONTENTCHECK, {"--timing-warnings", content.path()}, &err), 1) << err;
    EXPECT_NE(err.find("broken.scene"), std::string::npos) << err;
}

// The exit code and the picture must agree: a scene that fails to load may not leave a file
// behind. Scenes are named from the content folder without their suffix, so
// "menu/lession7/tiandi1" loads while the same name with ".scene" does not, and a path leading out
// with ".." is refused.
TEST(RenderTool, ASceneThatCannotLoadWritesNoPictureAndFails) {
    QTemporaryDir out;
    struct Case {
        const char* path;
        int exit;
    } cases[] = {{"start", 0}, {"menu/lession7/tiandi1", 0}, {"menu/lession7/tiandi1.scene", 1}, {"no/such", 1},
                 {"../start", 1}};
    for (const auto& c : cases) {
        // Each case gets a picture name of its own; with a shared one, the file from an earlier
        // success would make a later failure seem to have written a picture.
        QString png = out.filePath(QString::number(qHash(QString(c.path))) + ".png");
        std::string err;
        EXPECT_EQ(run(COURSEWARE_RENDER, {c.path, png, "100"}, &err), c.exit) << c.path << "\n" << err;
        EXPECT_EQ(QFileInfo::exists(png), c.exit == 0) << c.path;
        if (c.exit) {
            EXPECT_NE(err.find("cannot load"), std::string::npos) << err;
        }
    }
}

// ---- A story keeps step with its voice ---------------------------------------------------------

namespace {

// A story's pictures as written: when each starts (seconds) and when the last ends.
struct Written {
    std::vector<double> starts;
    double end = 0;
};
// Frames count from 1, so a picture from frame 21 at 10 frames a second starts at 2.0 seconds. Its
// last frame is still shown in full, so one that ends with frame 50 ends at 5.0. A last picture
// without an end (INT_MAX) lasts as long as the story. The story must have at least one picture.
Written written(const stage::SceneDef& def) {
    Written w;
    st::Pictures p = st::pictures(def);
    // Held as a double so that the divisions below keep their fractions of a second.
    double fps = def.fps;
    for (size_t i : p.order) w.starts.push_back((p.story->children[i].from - 1) / fps);
    const stage::ElementDef& last = p.story->children[p.order.back()];
    w.end = (last.to == INT_MAX ? p.story->frames : last.to) / fps;
    return w;
}

// The picture of the story clip shown now (its number from 0 in first-frame order), or -1.
int shownPicture(stage::Headless& h, const st::Pictures& p) {
    stage::Element* story = h.find("title_btn.story");
    if (!story) return -1;
    // A shown child is matched to its definition by its placement, the index that `order` holds.
    // If two pictures are visible at once, the later one counts.
    int shown = -1;
    for (const auto& c : story->children())
        for (size_t k = 0; k < p.order.size(); ++k)
            if (c->placement == static_cast<int>(p.order[k]) && c->visible()) shown = std::max(shown, static_cast<int>(k));
    return shown;
}

}  // namespace

TEST(StoryTiming, EveryStorysPicturesStartWithTheirLinesInASlowerOrFasterVoice) {
    int stories = 0;
    for (double pace : {1.3, 0.8}) {
        // A new voice folder for each pace, so no recording or line lengths of the slower round
        // are left for the faster one.
        QTemporaryDir voices;
        stage::Headless h(courseware::registerKinds, stage::defaultContentDir(), voices.path().toStdString());
        for (const auto& path : contentrules::scenePaths(stage::defaultContentDir())) {
            std::string err;
            auto def = h.library->scene(path, err);
            ASSERT_NE(def, nullptr) << err;
            const stage::SoundDef* words = st::words(*def);
            if (!words) continue;
            ++stories;
            // The voice speaks each line `pace` times as long as the scene's pictures allow it.
            Written w = written(*def);
            // A line lasts from its picture's start to the next one's, the last to the story's
            // end, times the pace. Starts of 0, 2 and 5 with an end at 9 give, at 1.3, lines of
            // 2.6, 3.9 and 5.2 seconds. The third line then begins at 6.5, which is 1.3 times 5;
            // this holds because the first picture starts at 0.
            std::vector<double> lines;
            for (size_t k = 0; k < w.starts.size(); ++k)
                lines.push_back(pace * ((k + 1 < w.starts.size() ? w.starts[k + 1] : w.end) - w.starts[k]));
            double total = 0;
            for (double l : lines) total += l;
            writeWav(words->file, total);
            // The lengths add up to the length of the silent recording, and both files are in
            // place before the scene is loaded and its story started.
            ASSERT_TRUE(st::writeSpokenLines(st::linesFile(*words), lines));

            h.clearDebug();
            h.load(path);
            st::Pictures p = st::pictures(*def);
            h.click(h.centre("title_btn.icon"));
            double t = 0;
            // `t` is the time since the click, in seconds, and the clock is moved by the
            // difference. It cannot go back, so the moments asked for must rise; with 0.2 seconds
            // on either side of each start, a line has to last at least 0.4.
            auto at = [&](double when) {
                h.advance((when - t) * 1000);
                t = when;
                return shownPicture(h, p);
            };
            for (size_t k = 0; k < lines.size(); ++k) {
                double start = pace * w.starts[k];
                // The first picture has none before it, so only the moment after its start is
                // looked at.
                if (k > 0) {
                    EXPECT_EQ(at(start - 0.2), static_cast<int>(k) - 1) << path << " pace " << pace << " line " << k;
                }
                EXPECT_EQ(at(start + 0.2), static_cast<int>(k)) << path << " pace " << pace << " line " << k;
            }
            // Just before the voice ends the last picture must still be there. With the scene's
            // own timing and a voice at 1.3, a story of 9 seconds would be over long before the
            // 11.6 looked at here.
            EXPECT_EQ(at(total - 0.1), static_cast<int>(lines.size()) - 1) << path << ": the last picture lasts";
            // A debug line naming the scene's file would be a complaint about it. The lines were
            // cleared before the load, so those of earlier scenes do not count.
            for (const auto& l : h.debugLines()) EXPECT_EQ(l.find(def->sourceFile), std::string::npos) << l;
        }
    }
    // Both paces are counted, so this stands for 24 scenes with a spoken story. It keeps the test
    // from passing with scenes silently skipped; a story added to or taken from the content
    // changes it by two.
    EXPECT_EQ(stories, 48);
}

TEST(StoryTiming, WithoutFittingLineLengthsAStoryKeepsItsOwnTiming) {
    QTemporaryDir voices;
    stage::Headless h(courseware::registerKinds, stage::defaultContentDir(), voices.path().toStdString());
    // The expected message "for 7 line(s)" below is tied to this scene's story.
    const std::string path = "menu/lession1/mofa";
    std::string err;
    auto def = h.library->scene(path, err);
    ASSERT_NE(def, nullptr) << err;
    const stage::SoundDef* words = st::words(*def);
    ASSERT_NE(words, nullptr);
    Written w = written(*def);
    st::Pictures p = st::pictures(*def);
    struct Case {
        const char* what;
        QByteArray lines;  // the line lengths file; empty: none
        const char* message;
    } cases[] = {
        {"no line lengths", "", "cannot be read"},
        {"one length too few", "1000\n2000\n", "holds 2 length(s) for 7 line(s)"},
        {"not a length", "1000\nlong\n", "'long' is not a length in milliseconds"},
    };
    // Twice the story's length, so the two timings can be told apart: stretched to this voice,
    // picture 2 would come at twice its written start, after the moment looked at below.
    writeWav(words->file, w.end * 2);
    for (const auto& c : cases) {
        // The file of the case before must go, or the case without line lengths would read it.
        QFile::remove(QString::fromStdString(st::linesFile(*words)));
        if (!c.lines.isEmpty()) writeFile(QString::fromStdString(st::linesFile(*words)), c.lines);
        h.clearDebug();
        h.load(path);
        h.click(h.centre("title_btn.icon"));
        h.advance((w.starts[1] + 0.2) * 1000);
        EXPECT_EQ(shownPicture(h, p), 1) << c.what << ": picture 2 comes when the scene says";
        bool said = false;
        // The fallback must not be silent: some debug line has to say why the lengths were not
        // used.
        for (const auto& l : h.debugLines()) said = said || l.find(c.message) != std::string::npos;
        EXPECT_TRUE(said) << c.what;
    }
}

// ---- Without its start scene ---------------------------------------------------------------------

TEST(StartFault, WithoutAStartSceneAPlainScreenSaysWhatIsMissingAndItsExitButtonQuits) {
    QTemporaryDir tmp;
    QString t = tmp.path();
    QDir().mkpath(t + "/unreadable/share/courseware/content/start.scene");  // a folder in its place
    QDir().mkpath(t + "/broken/share/courseware/content");
    writeFile(t + "/broken/share/courseware/content/start.scene", "scene class=shell\nrect 0 0 9\n");
    struct Case {
        const char* what;
        const char* program;
        std::vector<std::string> says;
    } cases[] = {
        {"no content folder", "none/bin", {"Its content folder is missing.", "/none/bin/share/courseware/content",
                                           "/none/share/courseware/content"}},
        {"a folder where the start scene should be", "unreadable/bin",
         {"start.scene in " + (t + "/unreadable/share/courseware/content").toStdString() + ") does not load",
          "is a folder, not a file"}},
        {"a start scene that does not parse", "broken/bin", {"content/start.scene:2", "/broken/bin/share/courseware"}},
    };
    for (const auto& c : cases) {
        QDir().mkpath(t + "/" + c.program);
        stage::DataFolders data = stage::findDataFolders((t + "/" + c.program).toStdString());
        // No kinds are handed over here; the courseware's and the fault screen's are both
        // registered by hand, before loadStart() needs them.
        stage::Headless h(nullptr, data.content, data.voice);
        courseware::registerKinds(h.registry);
        stage::registerStartFault(h.registry);
        auto holder = std::make_shared<stage::Holder>(*h.stage);
        h.stage->root().addChild(holder);
        // False does not mean an empty window: the holder then shows the fault screen, whose "why"
        // field is read below.
        EXPECT_FALSE(stage::loadStart(*holder, *h.stage, data)) << c.what;
        h.advance(100);
        auto* why = dynamic_cast<stage::TextField*>(h.find("why"));
        ASSERT_NE(why, nullptr) << c.what;
        for (const auto& s : c.says) EXPECT_NE(why->value().find(s), std::string::npos) << c.what << ": " << why->value();
        // Words are drawn, not one colour over the whole window, and the red exit button.
        QImage img = h.render(1280, 720);
        // Every second pixel where the words lie, 310 by 30 samples. A plain area would give one
        // colour; letters with smoothed edges give several.
        std::set<QRgb> colours;
        for (int y = 90; y < 150; y += 2)
            for (int x = 80; x < 700; x += 2) colours.insert(img.pixel(x, y));
        EXPECT_GT(colours.size(), 2u) << c.what;
        QColor exit = img.pixelColor(1096, 20);
        EXPECT_TRUE(exit.red() > 200 && exit.green() < 100) << c.what;
        // The exit button lies where the shell's window buttons are, and quits.
        h.stage->windowState = 1;
        // The state was set to 1 just before, so the 2 expected next can come only from this
        // click.
        h.click(QPointF(1110, 20));
        EXPECT_EQ(h.stage->windowState, 2) << c.what;
        holder->unload();
        holder->removeFromParent();
    }
    // With its content the program starts as ever.
    stage::Headless h(courseware::registerKinds);
    // Registered here as well, so that the missing "why" below means the fault screen was not
    // used, not that it was unknown.
    stage::registerStartFault(h.registry);
    auto holder = std::make_shared<stage::Holder>(*h.stage);
    h.stage->root().addChild(holder);
    EXPECT_TRUE(stage::loadStart(*holder, *h.stage, stage::programData()));
    EXPECT_EQ(h.find("why"), nullptr);
    holder->unload();
}

// ---- Sound that comes back -----------------------------------------------------------------------

// The machine as the sound device sees it: a server that starts later, outputs that come and go.
TEST(SoundDevice, IsLookedForAgainUntilFoundAndQtIsNotAskedBeforeAServerAnswers) {
    bool server = false, output = false;
    int asked = 0;
    // The second function counts each question before it answers; the comma passes on `output` as
    // the result.
    stage::SoundDevice d([&] { return server; }, [&] { return ++asked, output; });
    struct Step {
        const char* what;
        bool server, output, changed;  // the machine, and whether Qt reports a change first
        bool available;
        int asked;  // the times Qt was asked for an output so far
    } steps[] = {
        {"started before the sound server", false, false, false, false, 0},
        {"a sound later, still no server", false, false, false, false, 0},
        {"the server starts, its sink not yet", true, false, false, false, 1},
        {"the next sound asks again", true, false, false, false, 2},
        {"the sink is there at the next sound", true, true, false, true, 3},
        {"and stays found", true, true, false, true, 3},
        {"Qt reports the output gone", true, false, true, false, 5},
        {"Qt reports an output again", true, true, true, true, 6},
    };
    // The steps run in order on one device, and `asked` adds up. While no server answers, Qt is
    // not asked at all; after that each sound asks once until an output is found, and then no
    // more, so the count rests at 3. Losing the output costs two questions, the report and the
    // next sound together; its return costs one.
    for (const auto& s : steps) {
        // The machine changes before the report, so the device meets the new state when it looks.
        server = s.server, output = s.output;
        if (s.changed) d.outputsChanged();
        EXPECT_EQ(d.available(), s.available) << s.what;
        EXPECT_EQ(asked, s.asked) << s.what;
        // Connected from the first question to Qt onward, and still so when the output has gone.
        EXPECT_EQ(d.connected(), s.asked > 0) << s.what;
    }
}

TEST(SoundDevice, AServerAnswersOnItsSocketOnly) {
    QTemporaryDir runtime;
    // The environment belongs to the whole test process; left changed, later tests would look in a
    // temporary folder that has been deleted.
    const QByteArray runtimeWas = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qunsetenv("PULSE_SERVER");
    qunsetenv("PULSE_RUNTIME_PATH");
    // The machine may have a server of its own that answers whatever this test does, so the
    // negative checks compare with this value and not with false.
    bool system = stage::soundServerAnswers();  // a server for the whole machine, if there is one
    QDir().mkpath(runtime.path() + "/pulse");
    writeFile(runtime.path() + "/pulse/native", "");  // a file, not a socket
    EXPECT_EQ(stage::soundServerAnswers(), system);
    // The name must be free, as bind() fails on a path that exists.
    QFile::remove(runtime.path() + "/pulse/native");
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = (runtime.path() + "/pulse/native").toStdString();
    // The path in a socket address has a fixed size. "Less than" leaves room for the closing zero,
    // which the copy below includes.
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(stage::soundServerAnswers(), system) << "a socket nobody listens on";
    // From here the system accepts connections into the queue by itself, so no accept() is needed
    // for the server to count as answering.
    ASSERT_EQ(::listen(fd, 4), 0);
    EXPECT_TRUE(stage::soundServerAnswers());
    ::close(fd);
    // The socket is closed by now; naming a server is enough for a yes, without a test of whether
    // it is there.
    qputenv("PULSE_SERVER", "tcp:localhost");
    EXPECT_TRUE(stage::soundServerAnswers()) << "a server named is left to Qt's client";
    qunsetenv("PULSE_SERVER");
    if (runtimeWas.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
    else qputenv("XDG_RUNTIME_DIR", runtimeWas);
}

// ---- The normal window ---------------------------------------------------------------------------

TEST(NormalWindow, LiesOnTheScreenAtTheSizeItHadOrADefaultCentred) {
    // The default is 16:9 within two thirds of the free area, rounded down. Under the panel, 1048
    // high gives 698, and 698 * 16 / 9 gives 1240 wide; centred, that is x = 340 and y = 32 + 175
    // = 207. On the second screen the width decides: 853 by 479. The small screen would give less
    // than 640 by 360, so that minimum holds.
    const QRect hd(0, 0, 1920, 1080), panel(0, 32, 1920, 1048), small(0, 0, 800, 480), right(1920, 0, 1280, 1024);
    struct Case {
        const char* what;
        QRect available, was, expected;
    } cases[] = {
        {"the first time: two thirds of the screen, centred", hd, QRect(), QRect(320, 180, 1280, 720)},
        {"below a panel: the height decides", panel, QRect(), QRect(340, 207, 1240, 698)},
        {"a small screen: not below the window's own minimum", small, QRect(), QRect(80, 60, 640, 360)},
        {"on a second screen", right, QRect(), QRect(2133, 272, 853, 479)},
        {"where it was", hd, QRect(100, 200, 900, 500), QRect(100, 200, 900, 500)},
        {"its title bar off the top: moved down", hd, QRect(100, 0, 900, 500), QRect(100, 40, 900, 500)},
        {"off the right and the bottom: moved back", hd, QRect(1500, 900, 900, 500), QRect(1020, 580, 900, 500)},
        {"full size was never a normal window", hd, QRect(0, 0, 1920, 1080), QRect(320, 180, 1280, 720)},
    };
    for (const auto& c : cases) {
        // An invalid `was` means no earlier window. A remembered one keeps its size and is only
        // moved: 900 by 500 at (1500, 900) goes back to 1920 - 900 = 1020 and 1080 - 500 = 580.
        QRect g = stage::normalGeometry(c.available, c.was);
        EXPECT_EQ(g, c.expected) << c.what;
        EXPECT_TRUE(c.available.contains(g)) << c.what;
        // A remembered window keeps 40 pixels free above it for its title bar. One that filled the
        // whole area is treated as not remembered, so like the default it is only checked not to
        // touch the top.
        EXPECT_GE(g.top() - c.available.top(), c.was.isValid() && c.was != c.available ? 40 : 1) << c.what;
    }
}
