/*
 * Runs the scenes of one window on a single clock and carries input, sound and repaint requests to
 * and from their elements. process() reads the clock, passes over the ticks of scenes that stand
 * still, then runs posted calls, timers and frame ticks in time order. A scene instance adds
 * itself to the stage, and its timers, window listeners, catch-ups and sound channels carry it as
 * owner, so that endInstance can withdraw them together. A Holder hangs a scene in the element
 * tree and loads or drops it through posted calls. Changes to elements gather as rectangles and
 * weak references until the painter takes them.
 */
#include "stage/stage.h"

#include "stage/files.h"

#include <QFile>
#include <malloc.h>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

namespace stage {

// ---- Random ----------------------------------------------------------------------------------

double FixedRandom::next() {
    if (v_.empty()) return 0;
    double r = v_[std::min(i_, v_.size() - 1)];
    // The index stops at the end of the list, so the last value repeats: a list of 0.2 and 0.7
    // gives 0.2, 0.7, 0.7 and so on.
    if (i_ < v_.size()) ++i_;
    // A listed 1.0 comes back as the largest double below 1, which keeps results in the half-open
    // range that SeededRandom also gives.
    return std::clamp(r, 0.0, std::nextafter(1.0, 0.0));
}

// The state must not start at zero: the shifts and xors would leave it there and each call would
// return 0.
double SeededRandom::next() {
    // xorshift64*
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    uint64_t r = s_ * 2685821657736338717ull;
    // The top 53 bits are kept, as many as a double holds exactly, and divided by 2^53, so the
    // result can be 0 but not 1.
    return static_cast<double>(r >> 11) * (1.0 / 9007199254740992.0);
}

// ---- Registry --------------------------------------------------------------------------------

const ScreenFactory* Registry::screen(const std::string& cls) const {
    // The pointer handed back is into the registry's own table, so it must not outlive the
    // registry. Null means the kind was not added.
    auto it = screens_.find(cls);
    return it == screens_.end() ? nullptr : &it->second;
}

const DataSchema* Registry::schema(const std::string& cls) const {
    auto it = schemas_.find(cls);
    return it == schemas_.end() ? nullptr : &it->second;
}

// Wraps the factory so that each clip made has its symbol's data checked first. Problems are only
// reported and the factory still runs, unlike a screen's schema, which stops the scene from
// starting. A clip without a symbol or a scene goes unchecked.
void Registry::addClipKind(const std::string& cls, ClipKindFactory f, DataSchema schema) {
    schema.forClipKind(cls);
    // The copy for lookups is taken before the next statement moves the schema into the wrapper;
    // the other way round, clipSchema() would hand out a moved-from schema.
    clipSchemas_[cls] = schema;
    clips_[cls] = [f = std::move(f), schema = std::move(schema)](Clip& c) {
        const SymbolDef* sym = c.symbol();
        if (sym && c.scene())
            for (const Problem& p : schema.problems(sym->data))
                c.scene()->debug(sym->sourceFile + ":" + std::to_string(p.line) + ": " + p.what);
        f(c);
    };
}

const DataSchema* Registry::clipSchema(const std::string& cls) const {
    auto it = clipSchemas_.find(cls);
    return it == clipSchemas_.end() ? nullptr : &it->second;
}

std::string Registry::dataReference() const {
    std::vector<KindData> screens, clips;
    // A kind added without a schema is still listed, with a null schema pointer.
    for (const auto& [cls, f] : screens_) screens.push_back({cls, schema(cls)});
    for (const auto& [cls, f] : clips_) clips.push_back({cls, clipSchema(cls)});
    return stage::dataReference(screens, clips);
}

const ClipKindFactory* Registry::clipKind(const std::string& cls) const {
    auto it = clips_.find(cls);
    return it == clips_.end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::screenKinds() const {
    std::vector<std::string> v;
    for (auto& s : screens_) v.push_back(s.first);
    return v;
}

// ---- Sound files -----------------------------------------------------------------------------

double wavDurationMs(const std::string& file) {
    double ms = 0;
    // A length of 0 stands for a file that cannot be used, which is how playSound tells that it
    // must make up a length.
    return wavProblem(file, ms).empty() ? ms : 0;
}

// ---- Scene instances -------------------------------------------------------------------------

SceneInstance::SceneInstance(Stage& st, std::shared_ptr<const SceneDef> def) : stage_(st), def_(std::move(def)) {
    Builder b(def_, this);
    root_ = b.clip(def_->root);
    root_->setName("root");
    if (def_->bg) {
        // The scene's background colour: painted under everything, it takes no pointer.
        QPainterPath full;
        full.addRect(QRectF(0, 0, def_->width, def_->height));
        Style st;
        st.fill = *def_->bg;
        auto bg = std::make_shared<Shape>(full, st);
        bg->setScene(this);
        // hit() passes over disabled elements, so a press on bare background falls through to
        // nothing rather than to this shape.
        bg->setEnabled(false);
        bg->setName("background");
        bg->placement = Element::kUnderTimeline;
        root_->addChild(bg);
    }
    // The tick is chosen before the scene joins the stage's list: firstTick takes its beat from
    // the first scene listed, which could otherwise be this one, with its own time not yet set. At
    // 25 frames a second the step is 40 ms.
    nextTickAt = stage_.firstTick(1000.0 / def_->fps);
    stage_.addInstance(this);
}

SceneInstance::~SceneInstance() {
    if (alive) stage_.endInstance(this);
    // The screen goes here, while the root and the other members still exist; left to member
    // destruction, its turn would depend on the order of declaration.
    screen_.reset();
}

// Fails with a text in error when the screen kind is unknown, the data does not fit its schema, or
// something was refused on the way. A scene that names no class skips the first two checks and
// gets no screen.
bool SceneInstance::start(const Registry& reg, std::string& error) {
    const ScreenFactory* f = nullptr;
    if (!def_->cls.empty()) {
        f = reg.screen(def_->cls);
        if (!f) {
            error = def_->sourceFile + ": the screen kind '" + def_->cls + "' is not known";
            return false;
        }
        // Checked before the root is entered, so a scene with bad data stops before its timeline
        // or its screen has run.
        if (const DataSchema* schema = reg.schema(def_->cls)) {
            std::vector<std::string> problems = schema->check(def_->data, def_->sourceFile);
            if (!problems.empty()) {
                error.clear();
                for (const auto& p : problems) error += (error.empty() ? "" : "\n") + p;
                return false;
            }
        }
    }
    // The root enters first, so the screen's setup finds the timeline already begun.
    root_->enter();
    if (f) {
        screen_ = (*f)(*this);
        if (screen_) screen_->setup();
    }
    // Read last, so that refusals made while the root entered or the screen was set up count as
    // well.
    if (!refusals_.empty()) {
        error.clear();
        for (const auto& r : refusals_) error += (error.empty() ? "" : "\n") + r;
        return false;
    }
    return true;
}

Connection SceneInstance::onEnterFrame(std::function<void()> fn) {
    // endInstance withdraws a scene's connections once. Anything connected after that would stay
    // behind with an owner that is gone, so an ended scene gets an empty connection, here and in
    // the three methods below.
    if (!alive) return {};
    return enterFrame_.connect(std::move(fn));
}

Connection SceneInstance::setTimeout(double ms, std::function<void()> fn) {
    if (!alive) return {};
    return stage_.addTimer(this, ms, std::move(fn));
}

Connection SceneInstance::onWindow(PointerType t, PointerHandler fn) {
    if (!alive) return {};
    return stage_.addWindowListener(this, t, std::move(fn));
}

Connection SceneInstance::onPointerCatchUp(std::function<void()> fn) {
    if (!alive) return {};
    return stage_.addCatchUp(this, std::move(fn));
}

ChannelId SceneInstance::playSound(const std::string& name) {
    auto it = def_->sounds.find(name);
    if (it == def_->sounds.end()) {
        debug(def_->sourceFile + ": the sound '" + name + "' is not in the scene");
        // Nothing starts, and 0 stands for no channel.
        return 0;
    }
    return stage_.playSound(this, it->second);
}

void SceneInstance::stopSound(ChannelId id) { stage_.stopSound(id); }

std::shared_ptr<Clip> SceneInstance::makeSymbol(const std::string& name) {
    Builder b(def_, this);
    auto c = b.symbol(name);
    if (!c) debug(def_->sourceFile + ": the symbol '" + name + "' is not in the scene's library");
    return c;
}

void SceneInstance::debug(const std::string& text) const { stage_.debug(text); }

void SceneInstance::debugOnce(const std::string& text) {
    // The insert succeeds only the first time a text is seen, so a message repeated on each frame
    // is logged once for this scene instance.
    if (reported_.insert(text).second) stage_.debug(text);
}

namespace {
// Hidden clips stand still (a hidden mask still shapes what it masks, so it plays on).
bool hidden(const Element& e) { return !e.visible() && !e.isMask(); }

// The children as they were before the element's own tick are visited, but for those that hold
// no clip: bare shapes, pictures, texts and ink, and holders, whose scenes tick by themselves.
void tickTree(Element& e) {
    if (hidden(e)) return;
    // The list holds strong references because a tick may remove children. A child that the tick
    // took away fails the parent test below, and one that it added is first ticked in a later
    // pass.
    std::vector<ElementPtr> kids;
    for (const auto& k : e.children()) {
        Element::Kind kind = k->kind();
        bool container = kind == Element::Kind::Clip || kind == Element::Kind::Layer || !k->children().empty();
        if (container && kind != Element::Kind::Holder) kids.push_back(k);
    }
    if (e.kind() == Element::Kind::Clip) static_cast<Clip&>(e).tick();
    for (auto& k : kids)
        if (k->parent() == &e) tickTree(*k);
}

// A clip among those a tick visits that would go to another frame.
bool playsOn(const Element& e) {
    // These skips must match those of tickTree. A playing clip that was visited there but missed
    // here would make the scene count as still, and its ticks would be passed over.
    if (hidden(e)) return false;
    if (e.kind() == Element::Kind::Clip) {
        const auto& c = static_cast<const Clip&>(e);
        if (c.playing() && c.totalFrames() > 1) return true;
    }
    for (const auto& k : e.children())
        if (k->kind() != Element::Kind::Holder && playsOn(*k)) return true;
    return false;
}

bool shownTree(const Element& root) {
    // The walk goes on past the scene's own root, so a scene inside a hidden holder, or under any
    // hidden ancestor of it, stands still too.
    for (const Element* a = &root; a; a = a->parent())
        if (hidden(*a)) return false;
    return true;
}
}  // namespace

void SceneInstance::tick() {
    if (!alive) return;
    // Clips move first, so the frame handlers below see the new frame. Hiding the scene stops its
    // clips but not its handlers.
    if (shownTree(*root_)) tickTree(*root_);
    // A handler may end the scene, and the handlers after it must then not run.
    enterFrame_.dispatchWhile([this] { return alive; });
}

bool SceneInstance::still() const {
    if (!alive) return true;
    // One frame handler is enough to keep a scene from being still, even a hidden one, because
    // tick() calls handlers whether or not the tree is shown.
    return enterFrame_.empty() && !(shownTree(*root_) && playsOn(*root_));
}

// ---- Holder ----------------------------------------------------------------------------------

Holder::Holder(Stage& st) : Element(Kind::Holder), stage_(st) {}

Holder::~Holder() {
    if (content_) {
        // Here the scene is destroyed at once, not in a posted call as in unload().
        stage_.endInstance(content_.get());
        content_.reset();
    }
}

Clip* Holder::contentRoot() const { return content_ ? &content_->root() : nullptr; }

namespace {
void unloadNested(Element& e) {
    for (auto& c : e.children()) {
        // unload() goes on into the holders within that holder's own scene. It removes a child
        // from the nested holder and not from e, so the list being walked here does not change.
        if (c->kind() == Element::Kind::Holder) static_cast<Holder&>(*c).unload();
        else unloadNested(*c);
    }
}
}  // namespace

void Holder::unload() {
    // Raising the token makes the posted steps of an earlier load() give up. It happens even with
    // no content, which is how a load still waiting is cancelled.
    ++token_;
    loading_ = false;
    if (!content_) return;
    // Inner scenes end before the outer one, while the tree that leads to them is still whole.
    unloadNested(content_->root());
    stage_.endInstance(content_.get());
    removeChild(&content_->root());
    // The scene's own code may be on the stack: let it go at the end of this event.
    std::shared_ptr<SceneInstance> dying(content_.release());
    // The scene is held by a shared pointer because std::function needs a copyable closure, which
    // a captured unique_ptr would prevent. It is let go before the caches are cut, so what it
    // alone kept alive is already free when malloc_trim runs.
    stage_.post([dying]() mutable {
        dying.reset();
        // A screen has gone: keep few of its pictures, and give the memory it held back rather
        // than keep it mapped.
        keepRenderedPictures(4ll << 20);
        keepLooks(4ll << 20);
        malloc_trim(0);
    });
}

// Returns at once; the scene is built in a posted call. The holder must already be owned by a
// shared pointer, so this cannot be called from a constructor.
void Holder::load(const std::string& path) {
    unload();
    path_ = path;
    loading_ = true;
    // With the token at 0, a first load() ends at 2 and a second one at 4. The first one's posted
    // step then finds 2 against 4 and does nothing.
    int tok = ++token_;
    std::weak_ptr<Element> self = shared_from_this();
    stage_.post([this, tok, self] {
        // The order of the tests matters: token_ may be read only once the holder is known to be
        // alive.
        if (self.expired() || tok != token_) return;
        std::string err;
        auto def = stage_.library().scene(path_, err);
        if (!def) {
            stage_.debug(err);
            loading_ = false;
            return;
        }
        content_ = std::make_unique<SceneInstance>(stage_, def);
        // The scene is attached before it starts, so its first frame and its screen's setup run
        // with their elements already in the window's tree.
        addChild(content_->rootPtr());
        if (!content_->start(stage_.registry(), err)) {
            stage_.debug("cannot load the scene '" + path_ + "': " + err);
            unload();
            return;
        }
        // Completion is posted, so whatever the starting scene posted itself runs first. An unload
        // or a new load in between changes the token and cancels it.
        stage_.post([this, tok, self] {
            if (self.expired() || tok != token_ || !content_) return;
            loading_ = false;
            if (completion_) {
                // A copy is called, because the callback may replace completion_ or bring down
                // this holder while it runs.
                auto fn = completion_;
                fn();
            }
        });
    });
}

// ---- Stage -----------------------------------------------------------------------------------

Stage::Stage(SceneLibrary& lib, const Registry& reg, Clock& clock, Random& random, SoundBackend& sound)
    : lib_(lib), reg_(reg), clock_(clock), random_(random), sound_(sound), root_(std::make_shared<Layer>()) {
    root_->setName("window");
    root_->stageRoot_ = true;
}

Stage::~Stage() {
    // Holders end their scenes as the tree goes.
    root_->removeAllChildren();
    // Posted calls may hold the last reference to an unloaded scene. They go while the stage's
    // other members still exist.
    posted_.clear();
}

void Stage::debug(const std::string& text) {
    debugLog.push_back(text);
    if (debugLog.size() > 5000) debugLog.erase(debugLog.begin(), debugLog.begin() + 1000);
    if (!quiet) std::cerr << text << std::endl;
}

void Stage::post(std::function<void()> fn) { posted_.emplace_back(now(), std::move(fn)); }

void Stage::addInstance(SceneInstance* s) { instances_.push_back(s); }

void Stage::removeInstance(SceneInstance* s) {
    instances_.erase(std::remove(instances_.begin(), instances_.end(), s), instances_.end());
}

Connection Stage::addTimer(SceneInstance* owner, double ms, std::function<void()> fn) {
    auto t = std::make_shared<Timer>();
    // A negative delay counts as none. The timer then runs in the current or next round of runDue,
    // not inside this call.
    t->due = now() + std::max(0.0, ms);
    t->owner = owner;
    t->fn = std::move(fn);
    timers_.push_back(t);
    return Connection(t);
}

Connection Stage::addWindowListener(SceneInstance* owner, PointerType t, PointerHandler fn) {
    return windowListeners_[static_cast<int>(t)].connect(std::move(fn), owner);
}

Connection Stage::addCatchUp(SceneInstance* owner, std::function<void()> fn) { return catchUp_.connect(std::move(fn), owner); }

// Withdraws all that the scene has on the stage but does not destroy it; that is left to the owner
// of the instance. A second call does nothing.
void Stage::endInstance(SceneInstance* s) {
    if (!s->alive) return;
    // Set first, so that a frame dispatch under way stops and connections asked for from here on
    // come back empty.
    s->alive = false;
    s->enterFrame_.clear();
    // Timers are only marked, and runDue sweeps them out at its next round.
    for (auto& t : timers_)
        if (t->owner == s) t->live = false;
    for (auto& w : windowListeners_) w.disconnectOwner(s);
    catchUp_.disconnectOwner(s);
    for (auto it = channels_.begin(); it != channels_.end();) {
        if (it->second.owner == s) {
            if (now() < it->second.endsAt) sound_.stop(it->first);
            it = channels_.erase(it);
        } else {
            ++it;
        }
    }
    if (Element* d = dragged())
        if (d->scene() == s) stopDrag();
    removeInstance(s);
}

// Puts a new scene on the beat of the first running one. With now at 100, a step of 40 and a scene
// that ticks next at 110 every 20, the limit is 140 and the new scene starts at 130. If no beat
// falls after now, it starts one full step from now.
double Stage::firstTick(double step) const {
    double at = now() + step;
    if (!shareTicks || instances_.empty()) return at;
    // The last tick of a scene already running at or before one step from now.
    const SceneInstance* s = instances_.front();
    double theirs = 1000.0 / s->fps();
    double t = s->nextTickAt + std::floor((at - s->nextTickAt) / theirs) * theirs;
    return t > now() ? t : at;
}

// Gives the time to wake for next: now if calls are posted, and kNever if nothing waits. Still
// scenes are left out, so they do not wake the window.
double Stage::nextDue() const {
    if (!posted_.empty()) return now();
    double due = kNever;
    for (const auto& t : timers_)
        if (t->live) due = std::min(due, t->due);
    for (auto* s : instances_)
        if (!s->still()) due = std::min(due, s->nextTickAt);
    return due;
}

// The ticks of a still scene change nothing until something else happens: a timer, a posted event
// or the tick of a scene that is not still. Those before it are passed over on the scene's own
// beat rather than run (or, in the window, skipped all at once after a long sleep), so that a
// scene that starts to play again plays from its next beat.
void Stage::passStillTicks(double until) {
    // A posted call may set a still scene playing, so no tick can be passed over until it has run.
    if (!posted_.empty()) return;
    double first = kNever;
    for (const auto& t : timers_)
        if (t->live) first = std::min(first, t->due);
    std::vector<SceneInstance*> still;
    for (auto* s : instances_) {
        if (s->nextTickAt > until) continue;
        if (s->still()) still.push_back(s);
        else first = std::min(first, s->nextTickAt);
    }
    // With until at 1000, a timer at 250 and a still scene due at 100 every 40, the tick moves to
    // 140, 180, 220 and 260 and stops there. The timer runs first and may wake the scene, which
    // then plays from 260.
    for (auto* s : still) {
        double step = 1000.0 / s->fps();
        while (s->nextTickAt <= until && s->nextTickAt < first) s->nextTickAt += step;
    }
}

void Stage::runDue(double until) {
    // The rounds are capped, so handlers that keep setting timers due at once cannot hold this
    // loop for ever.
    for (int guard = 0; guard < 1000000; ++guard) {
        while (!posted_.empty()) {
            // Taken off the queue before it runs, since the call may post more. Those run in this
            // same loop, ahead of the next timer or tick.
            auto item = std::move(posted_.front());
            posted_.pop_front();
            // Event time only moves forward within a run, even when an item was stamped earlier
            // than the one before it.
            eventTime_ = std::max(eventTime_, item.first);
            item.second();
        }
        // The earliest due timer or tick; cancelled timers go.
        std::erase_if(timers_, [](const std::shared_ptr<Timer>& t) { return !t->live; });
        int timerIdx = -1;
        double tDue = 1e300;
        // The strict comparison lets timers due at the same moment run in the order they were set.
        for (size_t i = 0; i < timers_.size(); ++i)
            if (timers_[i]->due < tDue) {
                tDue = timers_[i]->due;
                timerIdx = static_cast<int>(i);
            }
        SceneInstance* inst = nullptr;
        double sDue = 1e300;
        for (auto* s : instances_)
            if (s->nextTickAt < sDue) {
                sDue = s->nextTickAt;
                inst = s;
            }
        // At equal times the timer goes before the tick.
        if (timerIdx >= 0 && tDue <= until && tDue <= sDue) {
            // Taken out of the list before its function runs, because that function may add timers
            // and so move the list's storage.
            std::shared_ptr<Timer> t = std::move(timers_[static_cast<size_t>(timerIdx)]);
            timers_.erase(timers_.begin() + timerIdx);
            t->live = false;  // one shot: its connection reads disconnected from now on
            eventTime_ = std::max(eventTime_, tDue);
            t->fn();
            continue;
        }
        if (inst && sDue <= until) {
            double step = 1000.0 / inst->fps();
            eventTime_ = std::max(eventTime_, sDue);
            inst->nextTickAt += step;
            // After a long gap the missed ticks are dropped. With a limit of 200, until at 1000
            // and the next tick at 540, the tick jumps to 1000 and runs once more in this pass. A
            // limit of 0 runs every missed tick.
            if (maxCatchUpMs > 0 && inst->nextTickAt < until - maxCatchUpMs) inst->nextTickAt = until;
            inst->tick();
            continue;
        }
        break;
    }
    // Forget channels that have ended by themselves.
    for (auto it = channels_.begin(); it != channels_.end();) {
        if (it->second.endsAt <= now()) it = channels_.erase(it);
        else ++it;
    }
}

void Stage::process() {
    // A handler that calls process() again gets nothing done; the outer run goes on.
    if (processing_) return;
    processing_ = true;
    double until = clock_.nowMs();
    // The time of the last event is kept within 0 and the present, so events start no later than
    // the clock reads.
    eventTime_ = std::min(std::max(eventTime_, 0.0), until);
    inEvent_ = true;
    passStillTicks(until);
    runDue(until);
    inEvent_ = false;
    eventTime_ = until;
    processing_ = false;
}

// ---- Pointer routing -------------------------------------------------------------------------

namespace {
// Tests a mask's art. The mask's own visibility and the enabled state are not asked, since a
// hidden or disabled mask still shapes what it masks; hidden children are left out.
bool hitsShapes(const Element& e, QPointF windowPt, const QTransform& toWindow) {
    bool ok = true;
    QPointF local = toWindow.inverted(&ok).map(windowPt);
    if (ok && e.hitsContent(local)) return true;
    for (const auto& c : e.children())
        if (c->visible() && hitsShapes(*c, windowPt, c->localTransform() * toWindow)) return true;
    return false;
}
}  // namespace

Element* Stage::hit(Element* e, QPointF p, const QTransform& parentToWindow) {
    // This rules out the whole subtree, so a child of a disabled element cannot be hit either.
    if (!e->visible() || !e->enabled() || e->isMask()) return nullptr;
    QTransform t = e->localTransform() * parentToWindow;
    if (Element* m = e->mask()) {
        QTransform mt = m->parent() ? m->windowTransform() : m->localTransform() * parentToWindow;
        if (!hitsShapes(*m, p, mt)) return nullptr;
    }
    const auto& kids = e->children();
    // Children are tried from last to first and before e's own content, so the last child wins
    // where several overlap.
    for (size_t i = kids.size(); i-- > 0;)
        if (Element* r = hit(kids[i].get(), p, t)) return r;
    bool ok = true;
    QPointF local = t.inverted(&ok).map(p);
    if (ok && e->hitsContent(local)) return e;
    return nullptr;
}

Element* Stage::hitTest(QPointF p) {
    Element* h = hit(root_.get(), p, QTransform());
    // Unnamed shapes and pictures are the art of the element that holds them.
    while (h && h->name().empty() && (h->kind() == Element::Kind::Shape || h->kind() == Element::Kind::Picture) &&
           h->parent() && h->parent() != root_.get())
        h = h->parent();
    return h;
}

void Stage::dispatch(PointerType t, QPointF p, Element* target) {
    // The chain is fixed and held before any handler runs, so the event reaches each of these
    // ancestors even if a handler removes or drops some of them.
    std::vector<ElementPtr> chain;
    for (Element* e = target; e; e = e->parent()) chain.push_back(e->shared_from_this());
    PointerEvent ev;
    ev.type = t;
    ev.window = p;
    ev.target = target;
    for (auto& e : chain) e->dispatch(ev);
}

void Stage::notifyWindow(PointerType t, QPointF p, Element* target) {
    PointerEvent ev{t, p, target, nullptr};
    windowListeners_[static_cast<int>(t)].dispatch(ev);
}

QPointF Stage::holdPoint() const {
    // A held element stops at the window's edge: with the pointer at x = -30 it is held at 0.
    return {std::clamp(pointer_.x(), 0.0, width()), std::clamp(pointer_.y(), 0.0, height())};
}

void Stage::bringHeld() {
    if (auto d = drag_.lock()) {
        if (d->parent()) d->setPos(d->parent()->mapFromWindow(holdPoint()) + dragOffset_);
        else drag_.reset();
    }
    // Called after the dragged element has been placed, so these listeners see it where the
    // pointer holds it.
    catchUp_.dispatch();
}

void Stage::pointerPress(QPointF p) {
    pointer_ = p;
    bringHeld();  // a press acts where the pointer is, not where a tick last drew what it holds
    Element* target = hitTest(p);
    pressTarget_ = target ? target->shared_from_this() : nullptr;
    if (target) dispatch(PointerType::Press, p, target);
    notifyWindow(PointerType::Press, p, target);
}

void Stage::pointerRelease(QPointF p) {
    pointer_ = p;
    bringHeld();  // what is let go lands where the pointer lets it go
    Element* target = hitTest(p);
    // Keeps the target alive through the handlers, as it is used for the click and the window
    // listeners afterwards.
    ElementPtr keepTarget = target ? target->shared_from_this() : nullptr;
    if (target) dispatch(PointerType::Release, p, target);
    // A click goes to the deepest element that both the press and the release fell on.
    ElementPtr pressed = pressTarget_.lock();
    pressTarget_.reset();
    // A target that a release handler took out of the tree gets no click.
    if (pressed && keepTarget && keepTarget->parent()) {
        Element* common = nullptr;
        for (Element* a = keepTarget.get(); a && !common; a = a->parent())
            for (Element* b = pressed.get(); b; b = b->parent())
                if (a == b) {
                    common = a;
                    break;
                }
        // Pressing one part of a button and releasing on another clicks the button. If only the
        // window root is shared, there is no click.
        if (common && common != root_.get()) dispatch(PointerType::Click, p, common);
    }
    notifyWindow(PointerType::Release, p, target);
}

void Stage::pointerMove(QPointF p) {
    pointer_ = p;
    // Only the dragged element follows a move; catch-up listeners are called on a press or a
    // release.
    if (auto d = drag_.lock()) {
        if (d->parent()) d->setPos(d->parent()->mapFromWindow(holdPoint()) + dragOffset_);
        else drag_.reset();
    }
    Element* target = hitTest(p);
    if (target) dispatch(PointerType::Move, p, target);
    notifyWindow(PointerType::Move, p, target);
    updateHover(hitTest(p));  // the handlers may have changed what lies under the pointer
}

void Stage::updateHover(Element* target) {
    std::vector<std::weak_ptr<Element>> chain;
    bool hand = false;
    for (Element* e = target; e; e = e->parent()) {
        if (e->hover()) chain.push_back(e->shared_from_this());
        if (e->hand() || (e->hover())) hand = true;
    }
    hand_ = hand;
    // Only elements whose state differs are marked changed, so moving about within one hovered
    // element causes no repaint from here.
    for (auto& w : hoverChain_)
        if (auto e = w.lock()) {
            bool still = false;
            for (auto& n : chain)
                if (n.lock() == e) still = true;
            if (!still && e->hovered) {
                e->hovered = false;
                e->changed();
            }
        }
    for (auto& w : chain)
        if (auto e = w.lock())
            if (!e->hovered) {
                e->hovered = true;
                e->changed();
            }
    hoverChain_ = std::move(chain);
}

void Stage::startDrag(Element* e) {
    if (!e || !e->parent()) return;
    drag_ = e->shared_from_this();
    // The offset keeps the grabbed spot under the pointer. An element at (50, 20) taken at (60,
    // 25) has the offset (-10, -5), so a pointer at (100, 25) puts it at (90, 20).
    dragOffset_ = e->pos() - e->parent()->mapFromWindow(holdPoint());
}

void Stage::stopDrag() { drag_.reset(); }

// ---- Sound -----------------------------------------------------------------------------------

namespace {
// Where a sound the scene did not write itself comes from: ", from content/library/x.lib:3".
std::string soundSource(const SceneInstance* owner, const SoundDef& s) {
    if (!owner || s.sourceFile.empty() || s.sourceFile == owner->def().sourceFile) return {};
    return ", from " + s.sourceFile + ":" + std::to_string(s.line);
}
}  // namespace

ChannelId Stage::playSound(SceneInstance* owner, const SoundDef& s) {
    ChannelId id = nextId_++;
    double ms = s.file.empty() ? 0 : wavDurationMs(s.file);
    SoundDef played = s;
    if (ms <= 0) {
        if (s.isNarration() && !s.file.empty() && !QFile::exists(QString::fromStdString(s.file))) {
            debug("the narration '" + s.name + "' has no spoken file yet (" + s.file + ")");
        } else if (!s.file.empty()) {
            // Only a WAV whose length can be read goes to the speakers: anything else would fail
            // unheard, and a FIFO would stall whatever opened it.
            double none = 0;
            std::string msg = (owner ? owner->def().sourceFile + ": " : std::string()) + "the sound '" + s.name +
                              "' (" + lib_.contentName(s.file) + soundSource(owner, s) + ") " + wavProblem(s.file, none);
            if (owner) owner->debugOnce(msg);
            else debug(msg);
            played.file.clear();
        }
        // A sound without a readable length still takes up a channel for a made-up time: narration
        // whose text has size 20 lasts 400 + 60 * 20 = 1600 ms, other sounds 500 ms.
        ms = s.isNarration() ? 400.0 + 60.0 * static_cast<double>(s.say.size()) : 500.0;
    }
    channels_[id] = {owner, now() + ms, s.name};
    sound_.start(id, played, ms);
    return id;
}

void Stage::stopSound(ChannelId id) {
    auto it = channels_.find(id);
    if (it == channels_.end()) return;
    if (now() < it->second.endsAt) sound_.stop(id);
    channels_.erase(it);
}

void Stage::stopAllSounds() {
    for (auto& c : channels_)
        if (now() < c.second.endsAt) sound_.stop(c.first);
    channels_.clear();
}

bool Stage::soundPlaying(ChannelId id) const {
    auto it = channels_.find(id);
    // Answered from the length worked out at the start, not by asking the sound backend.
    return it != channels_.end() && now() < it->second.endsAt;
}

// ---- Painting ----------------------------------------------------------------------------------

Stage::Reach Stage::reach(Element* e, bool touch) {
    Reach r;
    if (touch) ++serial_;
    for (Element* a = e; a; a = a->parent()) {
        if (touch) {
            a->paintStale = true;
            a->changeSerial = serial_;
        }
        if (a->isMask()) {
            // A mask shapes what it masks even when hidden; the glows of those reach around it.
            r.inMask = true;
            if (Element* up = a->parent())
                for (const auto& c : up->children())
                    if (c->mask() == a && c->glow()) r.margin = std::max(r.margin, c->glow()->blur + 4);
        } else if (!a->visible()) {
            r.shown = false;
        }
        if (a->glow()) r.margin = std::max(r.margin, a->glow()->blur + 4);
        if (a == root_.get()) r.attached = true;
    }
    return r;
}

void Stage::markDirty(Element* e) {
    Reach r = reach(e, true);
    // Under a hidden ancestor nothing it shows is on the screen; showing the ancestor repaints it.
    if (!r.attached || !r.shown) return;
    double m = r.margin;
    // The old place is added now and the new one only when the painter asks, so an element moved
    // ten times between paints costs its painted box and its last one.
    if (!e->paintedBounds.isNull()) addDirty(e->paintedBounds.adjusted(-m, -m, m, m));
    // A mask keeps no painted box: the place it is about to leave is where it lies now.
    if (r.inMask) addDirty(e->bounds(nullptr).adjusted(-m, -m, m, m));
    // Past 4096 entries the list stops growing and the whole window is repainted.
    if (changed_.size() < 4096) changed_.push_back(e->weak_from_this());
    else dirtyAll_ = true;
}

void Stage::markDirtyArea(Element* e, QRectF window) {
    Reach r = reach(e, true);
    // The tree has been marked stale by now even if nothing is to be repainted, so an element
    // shown later is not taken as unchanged.
    if (!r.attached || !r.shown) return;
    addDirty(window.adjusted(-r.margin, -r.margin, r.margin, r.margin));
}

namespace {
double area(const QRectF& r) { return r.width() * r.height(); }
}  // namespace

void Stage::addDirty(QRectF r) {
    if (r.isNull()) return;
    // A rectangle that overlaps or adjoins another grows it (their box costs no more to paint
    // than the two); past a few rectangles the two whose box adds the least area join.
    for (;;) {
        // The search starts again after each join, since the grown rectangle may now meet others.
        // Two 10 by 10 squares side by side join, as 200 is no more than 100 + 100; with a gap of
        // 90 between them the box would be 2000, so they stay apart.
        auto near = std::find_if(dirty_.begin(), dirty_.end(),
                                 [&](const QRectF& d) { return area(d.united(r)) <= area(d) + area(r); });
        if (near == dirty_.end()) break;
        r = r.united(*near);
        dirty_.erase(near);
    }
    dirty_.push_back(r);
    while (dirty_.size() > kDirtyRects) {
        size_t a = 0, b = 1;
        double least = 1e300;
        for (size_t i = 0; i < dirty_.size(); ++i)
            for (size_t k = i + 1; k < dirty_.size(); ++k) {
                double added = area(dirty_[i].united(dirty_[k])) - area(dirty_[i]) - area(dirty_[k]);
                if (added < least) least = added, a = i, b = k;
            }
        QRectF joined = dirty_[a].united(dirty_[b]);
        // The later index goes first, so that the earlier one still points at its own rectangle.
        dirty_.erase(dirty_.begin() + static_cast<long>(b));
        dirty_.erase(dirty_.begin() + static_cast<long>(a));
        // The joined box is added afresh because it may now overlap others. The list is two
        // shorter by then, so this comes to an end.
        addDirty(joined);
    }
}

std::vector<QRectF> Stage::takeDirtyRegion() {
    QRectF full(0, 0, width(), height());
    for (auto& w : changed_)
        if (auto e = w.lock()) {
            Reach at = reach(e.get(), false);
            if (!at.attached || !at.shown) continue;
            // Bounds are read here, at paint time, with the margin of the element's present
            // ancestors. One that is now hidden or detached is skipped; its painted place was
            // added when it was marked, if it was shown then.
            addDirty(e->bounds(nullptr).adjusted(-at.margin, -at.margin, at.margin, at.margin));
        }
    changed_.clear();
    std::vector<QRectF> region = std::move(dirty_);
    dirty_.clear();
    // Tested after both lists are emptied, so a full repaint leaves nothing over for the next one.
    if (dirtyAll_) {
        dirtyAll_ = false;
        return {full};
    }
    std::vector<QRectF> shown;
    // Parts outside the window are cut off, and an empty list means there is nothing to paint.
    for (const QRectF& r : region)
        if (QRectF in = r.intersected(full); !in.isEmpty()) shown.push_back(in);
    return shown;
}

// Takes the region as well, so a caller uses either this or takeDirtyRegion() for one paint. The
// box is null when nothing has changed.
QRectF Stage::takeDirtyRect() {
    QRectF box;
    for (const QRectF& r : takeDirtyRegion()) box = box.isNull() ? r : box.united(r);
    return box;
}

}  // namespace stage
