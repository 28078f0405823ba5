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

    // For tests: the slot that the latest operation loaded into (1 or 2), and the slots.
    int ldIndex() const { return ldIndex_; }
    stage::Holder* slot(int i) const { return slots_[static_cast<size_t>(i)].get(); }
    const std::string& request(int i) const { return url_[static_cast<size_t>(i)]; }

    static constexpr double kStartDelayMs = 2000;

private:
    void faceloadFun();
    void complete(int slot);
    int chooseSlot();
    void loadInto(int slot, const std::string& path, bool trace);
    static bool holdsScreen(const stage::Holder& h) { return h.holdsScene() && !h.loading(); }
    std::string lesson() const { return "menu/lession" + std::to_string(lessionNum_); }

    std::array<std::shared_ptr<stage::Holder>, 3> slots_;  // ld, ld1, ld2
    std::array<std::string, 3> url_;
    std::array<bool, 3> attached_{};
    int lessionNum_ = 0, neirongIndex_ = 0, ketangID_ = 0, tiandiID_ = 0, ldIndex_ = 0;
    stage::Element* loader_ = nullptr;
};

}  // namespace courseware
