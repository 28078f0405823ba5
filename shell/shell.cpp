/*
 * Hosts the other screens in three stacked holders and switches between them. A screen sets a
 * field and calls a loader; the loader shows the indicator, picks slot 1 or 2 with chooseSlot and
 * has loadInto start the load. When a load completes, onLoaded hides the indicator and unloads the
 * other two slots, so the old screen can stay up until the new one is ready. Slot 0 takes the
 * cover. setup has to run before the loaders, since it makes the slots and finds the indicator
 * they use.
 */
#include "shell/shell.h"

namespace courseware {

void Shell::setup() {
    // Full screen first; the window buttons work from this moment on.
    if (stage().windowRequest) stage().windowRequest(1);
    auto window = [this](int state) {
        if (stage().windowRequest) stage().windowRequest(state);
    };
    onClick(need("_normal"), [window](stage::Element&) { window(0); });  // scaleF
    onClick(need("_full"), [window](stage::Element&) { window(1); });    // fullF
    onClick(need("_exit"), [window](stage::Element&) { window(2); });    // exitF

    const char* names[3] = {"ld", "ld1", "ld2"};
    for (int i = 0; i < 3; ++i) {
        slots_[static_cast<size_t>(i)] = std::make_shared<stage::Holder>(stage());
        slots_[static_cast<size_t>(i)]->setName(names[i]);
        slots_[static_cast<size_t>(i)]->setScene(&instance());
    }
    paths_[0] = "face";
    // Stack the slots directly under the loading indicator: loaderMc, ld, ld1, ld2 from the top.
    loadingIndicator_ = &need("loaderMc");
    stage::Element* above = loadingIndicator_;
    for (int i = 0; i < 3; ++i) {
        // Inserting at the index of `above` pushes that element up by one, so the slot lands
        // directly beneath it. With loaderMc at 5, ld goes in at 5 and loaderMc moves to 6; ld1
        // then goes in at 5 as well, under ld.
        int at = root().indexOf(above);
        if (at < 0) at = static_cast<int>(root().children().size());
        root().addChildAt(slots_[static_cast<size_t>(i)], static_cast<size_t>(at));
        above = slots_[static_cast<size_t>(i)].get();
    }
    need("jiaobiao").setVisible(false);
    loadingIndicator_->setVisible(false);
    instance().setTimeout(kStartDelayMs, [this] { loadCover(); });
}

void Shell::loadCover() {
    need("jiaobiao").setVisible(true);
    need("logo").setVisible(false);
    loadingIndicator_->setVisible(true);
    slots_[0]->setCompletion([this] { onLoaded(0); });
    slots_[0]->load(paths_[0]);
}

void Shell::onLoaded(int slot) {
    loadingIndicator_->setVisible(false);
    for (int i = 0; i < 3; ++i)
        if (i != slot) slots_[static_cast<size_t>(i)]->unload();
}

// Prefers a slot that is empty or still loading, so a screen that is showing is not overwritten:
// with the lesson menu up in slot 1, the next load goes to slot 2. If both hold finished screens,
// the slot used last is used again.
int Shell::chooseSlot() {
    if (!holdsScreen(*slots_[1])) lastSlot_ = 1;
    else if (!holdsScreen(*slots_[2])) lastSlot_ = 2;
    else if (lastSlot_ == 0) lastSlot_ = 1;
    return lastSlot_;
}

void Shell::loadInto(int slot, const std::string& path, bool trace) {
    auto& h = *slots_[static_cast<size_t>(slot)];
    paths_[static_cast<size_t>(slot)] = path;
    if (trace) debug(path);
    h.load(path);
    // The handler depends on nothing but the slot number, so it is attached once per slot.
    if (!attached_[static_cast<size_t>(slot)]) {
        attached_[static_cast<size_t>(slot)] = true;
        h.setCompletion([this, slot] { onLoaded(slot); });
    }
}

void Shell::setField(Field f, int v) {
    switch (f) {
    case Field::lessionNum: lessionNum_ = v; break;
    case Field::neirongIndex: neirongIndex_ = v; break;
    case Field::ketangID: ketangID_ = v; break;
    case Field::tiandiID: tiandiID_ = v; break;
    }
}

int Shell::field(Field f) const {
    switch (f) {
    case Field::lessionNum: return lessionNum_;
    case Field::neirongIndex: return neirongIndex_;
    case Field::ketangID: return ketangID_;
    case Field::tiandiID: return tiandiID_;
    }
    return 0;
}

void Shell::menuLoader() {
    loadingIndicator_->setVisible(true);
    loadInto(chooseSlot(), "menu", false);
}

void Shell::caidanLoader() {
    loadingIndicator_->setVisible(true);
    loadInto(chooseSlot(), lesson() + "/caidan", false);
}

void Shell::neirongLoader() {
    static const char* items[] = {"mofa", "ketang1", "tiandi1", "lian1"};
    if (neirongIndex_ < 1 || neirongIndex_ > 4) {
        // No screen sets such an index: nothing to load, so the current screen stays as it is.
        debug("the contents item " + std::to_string(neirongIndex_) + " does not exist");
        return;
    }
    loadingIndicator_->setVisible(true);
    // Items count from 1: item 2 of lesson 3 loads "menu/lession3/ketang1".
    loadInto(chooseSlot(), lesson() + "/" + items[neirongIndex_ - 1], false);
}

void Shell::ketangLoader() {
    debug(std::to_string(ketangID_));
    loadingIndicator_->setVisible(true);
    loadInto(chooseSlot(), lesson() + "/ketang" + std::to_string(ketangID_), true);
}

void Shell::tiandiLoader() {
    loadingIndicator_->setVisible(true);
    loadInto(chooseSlot(), lesson() + "/tiandi" + std::to_string(tiandiID_), true);
}

}  // namespace courseware
