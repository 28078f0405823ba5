// What every screen kind of the courseware builds on: finding its elements by path, wiring
// handlers (every wiring returns a connection that undoes it), its sounds, its screen data, and
// the shell that owns its slot.
#pragma once

#include <string>
#include <vector>

#include "screens/common/navigation.h"
#include "stage/number.h"
#include "stage/stage.h"

namespace courseware {

// The kinds of value that a kind's schema declares: value::integer(1, 5), value::word() (stage/schema.h).
namespace value = stage::value;

class BaseScreen : public stage::Screen {
public:
    using stage::Screen::Screen;

    stage::Clip& root() const { return scene_.root(); }
    stage::Stage& stage() const { return scene_.stage(); }
    const std::string& file() const { return scene_.def().sourceFile; }

    // Elements by path from the screen's root: "a3", or nested "panelHost.btn3".
    // el(): null and one content error ("FILE: the screen needs an element 'PATH'") when missing.
    stage::Element* el(const std::string& path) const;
    // find(): null when missing, silently (for elements a scene may leave out).
    stage::Element* find(const std::string& path) const { return root().find(path); }
    // need(): as el(), but a stand-in that is on no screen when the element is missing, so that
    // code that drives it does nothing visible.
    stage::Element& need(const std::string& path) const;
    stage::Clip& needClip(const std::string& path) const;
    bool has(const std::string& path) const { return find(path) != nullptr; }
    // A handle that reads null once the element has gone (its frame left, removed, unloaded).
    stage::Handle<> handle(const std::string& path) const { return stage::Handle<>(el(path)); }
    // `count` elements named prefix + number, from `from` on ("a0".."a9"); the missing ones
    // are reported and stood in for.
    std::vector<stage::Element*> needAll(const std::string& prefix, int from, int count) const;

    // Pointer handlers on an element; each gets the element it was wired to.
    stage::Connection onClick(stage::Element& e, std::function<void(stage::Element&)> fn) const;
    stage::Connection onPress(stage::Element& e, std::function<void(stage::Element&)> fn) const;
    stage::Connection onRelease(stage::Element& e, std::function<void(stage::Element&)> fn) const;
    stage::Connection onMove(stage::Element& e, std::function<void(stage::Element&)> fn) const;
    // Every press, release or move on the whole window, also off the screen's elements.
    stage::Connection onWindow(stage::PointerType t, std::function<void()> fn) const;
    // Every press, release or move whose topmost element under the pointer is one of this
    // screen's own ("over the screen").
    stage::Connection onScreen(stage::PointerType t, std::function<void()> fn) const;
    stage::Connection onEnterFrame(std::function<void()> fn) const { return scene_.onEnterFrame(std::move(fn)); }
    stage::Connection after(double ms, std::function<void()> fn) const { return scene_.setTimeout(ms, std::move(fn)); }
    // The pointer in the screen's coordinates (the window's: screens lie at its origin, scale 1).
    QPointF pointer() const { return root().mapFromWindow(stage().pointer()); }
    // A new layer added on top of the screen's elements (a copy layer, an ink layer).
    std::shared_ptr<stage::Layer> addLayer(const std::string& name) const;
    std::shared_ptr<stage::Ink> addInk(const std::string& name) const;

    // The shell that owns this screen's slot, or null when the screen runs on its own.
    Navigation* nav() const;

    stage::ChannelId play(const std::string& sound) const { return scene_.playSound(sound); }
    void stopSound(stage::ChannelId id) const { scene_.stopSound(id); }
    void stopAllSounds() const { stage().stopAllSounds(); }
    void debug(const std::string& s) const { scene_.debug(s); }
    // A content problem: "FILE:LINE: what" on the debug output (the content check fails on it).
    void problem(int line, const std::string& what) const;
    // A content problem of the scene as a whole, or of an element, that no data line stands for:
    // "FILE: what".
    void problem(const std::string& what) const;
    // A content problem that leaves the screen unable to work as its content means (its answer can
    // never be right, an element its data names is missing): "FILE:LINE: what", and the scene
    // does not start.
    void refuse(int line, const std::string& what) const;
    // The same for each of `names` that the scene lacks, named by the data line at `line`; false
    // when any is missing.
    bool refuseMissing(int line, const std::vector<std::string>& names) const;

    // The screen data, checked against the kind's schema before the screen starts, as the typed
    // values of a schema's struct (stage/schema.h).
    template <class T>
    T read(const stage::Schema<T>& schema) const {
        return schema.read(scene_.def().data);
    }

    // The number in an element's name after a prefix of `prefix` characters ("a7" gives 7 with 1).
    static int numberAfter(const std::string& name, size_t prefix);
    static std::vector<std::string> words(const std::string& s);
    // The labels a data text gives `count` items numbered from `from`: "index+K" labels item i
    // with i + K (K a whole number of at most kMaxLabelOffset either way, else a content problem
    // at `line` and no labels); any other text is its list of words.
    std::vector<std::string> labelsFor(int line, const std::string& text, int from, int count) const;
    static constexpr int kMaxLabelOffset = 99999;

private:
    stage::Clip& standIn(const std::string& name) const;
    mutable std::vector<stage::ElementPtr> standIns_;
};

}  // namespace courseware
