/*
 * Tries the start scene in the holder and, when that leaves no settled scene, turns the debug
 * lines of the attempt into the text of a substitute scene, adds it to the stage's library and
 * loads it into the same holder. The substitute names its screen class by kKind, so
 * registerStartFault must have run on the stage's registry before loadStart needs it.
 */
#include "stage/startfault.h"

#include <QFileInfo>
#include <QString>

namespace stage {

namespace {

constexpr const char* kKind = "startfault";
constexpr const char* kPath = "(start fault)";  // no content path has parentheses or spaces

// The exit button quits, as the shell's own does.
class StartFaultScreen : public Screen {
public:
    using Screen::Screen;
    // The name looked up here has to match the `place` line in loadStart's scene text.
    void setup() override {
        Element* exit = instance().root().child("_exit");
        if (!exit) return;
        exit_ = exit->on(PointerType::Click, [this](PointerEvent&) {
            Stage& s = instance().stage();
            if (s.windowRequest) s.windowRequest(2);
        });
    }

private:
    Connection exit_;
};

// A text as a quoted string of a scene file: valid UTF-8, no control characters but new lines,
// and at most `max` characters.
std::string quoted(const std::string& text, int max) {
    QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Cut before escaping, so the limit counts characters shown: with max 1500, a text of 1501
    // keeps 1499 and gains the ellipsis.
    if (t.size() > max) t = t.left(max - 1) + QChar(0x2026);
    std::string out = "\"";
    for (QChar c : t) {
        // A new line is a control character too, so it must be tested before the category or it
        // would become a space.
        if (c == '\n') out += "\\n";
        else if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c.category() == QChar::Other_Control) out += ' ';
        else out += QString(c).toStdString();
    }
    return out + "\"";
}

std::string message(const std::string& reason, const DataFolders& data) {
    bool anyFolder = false;
    // One existing folder is enough to blame the scene rather than the folder.
    for (const auto& t : data.tried) anyFolder = anyFolder || QFileInfo(QString::fromStdString(t)).isDir();
    std::string m = anyFolder ? "Its start scene (start.scene in " + data.content + ") does not load:\n" + reason
                              : "Its content folder is missing.";
    m += "\n\nIt looked for the content folder in:";
    for (const auto& t : data.tried) m += "\n    " + t;
    m += "\n\nInstall the program again, or build it again in its folder with ./run.sh.";
    return m;
}

}  // namespace

void registerStartFault(Registry& r) { r.addScreen(kKind, screenFactory<StartFaultScreen>()); }

bool loadStart(Holder& holder, Stage& stage, const DataFolders& data) {
    // Marks where the log stands, so that only lines added by this load are quoted: from 3 to 5
    // entries, those at 3 and 4.
    size_t before = stage.debugLog.size();
    holder.load("start");
    stage.process();
    // A load still pending after process() counts as failed.
    if (holder.holdsScene() && !holder.loading()) return true;
    std::string reason;
    for (size_t i = before; i < stage.debugLog.size(); ++i) reason += (reason.empty() ? "" : "\n") + stage.debugLog[i];
    if (reason.empty()) reason = "the scene 'start' cannot load";
    std::string text = std::string("scene width=1280 height=720 fps=24 class=") + kKind + " bg=#FFF8EC\n" +
                       "symbol exitbtn hover=true cursor=hand {\n"
                       "  rect -18 -18 36 36 r=8 fill=#E84A4A stroke=#A73535 width=2\n"
                       "  line \"-7,-7 7,7\" stroke=#FFFFFF width=4\n"
                       "  line \"7,-7 -7,7\" stroke=#FFFFFF width=4\n"
                       "}\n"
                       "text title 80 90 1120 60 text=\"Maple Math cannot start\" size=40 bold=true "
                       "color=#E8743B align=left\n"
                       "text why 80 170 1120 500 text=" + quoted(message(reason, data), 1500) +
                       " size=22 color=#2B2B2B align=left valign=top\n"
                       "place exitbtn name=_exit x=1110 y=20\n";
    std::string err;
    // When even this text is refused, only the debug output tells of it.
    if (!stage.library().addScene(kPath, text, err)) {
        stage.debug("the fault screen cannot be shown: " + err);
        return false;
    }
    holder.load(kPath);
    stage.process();
    return false;
}

}  // namespace stage
