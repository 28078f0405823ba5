// Live display elements: the tree that a scene is instantiated into and that screens drive.
// Each job has its file: element.cpp (the tree), shape.cpp, picture.cpp, text.cpp, ink.cpp,
// clip.cpp (timelines), builder.cpp, and looks.cpp with stage/looks.h (what shapes and texts draw,
// kept at device pixels).
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stage/handlers.h"
#include "stage/scenedef.h"

class QPainter;

namespace stage {

class Element;
struct EffectImage;
class Clip;
class TextField;
class SceneInstance;
class Stage;
using ElementPtr = std::shared_ptr<Element>;

enum class PointerType { Press, Release, Click, Move };

struct PointerEvent {
    PointerType type = PointerType::Press;
    QPointF window;             // pointer position in window (stage) coordinates
    Element* target = nullptr;  // the topmost element under the pointer
    Element* current = nullptr;  // the element whose handler runs
};
using PointerHandler = std::function<void(PointerEvent&)>;

// What an element shows of its own as an image at device pixels, blitted unscaled at `at`, with
// the part of it that is not wholly transparent and a part that is wholly opaque (in the image's
// pixels), so that a paint blits only what can show.
struct Look {
    QImage image;
    QPoint at;     // where its top left lies on the device
    QRect inked;   // holds every pixel that is not wholly transparent
    QRect opaque;  // pixels that are all wholly opaque (may be empty)
    bool kept = false;  // a cache holds its image (else only those who show it hold it)
    // Its pixels measured, to be kept; `unmeasured`: all of it counts as inked and none as opaque.
    static Look measured(QImage image, QPoint at);
    static Look unmeasured(QImage image, QPoint at) {
        QRect all = image.rect();
        return {std::move(image), at, all, QRect(), false};
    }
    Look placed(QPoint p) const {
        Look l = *this;
        l.at = p;
        return l;
    }
};

class Element : public std::enable_shared_from_this<Element> {
public:
    enum class Kind { Layer, Clip, Shape, Picture, Text, Ink, Holder };
    explicit Element(Kind k) : kind_(k) {}
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Tree and stacking order (index 0 is the bottom).
    Element* parent() const { return parent_; }
    const std::vector<ElementPtr>& children() const { return children_; }
    void addChild(ElementPtr c);
    void addChildAt(ElementPtr c, size_t index);
    void removeChild(Element* c);
    void removeAllChildren();
    void removeFromParent();
    int indexOf(const Element* c) const;
    // Moves `c` to the stacking position `other` holds now; the elements between move one place.
    void moveToIndexOf(Element* c, Element* other);
    void setChildIndex(Element* c, size_t index);
    void raiseToTop(Element* c);
    Element* child(const std::string& name) const;  // a direct child by name
    Element* find(const std::string& path) const;   // "a.b.c": children by name, in turn
    ElementPtr ptr() { return shared_from_this(); }
    // True while the element lies in the stage's tree (its ancestors reach the stage's root).
    bool onStage() const;

    // Properties.
    double x() const { return x_; }
    double y() const { return y_; }
    QPointF pos() const { return {x_, y_}; }
    void setPos(double x, double y);
    void setPos(QPointF p) { setPos(p.x(), p.y()); }
    double scaleX() const { return sx_; }
    double scaleY() const { return sy_; }
    void setScale(double s) { setScale(s, s); }
    void setScale(double sx, double sy);
    double rotation() const { return rot_; }
    void setRotation(double degrees);
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool enabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool hover() const { return hover_; }
    void setHover(bool h) { hover_ = h; }
    bool hand() const { return hand_; }
    void setHand(bool h) { hand_ = h; }

    // Coordinates.
    QTransform localTransform() const;
    QTransform windowTransform() const;  // local to window
    QPointF mapToWindow(QPointF p) const { return windowTransform().map(p); }
    QPointF mapFromWindow(QPointF p) const;
    QPointF mapTo(const Element* other, QPointF p) const;
    // The axis-aligned box of everything the element shows, in `space`'s coordinates (null: window).
    QRectF bounds(const Element* space = nullptr) const;
    // Own content's box in local coordinates (not counting children).
    virtual QRectF contentBounds() const { return {}; }
    // True when the point (local) lies on the element's own shapes.
    virtual bool hitsContent(QPointF local) const { (void)local; return false; }

    // Pointer handlers: wired to this element, they also get events that bubble up from children.
    Connection on(PointerType t, PointerHandler h);
    bool hasHandlers(PointerType t) const;
    // Runs the handlers of this element for an event (used by the stage's routing).
    void dispatch(PointerEvent& e);

    // Effects.
    void setGlow(std::optional<Glow> g);
    const std::optional<Glow>& glow() const { return glow_; }
    void setTint(std::optional<Tint> t);
    const std::optional<Tint>& tint() const { return tint_; }
    void setMask(Element* m);  // `m` is usually a sibling; it is not drawn and takes no pointer
    Element* mask() const { return mask_.lock().get(); }
    bool isMask() const { return maskUsers_ > 0; }

    // The text field `txt` of this element (itself if it is a text field), or null.
    TextField* textField();
    std::string text();
    void setText(const std::string& t);

    // The scene instance the element belongs to, and its stage.
    SceneInstance* scene() const { return scene_; }
    void setScene(SceneInstance* s) { scene_ = s; }
    Stage* stage() const;

    // Timeline bookkeeping for elements placed by a clip's timeline.
    int placement = -1;        // index in the parent symbol's children, or -1 when code added it
    static constexpr int kUnderTimeline = -2;  // code-added, kept under the timeline's elements
    bool scripted = false;     // code moved it: keyframes no longer apply
    const ElementDef* def = nullptr;

    // Painting (the stage calls these).
    virtual void paintContent(QPainter& p) const { (void)p; }
    // Its own content as it shows through `toDevice` as an image to blit; false when it is drawn
    // by paintContent instead.
    virtual bool look(const QTransform& toDevice, Look& out) const {
        (void)toDevice;
        (void)out;
        return false;
    }
    // What paintContent may touch, in local coordinates.
    virtual QRectF paintReach() const { return contentBounds(); }
    // A part of what paintContent draws that it covers wholly with opaque colour (local
    // coordinates; empty when none is known).
    virtual QRectF opaqueArea() const { return {}; }
    QRectF paintedBounds;  // window box at the last paint
    bool paintStale = true;  // it or something inside it changed since the last paint
    bool moved = true;       // its place changed: everything inside it lies elsewhere now
    bool hovered = false;
    uint64_t changeSerial = 0;  // the stage's change count when it or something inside it last changed
    std::unique_ptr<EffectImage> effectImage;  // its look with its effects (render.cpp)
    bool effectsRefused = false;  // its effects did not fit the budget: it is shown plainly

    void changed();  // tells the stage that what the element shows has changed
    void changedPlace();  // as changed(), and its children moved with it
    void changedArea(QRectF local);  // only this part of what it shows has changed

protected:
    std::vector<ElementPtr> children_;

private:
    void attach(ElementPtr c);
    Kind kind_;
    std::string name_;
    Element* parent_ = nullptr;
    double x_ = 0, y_ = 0, sx_ = 1, sy_ = 1, rot_ = 0, alpha_ = 1;
    bool visible_ = true, enabled_ = true, hover_ = false, hand_ = false;
    std::optional<Glow> glow_;
    std::optional<Tint> tint_;
    std::weak_ptr<Element> mask_;
    int maskUsers_ = 0;
    SceneInstance* scene_ = nullptr;
    using Handlers = HandlerList<PointerEvent&>;
    std::unique_ptr<Handlers[]> handlers_;  // one list per pointer event type, made when first wired
    friend class Clip;
    friend class Stage;
    bool stageRoot_ = false;  // the stage's own root: the top of every tree that is shown
};

// What an element with effects (glow, tint, mask, hover light) looks like at device pixels, kept
// until it or something inside it changes, so that a paint over it only blits.
struct EffectImage {
    EffectImage(QImage img, QRect device);
    ~EffectImage();
    EffectImage(const EffectImage&) = delete;
    EffectImage& operator=(const EffectImage&) = delete;
    QImage image;
    QRect device;  // where it lies in device pixels
    QTransform toDevice, maskToDevice;
    uint64_t serial = 0;  // the stage's change count it shows
};

// The looks an element drew lately (shape, text, picture), to keep only those it shows again: an
// element that stands still or pulses through the same frames shows a look again, one that an
// animation scales or moves on every frame does not, even when another element showed it before.
class RecentLooks {
public:
    // True when the look was among the recent ones; it is recent from now on.
    bool again(size_t look) {
        for (size_t k : looks_)
            if (k == look) return true;
        looks_[next_++ % looks_.size()] = look;
        return false;
    }

private:
    std::array<size_t, 32> looks_{};
    size_t next_ = 0;
};

// A plain container.
class Layer : public Element {
public:
    Layer() : Element(Kind::Layer) {}
};

class Shape : public Element {
public:
    Shape(QPainterPath path, Style style);
    QRectF contentBounds() const override;
    bool hitsContent(QPointF local) const override;
    void paintContent(QPainter& p) const override;
    bool look(const QTransform& toDevice, Look& out) const override;
    QRectF opaqueArea() const override;
    const QPainterPath& path() const { return path_; }

private:
    QPainterPath path_;
    Style style_;
    uint64_t lookId_;  // what it draws, for the looks shared by shapes that draw the same
    mutable RecentLooks recent_;
    mutable std::optional<QRectF> opaque_;  // its opaqueArea, once asked for
    mutable std::optional<QPainterPath> outline_;  // the stroke that takes the pointer, once asked for
};

// An SVG or bitmap picture scaled into its box.
class Picture : public Element {
public:
    Picture(std::string file, QRectF box) : Element(Kind::Picture), file_(std::move(file)), box_(box) {}
    QRectF contentBounds() const override { return box_; }
    bool hitsContent(QPointF local) const override { return box_.contains(local); }
    void paintContent(QPainter& p) const override;
    bool look(const QTransform& toDevice, Look& out) const override;
    const std::string& file() const { return file_; }

private:
    std::string file_;
    QRectF box_;
    mutable RecentLooks recent_;
};

class TextField : public Element {
public:
    TextField(QRectF box, TextStyle style) : Element(Kind::Text), box_(box), style_(std::move(style)) {}
    const std::string& value() const { return text_; }
    void setValue(const std::string& t);
    QRectF contentBounds() const override { return box_; }
    bool hitsContent(QPointF local) const override { return box_.contains(local); }
    void paintContent(QPainter& p) const override;
    bool look(const QTransform& toDevice, Look& out) const override;
    QRectF paintReach() const override;
    TextStyle& style() { return style_; }

private:
    QRectF box_;
    TextStyle style_;
    std::string text_;
    // Where its glyphs may reach, for the text, style and box it was measured for.
    struct Extent {
        std::string text;
        TextStyle style;
        QRectF box, reach;
    };
    mutable Extent extent_;
    mutable RecentLooks recent_;
};

// A drawing layer: straight, opaque, round-capped segments, each in the width and colour set when
// it was drawn. It takes the pointer where ink lies, except over the elements it lets through.
// What it costs follows what is drawn: a few segments (a line of a matching screen) are kept and
// painted as lines; past that, the ink is rasterised into tiles at device pixels, made only where
// ink lies, so memory follows the inked area and painting and hit tests stay flat however much is
// drawn. A new segment repaints only its own box.
class Ink : public Element {
public:
    Ink();
    void lineStyle(double width, QColor colour);
    void moveTo(QPointF p);
    void lineTo(QPointF p);
    void clear();
    size_t segments() const { return segs_.size(); }
    QRectF contentBounds() const override { return inked_; }
    bool hitsContent(QPointF local) const override;
    void paintContent(QPainter& p) const override;
    // The pointer reaches `e` through the ink wherever `e` lies (controls that ink must never
    // lock out).
    void letThrough(Element& e);
    // The bytes of raster the layer holds now.
    size_t rasterBytes() const;

    static constexpr size_t kVectorSegments = 48;  // up to this many, no raster at all
    static constexpr int kTile = 128;              // tile edge in device pixels

private:
    struct Seg {
        QPointF a, b;
        float width;
        QRgb colour;
    };
    void rasterise(const Seg& s) const;
    bool ensureTiles(double scale) const;
    QImage& tile(int tx, int ty) const;
    bool hitsSegments(QPointF local) const;

    QPointF pen_;
    double width_ = 4;
    QColor colour_ = Qt::black;
    QRectF inked_;
    std::vector<Seg> segs_;
    std::vector<std::weak_ptr<Element>> through_;
    mutable std::map<std::pair<int, int>, QImage> tiles_;
    mutable double tileScale_ = 0;  // device pixels per unit of the tiles; 0: no raster
};

// A clip: an element with a timeline of numbered, labelled frames.
class Clip : public Element {
public:
    explicit Clip(std::shared_ptr<const SymbolDef> def);
    int currentFrame() const { return frame_; }
    int totalFrames() const { return total_; }
    bool playing() const { return playing_; }
    void play();
    void stop();
    void gotoAndStop(int frame);
    void gotoAndPlay(int frame);
    bool gotoAndStop(const std::string& label);
    bool gotoAndPlay(const std::string& label);
    int frameOf(const std::string& label) const;  // 0 when unknown
    // Code run when the clip shows `frame` (after the content's own actions of that frame).
    Connection onFrame(int frame, std::function<void()> fn);
    const SymbolDef* symbol() const { return def_.get(); }
    std::shared_ptr<const SymbolDef> symbolPtr() const { return def_; }
    // Runs the clip on another timeline of the same children in the same order (their spans, keys
    // and actions may differ), keeping what it has built: a screen times a clip to what the
    // machine gives (a story's pictures to its spoken words). False, and nothing changed, when
    // the children differ.
    bool retime(std::shared_ptr<const SymbolDef> def);

    // Advances one frame if playing (the stage's tick).
    void tick();
    // Builds the children of the current frame and runs its actions (first appearance).
    void enter();
    // Data for a clip kind bound from code.
    struct Behavior {
        virtual ~Behavior() = default;
    };
    std::unique_ptr<Behavior> behavior;
    QRectF contentBounds() const override { return {}; }

private:
    void showFrame(int f, bool runActions);
    void syncChildren();
    void applyKeys(Element& e, const ElementDef& d) const;
    std::shared_ptr<const SymbolDef> def_;
    int frame_ = 1, total_ = 1;
    bool playing_ = true;
    int gotoDepth_ = 0;
    std::map<int, HandlerList<>> frameFns_;
    friend class Builder;
};

// Draws an image unscaled at whole device pixels (a part of it: `source`), whatever the painter's
// transform.
void blit(QPainter& p, QPoint at, const QImage& img, QRect source = QRect());

// Lets the rendered pictures least recently painted go until at most `bytes` are kept.
void keepRenderedPictures(qint64 bytes);
// Lets the looks of shapes and texts least recently painted go until at most `bytes` are kept.
void keepLooks(qint64 bytes);
// The bytes held by the looks of shapes and texts, and by pictures (rendered and decoded).
qint64 keptLookBytes();
qint64 keptPictureBytes();

// The size a picture file has of its own (an SVG's view box, a bitmap's pixels).
QSizeF pictureNaturalSize(const std::string& file);
// Why a picture file cannot be shown (a folder, empty, malformed, an SVG that refers to other
// files, ...), or empty when it can.
const std::string& pictureProblem(const std::string& file);

// Builds live elements from definitions.
class Builder {
public:
    Builder(std::shared_ptr<const SceneDef> scene, SceneInstance* inst) : scene_(std::move(scene)), inst_(inst) {}
    // A new instance of a symbol of the scene (first frame, its own label, scale 1).
    std::shared_ptr<Clip> symbol(const std::string& name);
    ElementPtr element(const ElementDef& d);
    std::shared_ptr<Clip> clip(std::shared_ptr<const SymbolDef> def);

private:
    std::shared_ptr<const SceneDef> scene_;
    SceneInstance* inst_;
};

}  // namespace stage
