#include "screens/common/frame.h"

namespace courseware {

CommonFrame::CommonFrame(BaseScreen& s) : screen_(s), cfg_(configure(s)) {}

stage::DataSchema CommonFrame::schema() {
    using V = stage::ValueSpec;
    stage::DataSchema d;
    d.line("frame")
        .prop("slot", V::choice({"mofa", "ketang", "tiandi", "lian1"}), true)
        .prop("page", V::integer(1, 5))
        .prop("pages", V::integer(1, 5))
        .prop("toggle", V::choice({"plain", "traced", "stopfirst", "stopall"}))
        .prop("buttons", V::list(5))
        .prop("entry", V::yesno())
        .prop("narration", V::word())
        .prop("wireframe", V::integer(1, 1000));
    return d;
}

FrameConfig CommonFrame::configure(const BaseScreen& s) {
    FrameConfig c;
    const stage::Node& n = s.data("frame");
    std::string slot = s.dataText(n, "slot", "tiandi");
    c.page = s.dataInt(n, "page", 1);
    c.pages = s.dataInt(n, "pages", c.page);
    if (slot == "mofa") {
        c.slot = FrameConfig::Slot::Story;
        c.narration = "s_qj1";
        c.entry = true;
        c.toggle = Toggle::StopFirst;
    } else if (slot == "ketang") {
        c.slot = FrameConfig::Slot::Ketang;
        c.narration = "s_r1";
        if (c.page == 1) {
            c.entry = true;
            c.toggle = Toggle::StopFirst;
            c.buttons = {2};
        } else {
            c.toggle = Toggle::StopAll;
            c.buttons = {1};
        }
    } else if (slot == "lian1") {
        c.slot = FrameConfig::Slot::Lian;
        c.narration = "s_g4";
        c.entry = true;
        c.toggle = Toggle::StopFirst;
    } else {
        if (slot != "tiandi") s.debug(s.instance().def().sourceFile + ": unknown frame slot '" + slot + "'");
        c.slot = FrameConfig::Slot::Tiandi;
        c.narration = "sond";
        int k = c.page, p = c.pages;
        if (k == 1) {
            c.entry = true;
            c.toggle = Toggle::StopFirst;
            c.buttons = {2};
        } else if (k < p) {
            c.toggle = k == 2 ? Toggle::Traced : Toggle::Plain;
            c.buttons = {k - 1, k, k + 1};
        } else {
            c.toggle = Toggle::Plain;
            c.buttons = {k - 1};
        }
    }
    if (const stage::Value* v = n.prop("toggle")) {
        if (v->text == "plain") c.toggle = Toggle::Plain;
        else if (v->text == "traced") c.toggle = Toggle::Traced;
        else if (v->text == "stopfirst") c.toggle = Toggle::StopFirst;
        else if (v->text == "stopall") c.toggle = Toggle::StopAll;
        else s.debug(s.instance().def().sourceFile + ": unknown toggle form '" + v->text + "'");
    }
    if (const stage::Value* v = n.prop("buttons")) {
        c.buttons.clear();
        for (const auto& w : BaseScreen::words(v->text)) {
            if (w == "none") continue;
            int k = stage::textToInt(w);
            if (k >= 1 && k <= 5) c.buttons.push_back(k);
            else s.problem(v->line, "a page button is numbered 1 to 5, not '" + w + "'");
        }
    }
    c.entry = s.dataSwitch(n, "entry", c.entry);
    if (const stage::Value* v = n.prop("narration")) c.narration = v->text;
    c.wireFrame = s.dataInt(n, "wireframe", 1);
    return c;
}

void CommonFrame::wire(std::function<void()> restart, std::function<void()> answer) {
    // The page buttons, the narration and the entry narration belong to the first frame; the
    // back button and the toggle to the wiring frame.
    bool ketang = cfg_.slot == FrameConfig::Slot::Ketang;
    for (int k : cfg_.buttons) {
        stage::Element& g = screen_.need("g" + std::to_string(k));
        screen_.onClick(g, [this, ketang](stage::Element& b) {  // nextF, fanyeFun
            int page = BaseScreen::numberAfter(b.name(), 1);
            Navigation* n = screen_.nav();
            if (ketang) {
                ketangID = page;
                if (n) {
                    n->setField(Field::ketangID, page);
                    n->ketangLoader();
                }
            } else {
                tiandiID = page;
                if (n) {
                    n->setField(Field::tiandiID, page);
                    n->tiandiLoader();
                }
            }
        });
    }
    sd_ = cfg_.narration;
    if (!screen_.instance().hasSound(sd_))
        screen_.debug(screen_.instance().def().sourceFile + ": the narration '" + sd_ + "' is not in the scene");
    if (cfg_.entry) sc = screen_.play("title_sond");
    if (cfg_.wireFrame <= 1) {
        wireNow(std::move(restart), std::move(answer));
    } else {
        auto r = std::move(restart), a = std::move(answer);
        screen_.root().onFrame(cfg_.wireFrame, [this, r, a] { wireNow(r, a); });
    }
}

void CommonFrame::wireNow(std::function<void()> restart, std::function<void()> answer) {
    if (wired_) return;
    wired_ = true;
    screen_.onClick(screen_.need("_back"), [this](stage::Element&) {  // backF
        if (Navigation* n = screen_.nav()) n->caidanLoader();
    });
    screen_.onClick(screen_.need("title_btn"), [this](stage::Element&) { titleF(); });
    if (restart) screen_.onClick(screen_.need("restart"), [restart](stage::Element&) { restart(); });
    if (answer) screen_.onClick(screen_.need("da"), [answer](stage::Element&) { answer(); });
}

void CommonFrame::titleF() {
    stage::Clip& t = screen_.needClip("title_btn");
    if (cfg_.toggle == Toggle::StopFirst) screen_.stopSound(sc);
    if (cfg_.toggle == Toggle::StopAll) screen_.stopAllSounds();
    if (t.currentFrame() == 1) {
        t.gotoAndStop(2);
        if (cfg_.toggle == Toggle::Traced) screen_.debug("aa");
        sc = screen_.play(sd_);
    } else {
        screen_.stopSound(sc);
        t.gotoAndStop(1);
    }
}

}  // namespace courseware
