// Handler lists and the connections that undo a wiring. Every place that keeps handlers (pointer
// handlers of elements, per-frame handlers, window-wide listeners, frame callbacks of clips,
// one-shot timers) hands out a Connection; disconnecting is safe at any time, also from inside the
// handler's own dispatch, also twice, also after the list itself has gone.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace stage {

namespace detail {
struct Slot {
    bool live = true;
    virtual ~Slot() = default;
};
}  // namespace detail

class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::Slot> s) : slot_(std::move(s)) {}
    void disconnect() {
        if (auto s = slot_.lock()) s->live = false;
        slot_.reset();
    }
    bool connected() const {
        auto s = slot_.lock();
        return s && s->live;
    }
    explicit operator bool() const { return connected(); }

private:
    std::weak_ptr<detail::Slot> slot_;
};

// A connection that is disconnected when it is replaced or goes out of scope.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}  // NOLINT: implicit on purpose
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ScopedConnection& operator=(Connection c) {
        c_.disconnect();
        c_ = std::move(c);
        return *this;
    }
    ~ScopedConnection() { c_.disconnect(); }
    void disconnect() { c_.disconnect(); }
    bool connected() const { return c_.connected(); }
    explicit operator bool() const { return connected(); }

private:
    Connection c_;
};

// Handlers in the order wired. A dispatch runs the handlers that were live when it began and are
// still live when their turn comes; handlers wired during a dispatch wait for the next one.
template <class... Args>
class HandlerList {
public:
    using Fn = std::function<void(Args...)>;

    Connection connect(Fn fn, const void* owner = nullptr) {
        compact();
        auto s = std::make_shared<Entry>();
        s->fn = std::move(fn);
        s->owner = owner;
        entries_.push_back(s);
        return Connection(s);
    }

    void dispatch(Args... args) {
        dispatchWhile([] { return true; }, args...);
    }
    // As dispatch, stopping before the next handler once `keepGoing` says false.
    template <class Pred>
    void dispatchWhile(Pred keepGoing, Args... args) {
        size_t n = entries_.size();
        if (!n) return;
        ++running_;
        for (size_t i = 0; i < n && i < entries_.size() && keepGoing(); ++i) {
            std::shared_ptr<Entry> e = entries_[i];  // kept while it runs, even if it unwires itself
            if (e->live) e->fn(args...);
        }
        --running_;
        compact();
    }

    // Ends every handler wired with this owner.
    void disconnectOwner(const void* owner) {
        for (auto& e : entries_)
            if (e->owner == owner) e->live = false;
        compact();
    }
    void clear() {
        for (auto& e : entries_) e->live = false;
        compact();
    }
    bool empty() const {
        for (const auto& e : entries_)
            if (e->live) return false;
        return true;
    }
    size_t size() const {
        size_t k = 0;
        for (const auto& e : entries_) k += e->live ? 1 : 0;
        return k;
    }

private:
    struct Entry : detail::Slot {
        Fn fn;
        const void* owner = nullptr;
    };
    void compact() {
        if (running_) return;
        std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return !e->live; });
    }
    std::vector<std::shared_ptr<Entry>> entries_;
    int running_ = 0;
};

}  // namespace stage
