// The common screen frame: back button, narration toggle with the screen's narration, entry
// narration, page buttons, and the hooks for restart and the answer button. Built once and
// configured per screen by its data node `frame`:
//
//   frame slot=tiandi page=2 pages=4       exercise page 2 of 4
//   frame slot=ketang page=1               classroom page 1 (slot=mofa, slot=lian1 likewise)
//
// with optional overrides of the rule by slot: toggle=plain|traced|stopfirst|stopall,
// buttons="1 2 3" (or "none"), entry=yes|no, narration=NAME, wireframe=2.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screens/common/base.h"

namespace courseware {

enum class Toggle { Plain, Traced, StopFirst, StopAll };

struct FrameConfig {
    enum class Slot { Story, Ketang, Tiandi, Lian };
    Slot slot = Slot::Tiandi;
    int page = 1, pages = 1;
    std::string narration;   // the library sound `sd` plays
    bool entry = false;      // the entry narration `title_sond` plays at entry
    Toggle toggle = Toggle::Plain;
    std::vector<int> buttons;  // the K of the wired g<K>
    int wireFrame = 1;
};

// The `frame` line as the scene gives it (the defaults are the schema's).
struct FrameData {
    FrameConfig::Slot slot{};
    int page{};
    std::optional<int> pages;  // else `page`
    // Overrides of the rule by slot.
    std::optional<Toggle> toggle;
    std::optional<std::vector<int>> buttons;
    std::optional<bool> entry;
    std::optional<std::string> narration;
    int wireFrame{};
};

class CommonFrame {
public:
    explicit CommonFrame(BaseScreen& s);
    // Reads the configuration from the screen's data (rule by slot, then overrides).
    static FrameConfig configure(const BaseScreen& s);
    // The data line `frame` that configures it.
    static const stage::Schema<FrameData>& schema();
    // A schema for a screen kind's data that takes the `frame` line beside the kind's own lines.
    template <class T>
    static stage::Schema<T> framed() {
        stage::Schema<T> s;
        s.with(schema());
        return s;
    }

    // Wires the frame; `restart` and `answer` are the screen kind's handlers (or none).
    void wire(std::function<void()> restart = {}, std::function<void()> answer = {});
    // The screen's one channel (sc): the sound the screen's code started last.
    stage::ChannelId channel() const { return channel_; }
    // Plays a sound into the channel (without stopping the one it held).
    void playIntoChannel(const std::string& sound) { channel_ = screen_.play(sound); }

private:
    // A press on the narration toggle (titleF).
    void toggleNarration();
    void wireNow(std::function<void()> restart, std::function<void()> answer);
    BaseScreen& screen_;
    FrameConfig cfg_;
    stage::ChannelId channel_ = 0;
    std::string narration_;  // the narration's sound name (sd)
    bool wired_ = false;
};

}  // namespace courseware
