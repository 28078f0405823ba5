// The shell: the long-lived host scene `start`. It owns the three screen slots, the loading
// indicator and the navigation fields, and loads every screen.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "screens/common/base.h"
#include "screens/common/navigation.h"

namespace courseware {

class Shell : public BaseScreen, public Navigation {
public:
    using BaseScreen::BaseScreen;
    void setup() override;

    void setField(Field f, int value) override;
    int field(Field f) const override;
    void menuLoader() override;
    void caidanLoader() override;
    void neirongLoader() override;
    void ketangLoader() override;
    void tiandiLoader() override;

    // The slot that the latest operation loaded into, 1 or 2 (ldIndex); the slots (0 `ld`, 1
    // `ld1`, 2 `ld2`) and the path each was asked to load last.
    int lastSlot() const { return lastSlot_; }
    stage::Holder* slot(int i) const { return slots_[static_cast<size_t>(i)].get(); }
    const std::string& request(int i) const { return paths_[static_cast<size_t>(i)]; }

    static constexpr double kStartDelayMs = 2000;

private:
    void loadCover();        // faceloadFun
    void onLoaded(int slot);  // the load into `slot` completed
    int chooseSlot();
    void loadInto(int slot, const std::string& path, bool trace);
    static bool holdsScreen(const stage::Holder& h) { return h.holdsScene() && !h.loading(); }
    std::string lesson() const { return "menu/lession" + std::to_string(lessionNum_); }

    std::array<std::shared_ptr<stage::Holder>, 3> slots_;  // ld, ld1, ld2
    std::array<std::string, 3> paths_;
    std::array<bool, 3> attached_{};
    int lessionNum_ = 0, neirongIndex_ = 0, ketangID_ = 0, tiandiID_ = 0, lastSlot_ = 0;
    stage::Element* loadingIndicator_ = nullptr;  // loaderMc
};

}  // namespace courseware
