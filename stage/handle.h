// A handle on an element that a screen keeps between events. It reads null once the element has
// left the stage's tree (its clip moved to a frame without it, code removed it, its scene was
// unloaded) or has been destroyed, so a screen never follows a pointer into a dead timeline.
#pragma once

#include <memory>

#include "stage/element.h"

namespace stage {

template <class T = Element>
class Handle {
public:
    Handle() = default;
    Handle(T* e) : w_(e ? std::static_pointer_cast<T>(e->shared_from_this()) : nullptr) {}  // NOLINT
    Handle(const std::shared_ptr<T>& e) : w_(e) {}                                          // NOLINT

    T* get() const {
        auto p = w_.lock();
        return p && p->onStage() ? p.get() : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // The element itself while it lives, on the stage or not (a copy made but not yet added).
    std::shared_ptr<T> lock() const { return w_.lock(); }
    void reset() { w_.reset(); }
    bool operator==(const T* e) const { return get() == e && e; }

private:
    std::weak_ptr<T> w_;
};

}  // namespace stage
