// What every screen kind of the courseware builds on: finding its elements by name, wiring
// pointer handlers, its sounds, its screen data, and the shell that owns its slot.
#pragma once

#include <string>
#include <vector>

#include "shell/navigation.h"
#include "stage/stage.h"

namespace courseware {

class BaseScreen : public stage::Screen {
public:
    using stage::Screen::Screen;

    stage::Clip& root() const { return scene_.root(); }
    stage::Stage& stage() const { return scene_.stage(); }
    // A direct child of the screen's root by name; null (and one debug line) when it is missing.
    stage::Element* el(const std::string& name) const;
    // As el(), but a stand-in that is on no screen when the element is missing, so that code
    // that drives it does nothing visible.
    stage::Element& need(const std::string& name) const;
    stage::Clip& needClip(const std::string& name) const;
    bool has(const std::string& name) const { return root().child(name) != nullptr; }

    void onClick(stage::Element& e, std::function<void(stage::Element&)> fn) const;
    void onPress(stage::Element& e, std::function<void(stage::Element&)> fn) const;
    void onRelease(stage::Element& e, std::function<void(stage::Element&)> fn) const;

    // The shell that owns this screen's slot, or null when the screen runs on its own.
    Navigation* nav() const;

    stage::ChannelId play(const std::string& sound) const { return scene_.playSound(sound); }
    void stopSound(stage::ChannelId id) const { scene_.stopSound(id); }
    void stopAllSounds() const { stage().stopAllSounds(); }
    void debug(const std::string& s) const { scene_.debug(s); }

    // The screen data: the first node of a kind, or an empty node.
    const stage::Node& data(const std::string& kind) const;
    std::vector<const stage::Node*> dataAll(const std::string& kind) const;
    std::string dataText(const stage::Node& n, const std::string& key, const std::string& dflt = {}) const;
    double dataNumber(const stage::Node& n, const std::string& key, double dflt) const;
    double dataArg(const stage::Node& n, size_t i, double dflt) const;

    // The number in an element's name after a prefix of `prefix` characters ("a7" gives 7 with 1).
    static int numberAfter(const std::string& name, size_t prefix);
    static std::vector<std::string> words(const std::string& s);

private:
    stage::Clip& standIn(const std::string& name) const;
    mutable std::vector<stage::ElementPtr> standIns_;
};

}  // namespace courseware
