/*
 * Works out a screen's frame settings from its slot and page, lets the `frame` line override them,
 * and wires the buttons and sounds. The constructor settles the settings, and wire() reads them
 * and calls wireNow() at once or on a later frame. The channel of the sound started last, entry or
 * narration, is kept between calls so that the title button can stop it.
 */
#include "screens/common/frame.h"

namespace courseware {

CommonFrame::CommonFrame(BaseScreen& s) : screen_(s), cfg_(configure(s)) {}

const stage::Schema<FrameData>& CommonFrame::schema() {
    static const stage::Schema<FrameData> schema = [] {
        using Slot = FrameConfig::Slot;
        stage::Schema<FrameData> d("the common frame");
        d.line("frame")
            .prop("slot", &FrameData::slot,
                  value::choice<Slot>({{"mofa", Slot::Story}, {"ketang", Slot::Ketang}, {"tiandi", Slot::Tiandi}, {"lian1", Slot::Lian}}),
                  Slot::Tiandi, stage::required)
            .prop("page", &FrameData::page, value::integer(1, 5), 1)
            .prop("pages", &FrameData::pages, value::integer(1, 5))
            .prop("toggle", &FrameData::toggle,
                  value::choice<Toggle>({{"plain", Toggle::Plain},
                                         {"traced", Toggle::Traced},
                                         {"stopfirst", Toggle::StopFirst},
                                         {"stopall", Toggle::StopAll}}))
            .prop("buttons", &FrameData::buttons, value::numberList(5, 1, 5, {"none"}))
            .prop("entry", &FrameData::entry, value::yesno())
            .prop("narration", &FrameData::narration, value::word())
            .prop("wireframe", &FrameData::wireFrame, value::integer(1, 1000), 1);
        return d;
    }();
    return schema;
}

FrameConfig CommonFrame::configure(const BaseScreen& s) {
    const FrameData d = s.read(schema());
    FrameConfig c;
    c.slot = d.slot;
    c.page = d.page;
    // A page given without a page count is taken as the last one: page=3 alone means 3 of 3.
    c.pages = d.pages.value_or(d.page);
    switch (c.slot) {
    case FrameConfig::Slot::Story:
        c.narration = "s_qj1";
        c.entry = true;
        c.toggle = Toggle::StopFirst;
        break;
    case FrameConfig::Slot::Ketang:
        c.narration = "s_r1";
        if (c.page == 1) {
            c.entry = true;
            c.toggle = Toggle::StopFirst;
            c.buttons = {2};
        } else {
            c.toggle = Toggle::StopAll;
            c.buttons = {1};
        }
        break;
    case FrameConfig::Slot::Lian:
        c.narration = "s_g4";
        c.entry = true;
        c.toggle = Toggle::StopFirst;
        break;
    case FrameConfig::Slot::Tiandi: {
        c.narration = "sond";
        int k = c.page, p = c.pages;
        // Page 2 of 4 gets the traced toggle and buttons 1, 2 and 3; page 3 of 4 gets the plain
        // one and 2, 3 and 4; page 4 of 4 gets button 3 alone.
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
        break;
    }
    }
    // Applied after the slot's defaults so that the scene's values win. A given button list
    // replaces the default list as a whole and is not added to it.
    if (d.toggle) c.toggle = *d.toggle;
    if (d.buttons) c.buttons = *d.buttons;
    if (d.entry) c.entry = *d.entry;
    if (d.narration) c.narration = *d.narration;
    c.wireFrame = d.wireFrame;
    return c;
}

void CommonFrame::wire(std::function<void()> restart, std::function<void()> answer) {
    // The page buttons, the narration and the entry narration belong to the first frame; the
    // back button and the toggle to the wiring frame.
    bool ketang = cfg_.slot == FrameConfig::Slot::Ketang;
    for (int k : cfg_.buttons) {
        stage::Element& g = screen_.need("g" + std::to_string(k));
        screen_.onClick(g, [this, ketang](stage::Element& b) {  // nextF, fanyeFun
            // The page is read back from the clicked element's name, the digits after the g, so
            // one handler body serves every button.
            int page = BaseScreen::numberAfter(b.name(), 1);
            Navigation* n = screen_.nav();
            if (!n) return;
            if (ketang) {
                // The page has to be set before the loader is called, since the loader takes no
                // argument that would name it.
                n->setField(Field::ketangID, page);
                n->ketangLoader();
            } else {
                n->setField(Field::tiandiID, page);
                n->tiandiLoader();
            }
        });
    }
    narration_ = cfg_.narration;
    // A missing narration is reported here, when the screen is wired, and the wiring goes on.
    if (!screen_.instance().hasSound(narration_))
        screen_.problem("the narration '" + narration_ + "' is not in the scene");
    if (cfg_.entry) channel_ = screen_.play("title_sond");
    // Frame 1 is wired directly; for a later one the wiring waits until the root reaches that
    // frame.
    if (cfg_.wireFrame <= 1) {
        wireNow(std::move(restart), std::move(answer));
    } else {
        auto r = std::move(restart), a = std::move(answer);
        // The callbacks are captured by value because the handler runs after this call has
        // returned, and they are copied on to wireNow() so that the handler keeps its own.
        screen_.root().onFrame(cfg_.wireFrame, [this, r, a] { wireNow(r, a); });
    }
}

void CommonFrame::wireNow(std::function<void()> restart, std::function<void()> answer) {
    // Guards against a second run, for instance when the frame handler fires again, which would
    // put a second set of click handlers on the same buttons.
    if (wired_) return;
    wired_ = true;
    screen_.onClick(screen_.need("_back"), [this](stage::Element&) {  // backF
        if (Navigation* n = screen_.nav()) n->caidanLoader();
    });
    screen_.onClick(screen_.need("title_btn"), [this](stage::Element&) { toggleNarration(); });
    // An empty callback leaves its button unwired, and the element is then not asked for, so a
    // screen without it can pass none.
    if (restart) screen_.onClick(screen_.need("restart"), [restart](stage::Element&) { restart(); });
    if (answer) screen_.onClick(screen_.need("da"), [answer](stage::Element&) { answer(); });
}

void CommonFrame::toggleNarration() {
    stage::Clip& t = screen_.needClip("title_btn");
    // Done before a new sound starts: the entry narration may still be on this channel, and the
    // number of its channel is lost once play() below overwrites it.
    if (cfg_.toggle == Toggle::StopFirst) screen_.stopSound(channel_);
    if (cfg_.toggle == Toggle::StopAll) screen_.stopAllSounds();
    // The button's own frame is the on/off state: 1 means the narration is off and a click starts
    // it, any other frame means a click stops it and returns to 1.
    if (t.currentFrame() == 1) {
        t.gotoAndStop(2);
        if (cfg_.toggle == Toggle::Traced) screen_.debug("aa");
        channel_ = screen_.play(narration_);
    } else {
        screen_.stopSound(channel_);
        t.gotoAndStop(1);
    }
}

}  // namespace courseware
