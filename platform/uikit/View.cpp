/*
 * Implements views, drawing contexts, the animation engine and layers. Property setters record
 * their old and new values; inside an animation block, the singleton engine turns them into active
 * animations on the view, logs them, and groups them so that one timer per block runs its
 * completion. Any request for layout or display sets a shared dirty flag and schedules a pass that
 * lays out, then draws, every visible window's tree. Superview links are weak and subview lists
 * strong. Hierarchy changes send the will/did superview and window callbacks in a fixed order.
 */
#include "uikit/View.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/Bounded.h"
#include "base/RunLoop.h"
#include "uikit/GestureRecognizer.h"
#include "uikit/Internal.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"

namespace uikit {

// ---------------------------------------------------------------------------
// Drawing

void DrawContext::saveState() { saved_.push_back(ctm_); }

// Unbalanced restores are ignored, and the current transform stays as it is.
void DrawContext::restoreState() {
    if (saved_.empty()) return;
    ctm_ = saved_.back();
    saved_.pop_back();
}

// The new step applies to what is drawn first, then the steps before it.
void DrawContext::translate(double dx, double dy) { ctm_ = ctm_.translated(dx, dy); }
void DrawContext::scale(double sx, double sy) { ctm_ = ctm_.scaled(sx, sy); }

// The rect is stored already mapped through the current transform, so the ops record positions in
// the context's base coordinates.
void DrawContext::drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color) {
    DrawOp op;
    op.kind = DrawOp::Text;
    op.text = text;
    op.rect = mapped(rect);
    op.font = font;
    op.color = color;
    ops_.push_back(std::move(op));
}

void DrawContext::drawText(const std::string& text, Point at, const Font& font, const Color& color) {
    // The point form sizes the rect to the text's unconstrained size in that font.
    drawText(text, Rect{at, font.sizeOfText(text)}, font, color);
}

void DrawContext::drawImage(const std::shared_ptr<Image>& image, const Rect& rect) {
    if (!image) return;
    DrawOp op;
    op.kind = DrawOp::ImageOp;
    op.image = image;
    op.rect = mapped(rect);
    ops_.push_back(std::move(op));
}

void DrawContext::drawImage(const std::shared_ptr<Image>& image, Point at) {
    if (image) drawImage(image, Rect{at, image->size()});
}

void DrawContext::fillRect(const Rect& rect, const Color& color) {
    DrawOp op;
    op.kind = DrawOp::Fill;
    op.rect = mapped(rect);
    op.color = color;
    ops_.push_back(std::move(op));
}

// Name used in animation records for the old-style transition API.
std::string transitionName(ViewAnimationTransition t) {
    switch (t) {
        case ViewAnimationTransition::None: return "none";
        case ViewAnimationTransition::FlipFromLeft: return "flipFromLeft";
        case ViewAnimationTransition::FlipFromRight: return "flipFromRight";
        case ViewAnimationTransition::CurlUp: return "curlUp";
        case ViewAnimationTransition::CurlDown: return "curlDown";
    }
    return "none";
}

// Bits 20 to 22 of the options hold the transition: options containing 3 << 20 give curlUp.
static std::string optionsTransitionName(AnimationOptions o) {
    switch ((o >> 20) & 7) {
        case 1: return "flipFromLeft";
        case 2: return "flipFromRight";
        case 3: return "curlUp";
        case 4: return "curlDown";
        case 5: return "crossDissolve";
        case 6: return "flipFromTop";
        case 7: return "flipFromBottom";
    }
    return "none";
}

// ---------------------------------------------------------------------------
// Animation engine

struct AnimationEngine {
    // One open animation block. Nested blocks stack, and only the innermost one records changes.
    struct Context {
        double duration = 0.2;
        double delay = 0;
        AnimationOptions options = 0;
        std::function<void(bool)> completion;
        // Id shared by every animation this block starts; it is also the key of its Group.
        int group = 0;
        // Set once any change became an animation; commit uses it to pick the timer.
        bool recorded = false;
        bool suppress = false;  // changes inside a transition are not animated
        struct PendingTransition {
            std::weak_ptr<View> view;
            std::string name;
        };
        std::vector<PendingTransition> transitions;
    };
    // Completion and animated views of one committed block. The views are weak, so a released view
    // is not kept alive for its completion.
    struct Group {
        std::function<void(bool)> completion;
        std::vector<std::weak_ptr<View>> views;
        // 0 means no timer; finish tests it before cancelling.
        base::RunLoop::Token timer = 0;
        bool done = false;
    };

    static constexpr size_t kLogKept = 500;

    std::vector<Context> stack;
    std::vector<AnimationRecord> log;
    std::map<int, Group> groups;
    int nextGroup = 1;
    bool enabled = true;

    // Single process-wide engine, reached from View's static methods.
    static AnimationEngine& get() {
        static AnimationEngine e;
        return e;
    }

    // Returns no context outside any block, when animations are disabled, or when the innermost
    // block suppresses changes. recordChange then leaves the already-stored value unanimated.
    Context* current() {
        if (stack.empty() || !enabled) return nullptr;
        Context& c = stack.back();
        if (c.suppress) return nullptr;
        return &c;
    }

    // Group ids keep increasing from 1 and are not reused, even after reset.
    void begin(double duration, double delay, AnimationOptions options, std::function<void(bool)> completion) {
        Context c;
        c.duration = duration;
        c.delay = delay;
        c.options = options;
        c.completion = std::move(completion);
        c.group = nextGroup++;
        stack.push_back(std::move(c));
    }

    void addActive(View& v, Context& c, const std::string& property, std::vector<double> from,
                   std::vector<double> to, const std::string& transition) {
        // A newer animation of the same property interrupts the running one.
        for (auto it = v.animations_.begin(); it != v.animations_.end();) {
            // Interrupting ends the older block's whole group with finished false, which removes
            // its animations from every view it touched. Entries of the same block are kept, so
            // setting alpha twice in one block leaves two entries, the later one read by
            // presentationValue.
            if (it->property == property && it->group != c.group) {
                int g = it->group;
                it = v.animations_.erase(it);
                finish(g, false);
            } else {
                ++it;
            }
        }
        // The start time includes the delay. Unless AllowUserInteraction was set, the entry blocks
        // touches to the view while it exists.
        double now = base::RunLoop::main().now();
        View::ActiveAnimation a{c.group, property, from, to, now + c.delay, c.duration,
                                (c.options & AnimationOption::AllowUserInteraction) != 0};
        v.animations_.push_back(a);
        AnimationRecord r;
        r.view = std::static_pointer_cast<View>(v.shared_from_this());
        r.viewClass = v.className();
        r.viewTag = v.tag();
        r.property = property;
        r.from = std::move(from);
        r.to = std::move(to);
        r.transition = transition;
        r.startTime = now + c.delay;
        r.duration = c.duration;
        r.delay = c.delay;
        r.options = c.options;
        r.group = c.group;
        log.push_back(std::move(r));
        // Only the newest records are kept: the log would otherwise grow (and
        // keep every animated view's memory) for as long as the process runs.
        base::keepNewest(log, kLogKept);
        // operator[] creates the group on first use; commit fills in its completion later.
        Group& g = groups[c.group];
        g.views.push_back(std::static_pointer_cast<View>(v.shared_from_this()));
        c.recorded = true;
    }

    // Pops the innermost block. Transitions registered during the block become "transition"
    // animations here, after the changes ran, so they count as recorded and get the normal timer.
    void commit() {
        if (stack.empty()) return;
        Context c = std::move(stack.back());
        stack.pop_back();
        for (auto& t : c.transitions) {
            if (auto v = t.view.lock()) {
                c.suppress = false;
                addActive(*v, c, "transition", {}, {}, t.name);
            }
        }
        Group& g = groups[c.group];
        g.completion = std::move(c.completion);
        int id = c.group;
        if (!c.recorded) {
            // Nothing animatable changed: done on the next turn.
            g.timer = base::RunLoop::main().after(0, [id] { get().finish(id, true); });
            return;
        }
        if (c.options & AnimationOption::Repeat) return;  // runs until removed
        // The timer covers delay plus duration: a duration of 0.3 with a delay of 0.1 calls finish
        // after 0.4 seconds.
        g.timer = base::RunLoop::main().after(c.delay + c.duration, [id] { get().finish(id, true); });
    }

    // Unknown or already finished ids return at once. The group's animations are stripped from
    // every living view before the completion runs.
    void finish(int id, bool finished) {
        auto it = groups.find(id);
        if (it == groups.end() || it->second.done) return;
        Group& g = it->second;
        g.done = true;
        if (g.timer) base::RunLoop::main().cancel(g.timer);
        for (auto& wv : g.views) {
            if (auto v = wv.lock()) {
                auto& a = v->animations_;
                a.erase(std::remove_if(a.begin(), a.end(), [id](const View::ActiveAnimation& x) { return x.group == id; }),
                        a.end());
            }
        }
        // The completion is moved out and the group erased before it is called, so the completion
        // can start new blocks without touching this entry.
        auto completion = std::move(g.completion);
        groups.erase(it);
        if (!completion) return;
        // Natural ends call the completion now. Interrupted ends post it to a later run-loop turn,
        // because interruption happens inside another block's setter.
        if (finished) {
            completion(true);
        } else {
            base::RunLoop::main().post([completion] { completion(false); });
        }
    }

    // Used by internal::resetAnimations. It drops open blocks, the log and pending groups without
    // running completions; timers already scheduled then find no group and return.
    void reset() {
        stack.clear();
        log.clear();
        groups.clear();
        enabled = true;
    }
};

void internal::resetAnimations() { AnimationEngine::get().reset(); }

// ---------------------------------------------------------------------------
// Layout pass scheduling

namespace {
// observing records that the turn observer is installed; dirty records that some view needs layout
// or display.
struct PassState {
    bool observing = false;
    bool dirty = false;
};
PassState& passState() {
    static PassState s;
    return s;
}
// Called by every setNeedsLayout and setNeedsDisplay. Many marks in one turn coalesce into one
// pass, because both the posted task and the observer check the dirty flag first.
void markDirty() {
    PassState& s = passState();
    // A posted pass makes sure a turn comes even when nothing else is queued;
    // the turn observer runs it after whatever work made the change.
    if (!s.dirty || !base::RunLoop::main().hasPendingWork()) {
        base::RunLoop::main().post([] {
            if (passState().dirty) View::runLayoutPass();
        });
    }
    s.dirty = true;
    // The observer is installed once; observing stays set afterwards.
    if (!s.observing) {
        s.observing = true;
        base::RunLoop::main().addTurnObserver([] {
            if (passState().dirty) View::runLayoutPass();
        });
    }
}
}  // namespace

void internal::resetLayoutPass() { passState() = PassState{}; }

// The flag is cleared first, so marks made during layout or drawing schedule another pass. Every
// window is laid out before any is drawn, so drawing sees final frames.
void View::runLayoutPass() {
    passState().dirty = false;
    auto windows = Window::visibleWindows();
    for (auto& w : windows) w->layoutTree();
    for (auto& w : windows) w->displayTree();
}

// ---------------------------------------------------------------------------
// View

View::View() : layer_(this) {}

// The frame is stored as a bounds size plus a center; the bounds origin starts at 0.
View::View(const Rect& frame) : layer_(this) {
    bounds_ = Rect{0, 0, frame.width(), frame.height()};
    center_ = frame.center();
}

// Layer timers are registered with this view as their owner, so cancelAll(this) drops any still
// pending.
View::~View() {
    if (!layer_.timers_.empty()) base::RunLoop::main().cancelAll(this);
}

// A view controller, when set, comes before the superview in the responder chain.
std::shared_ptr<Responder> View::nextResponder() const {
    if (auto vc = viewController_.lock()) return vc;
    return superview_.lock();
}

View* View::superviewRaw() const { return superview_.lock().get(); }

// The frame is derived: the bounds size is centred on the origin, transformed, then moved to
// center. A 100x40 view at center (50, 20) has the frame {0, 0, 100, 40}; scaled by 2, it has
// {-50, -20, 200, 80}.
Rect View::frame() const {
    Rect local{-bounds_.width() / 2, -bounds_.height() / 2, bounds_.width(), bounds_.height()};
    Rect r = transform_.isIdentity() ? local : transform_.apply(local);
    return r.offsetBy(center_.x, center_.y);
}

static std::vector<double> rectValues(const Rect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
static std::vector<double> pointValues(Point p) { return {p.x, p.y}; }
static std::vector<double> transformValues(const Transform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
static std::vector<double> colorValues(const Color& c) { return {c.red, c.green, c.blue, c.alpha}; }

// Sets the center and recovers the bounds size by undoing the transform's scale: with a scale of
// 2, a 200x80 frame gives 100x40 bounds. For a transform that only swaps the axes, width and
// height trade places. Any other transform leaves the size unchanged.
void View::setFrame(const Rect& f) {
    Rect old = frame();
    Size oldSize = bounds_.size;
    center_ = f.center();
    if (transform_.isIdentity()) {
        bounds_.size = {f.width(), f.height()};
    } else if (transform_.b == 0 && transform_.c == 0 && transform_.a != 0 && transform_.d != 0) {
        bounds_.size = {f.width() / std::fabs(transform_.a), f.height() / std::fabs(transform_.d)};
    } else if (transform_.a == 0 && transform_.d == 0 && transform_.b != 0 && transform_.c != 0) {
        bounds_.size = {f.height() / std::fabs(transform_.c), f.width() / std::fabs(transform_.b)};
    }
    recordChange("frame", rectValues(old), rectValues(frame()));
    // Only a size change resizes subviews and requests layout and display; a pure move does
    // neither.
    if (!(oldSize == bounds_.size)) {
        resizeSubviews(oldSize);
        setNeedsLayout();
        setNeedsDisplay();
    }
}

void View::setBounds(const Rect& b) {
    Rect old = bounds_;
    bounds_ = b;
    recordChange("bounds", rectValues(old), rectValues(b));
    // A changed origin shifts where subviews appear, so they need layout, but this view needs no
    // redraw.
    if (!(old.size == b.size)) {
        resizeSubviews(old.size);
        setNeedsLayout();
        setNeedsDisplay();
    } else if (!(old.origin == b.origin)) {
        setNeedsLayout();
    }
}

void View::setCenter(Point c) {
    Point old = center_;
    center_ = c;
    recordChange("center", pointValues(old), pointValues(c));
}

void View::setTransform(const Transform& t) {
    Transform old = transform_;
    transform_ = t;
    recordChange("transform", transformValues(old), transformValues(t));
}

// Out-of-range alpha is clamped first: 1.5 is stored and animated as 1.
void View::setAlpha(double a) {
    a = std::clamp(a, 0.0, 1.0);
    double old = alpha_;
    alpha_ = a;
    recordChange("alpha", {old}, {a});
}

// Not animatable: no change is recorded. Hiding resigns a first responder inside this subtree.
void View::setHidden(bool h) {
    if (hidden_ == h) return;
    hidden_ = h;
    if (h) {
        if (auto fr = std::dynamic_pointer_cast<View>(Responder::currentFirstResponder())) {
            if (fr->isDescendantOf(this)) fr->resignFirstResponder();
        }
    }
    setNeedsDisplay();
}

void View::setBackgroundColor(const Color& c) {
    Color old = backgroundColor_;
    backgroundColor_ = c;
    recordChange("backgroundColor", colorValues(old), colorValues(c));
    setNeedsDisplay();
}

// Setters call this after storing the new value, so the model is already final and only the
// animation is added. A view whose weak_from_this is expired is skipped; for example, a background
// colour set inside a constructor.
void View::recordChange(const std::string& property, std::vector<double> from, std::vector<double> to) {
    AnimationEngine& e = AnimationEngine::get();
    AnimationEngine::Context* c = e.current();
    if (!c || weak_from_this().expired()) return;
    // BeginFromCurrentState starts from the in-flight value instead of the last model value.
    if (c->options & AnimationOption::BeginFromCurrentState) from = presentationValue(property, from);
    e.addActive(*this, *c, property, std::move(from), std::move(to), {});
}

// Uses the last-added animation of the property and interpolates linearly by elapsed time. For
// alpha 0 to 1 over 0.4 s, read 0.1 s after start, the value is 0.25. While the delay lasts,
// progress clamps to 0. A size mismatch between from and to falls back to the model value.
std::vector<double> View::presentationValue(const std::string& property, std::vector<double> model) const {
    const ActiveAnimation* a = nullptr;
    for (const auto& x : animations_)
        if (x.property == property) a = &x;
    if (!a || a->from.size() != a->to.size()) return model;
    double now = base::RunLoop::main().now();
    double p = a->duration <= 0 ? 1 : std::clamp((now - a->start) / a->duration, 0.0, 1.0);
    std::vector<double> v(a->from.size());
    for (size_t i = 0; i < v.size(); ++i) v[i] = a->from[i] + (a->to[i] - a->from[i]) * p;
    return v;
}

double View::presentationAlpha() const { return presentationValue("alpha", {alpha_})[0]; }

Point View::presentationCenter() const {
    auto v = presentationValue("center", pointValues(center_));
    return {v[0], v[1]};
}

Transform View::presentationTransform() const {
    auto v = presentationValue("transform", transformValues(transform_));
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

// A frame animation takes priority. Otherwise the frame is rebuilt the way frame() does it, from
// the separately animated bounds, center and transform.
Rect View::presentationFrame() const {
    for (const auto& x : animations_) {
        if (x.property == "frame") {
            auto v = presentationValue("frame", rectValues(frame()));
            return {v[0], v[1], v[2], v[3]};
        }
    }
    auto b = presentationValue("bounds", rectValues(bounds_));
    Point c = presentationCenter();
    Transform t = presentationTransform();
    Rect local{-b[2] / 2, -b[3] / 2, b[2], b[3]};
    return (t.isIdentity() ? local : t.apply(local)).offsetBy(c.x, c.y);
}

bool View::isAnimating() const { return !animations_.empty(); }

// Group ids are collected before clearing. Each group is then ended unfinished, which also removes
// its entries from other views.
void View::removeAllAnimations() {
    std::vector<int> groups;
    for (const auto& a : animations_) groups.push_back(a.group);
    animations_.clear();
    for (int g : groups) AnimationEngine::get().finish(g, false);
}

// --- hierarchy -------------------------------------------------------------

std::shared_ptr<Window> View::window() const {
    const View* v = this;
    while (true) {
        auto s = v->superview_.lock();
        if (!s) break;
        v = s.get();
        if (auto w = dynamic_cast<const Window*>(v)) {
            // keep walking: windows are roots, but a window inside a view is unusual
            (void)w;
        }
    }
    // Only a root that is a Window counts; a view in a detached tree has no window.
    auto w = dynamic_cast<const Window*>(v);
    if (!w) return nullptr;
    return std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(w->shared_from_this()));
}

// Appending puts the view on top, where hitTest tries it first.
void View::addSubview(const ViewPtr& view) { insertAt(view, subviews_.size()); }

void View::insertSubview(const ViewPtr& view, size_t index) { insertAt(view, index); }

// The index is taken before the move. If the view already sits earlier in this list, removing it
// shifts the sibling down by one, hence the decrement. For [A, B, C], inserting A below C turns
// idx 2 into 1 and gives [B, A, C].
void View::insertSubviewBelow(const ViewPtr& view, const ViewPtr& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // An unknown sibling falls back to appending on top.
    if (it == subviews_.end()) return addSubview(view);
    size_t idx = static_cast<size_t>(it - subviews_.begin());
    if (view && view->superviewRaw() == this) {
        auto cur = std::find(subviews_.begin(), subviews_.end(), view);
        if (static_cast<size_t>(cur - subviews_.begin()) < idx) --idx;
    }
    insertAt(view, idx);
}

void View::insertSubviewAbove(const ViewPtr& view, const ViewPtr& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) return addSubview(view);
    size_t idx = static_cast<size_t>(it - subviews_.begin()) + 1;
    if (view && view->superviewRaw() == this) {
        auto cur = std::find(subviews_.begin(), subviews_.end(), view);
        if (static_cast<size_t>(cur - subviews_.begin()) < idx) --idx;
    }
    insertAt(view, idx);
}

void View::insertAt(const ViewPtr& view, size_t index) {
    // Null, self and this view's ancestors are ignored, so no cycle can form.
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    if (view->superviewRaw() == this) {
        // Moving within the same superview: no hierarchy notifications.
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
        // The index is clamped to the end of the list.
        subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
        return;
    }
    // Both windows are read before anything moves, because detaching changes the view's window.
    auto oldWindow = view->window();
    auto newWindow = window();
    // Order: willMoveToSuperview, then willMoveToWindow over the subtree, detaching from the old
    // parent (with its willRemoveSubview), linking, didAddSubview, didMoveToSuperview, and finally
    // didMoveToWindow over the subtree.
    view->willMoveToSuperview(this);
    if (oldWindow != newWindow) view->notifyWindowChange(oldWindow.get(), newWindow.get());
    // Holds the view while it is in neither list, since the old superview's list may hold the only
    // strong reference.
    ViewPtr keep = view;
    view->detachFromSuperview(true);
    view->superview_ = std::static_pointer_cast<View>(shared_from_this());
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
    setNeedsLayout();
    didAddSubview(view.get());
    view->didMoveToSuperview();
    if (oldWindow != newWindow) {
        // Each level's subview list is copied, because callbacks may add or remove views.
        std::function<void(View&)> did = [&](View& v) {
            v.didMoveToWindow();
            auto subs = v.subviews_;
            for (auto& s : subs) did(*s);
        };
        did(*view);
    }
    view->setNeedsDisplay();
}

// With notify false, willRemoveSubview is skipped. superview_ is weak, so only a parent's
// subviews_ keeps a child alive.
void View::detachFromSuperview(bool notify) {
    auto s = superview_.lock();
    if (!s) return;
    if (notify) s->willRemoveSubview(this);
    auto& subs = s->subviews_;
    auto it = std::find_if(subs.begin(), subs.end(), [this](const ViewPtr& p) { return p.get() == this; });
    // Keeps this view alive until the function ends, even if the erased entry was its last owner.
    ViewPtr keep;
    if (it != subs.end()) {
        keep = *it;
        subs.erase(it);
    }
    superview_.reset();
    s->setNeedsLayout();
}

void View::notifyWindowChange(Window* oldWindow, Window* newWindow) {
    (void)oldWindow;
    std::function<void(View&)> will = [&](View& v) {
        v.willMoveToWindow(newWindow);
        auto subs = v.subviews_;
        for (auto& s : subs) will(*s);
    };
    will(*this);
    // Leaving every window resigns a first responder inside the subtree; moving to another window
    // keeps it.
    if (!newWindow) {
        if (auto fr = std::dynamic_pointer_cast<View>(Responder::currentFirstResponder())) {
            if (fr->isDescendantOf(this)) fr->resignFirstResponder();
        }
    }
}

// Same callback order as insertAt, but window callbacks are sent only when the view was in a
// window.
void View::removeFromSuperview() {
    auto s = superview_.lock();
    if (!s) return;
    ViewPtr keep = std::static_pointer_cast<View>(shared_from_this());
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
    if (oldWindow) notifyWindowChange(oldWindow.get(), nullptr);
    detachFromSuperview(true);
    didMoveToSuperview();
    if (oldWindow) {
        std::function<void(View&)> did = [&](View& v) {
            v.didMoveToWindow();
            auto subs = v.subviews_;
            for (auto& sv : subs) did(*sv);
        };
        did(*this);
    }
}

void View::bringSubviewToFront(const ViewPtr& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    ViewPtr v = *it;
    subviews_.erase(it);
    subviews_.push_back(v);
}

void View::sendSubviewToBack(const ViewPtr& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    ViewPtr v = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), v);
}

// Out-of-range indices are ignored.
void View::exchangeSubviews(size_t i, size_t j) {
    if (i < subviews_.size() && j < subviews_.size()) std::swap(subviews_[i], subviews_[j]);
}

// A view counts as its own descendant.
bool View::isDescendantOf(const View* view) const {
    if (!view) return false;
    const View* v = this;
    while (v) {
        if (v == view) return true;
        v = v->superviewRaw();
    }
    return false;
}

// Depth-first search, with this view checked first and then subviews in list order; the first
// match wins.
ViewPtr View::viewWithTag(int tag) {
    if (tag_ == tag) return std::static_pointer_cast<View>(shared_from_this());
    for (auto& s : subviews_)
        if (auto found = s->viewWithTag(tag)) return found;
    return nullptr;
}

// --- conversion ------------------------------------------------------------

Point View::toSuperview(Point p) const {
    // Measures from the bounds centre, applies the transform about it, then places the result at
    // center. With bounds {0, 0, 100, 40} at center (50, 20), (0, 0) maps to (0, 0).
    Point rel{p.x - (bounds_.x() + bounds_.width() / 2), p.y - (bounds_.y() + bounds_.height() / 2)};
    if (!transform_.isIdentity()) rel = transform_.apply(rel);
    return {rel.x + center_.x, rel.y + center_.y};
}

Point View::fromSuperview(Point p) const {
    // Exact inverse of toSuperview: remove center, undo the transform, add the bounds centre back.
    Point rel{p.x - center_.x, p.y - center_.y};
    if (!transform_.isIdentity()) rel = transform_.inverted().apply(rel);
    return {rel.x + bounds_.x() + bounds_.width() / 2, rel.y + bounds_.y() + bounds_.height() / 2};
}

namespace {
// The chain from a view up to its root, the view first.
std::vector<const View*> chainOf(const View* v) {
    std::vector<const View*> c;
    while (v) {
        c.push_back(v);
        v = v->superviewRaw();
    }
    return c;
}
}  // namespace

// With a shared root, the point climbs from this view to just below the root, then descends to the
// target. With different roots, both chains also pass through their roots, so the roots' superview
// space serves as screen coordinates.
Point View::convertPointTo(Point p, const View* to) const {
    auto mine = chainOf(this);
    if (!to) {
        // To window (root) coordinates: every view up to, not including, the root.
        for (size_t i = 0; i + 1 < mine.size(); ++i) p = mine[i]->toSuperview(p);
        return p;
    }
    auto theirs = chainOf(to);
    if (mine.back() == theirs.back()) {
        for (size_t i = 0; i + 1 < mine.size(); ++i) p = mine[i]->toSuperview(p);
        for (size_t i = theirs.size() - 1; i-- > 0;) p = theirs[i]->fromSuperview(p);
        return p;
    }
    // Different roots (two windows): through the screen.
    for (size_t i = 0; i < mine.size(); ++i) p = mine[i]->toSuperview(p);
    for (size_t i = theirs.size(); i-- > 0;) p = theirs[i]->fromSuperview(p);
    return p;
}

Point View::convertPointFrom(Point p, const View* from) const {
    if (!from) {
        auto mine = chainOf(this);
        // Descends from the root's child down to this view, skipping the root.
        for (size_t i = mine.size() - 1; i-- > 0;) p = mine[i]->fromSuperview(p);
        return p;
    }
    return from->convertPointTo(p, this);
}

Rect View::convertRectTo(const Rect& r, const View* to) const {
    return mapRect(r, [&](Point q) { return convertPointTo(q, to); });
}

Rect View::convertRectFrom(const Rect& r, const View* from) const {
    if (!from) return mapRect(r, [&](Point q) { return convertPointFrom(q, nullptr); });
    return from->convertRectTo(r, this);
}

Rect View::frameInWindow() const { return convertRectTo(bounds_, nullptr); }

// --- hit-testing -----------------------------------------------------------

bool View::acceptsTouches() const {
    // Hidden, non-interactive and nearly transparent views (alpha under 0.01) take no touches, nor
    // does any view with an animation that disallows interaction. Because hitTest stops here,
    // their subviews are not reached either.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return false;
    for (const auto& a : animations_)
        if (!a.allowsInteraction) return false;
    return true;
}

bool View::pointInside(Point p) const { return bounds_.contains(p); }

// p is in this view's bounds coordinates. Subviews are tried topmost first, on a copy of the list.
// The view itself answers when no subview takes the point.
ViewPtr View::hitTest(Point p) {
    if (!acceptsTouches() || !pointInside(p)) return nullptr;
    auto subs = subviews_;
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        Point q = (*it)->fromSuperview(p);
        if (auto hit = (*it)->hitTest(q)) return hit;
    }
    return std::static_pointer_cast<View>(shared_from_this());
}

// --- layout ----------------------------------------------------------------

void View::setNeedsLayout() {
    needsLayout_ = true;
    markDirty();
}

void View::setNeedsDisplay() {
    needsDisplay_ = true;
    markDirty();
}

// Lays out now, without waiting for the pass; the pass later finds the flags already cleared.
void View::layoutIfNeeded() { layoutTree(); }

void View::layoutTree() {
    if (needsLayout_) {
        // The flag is cleared before layoutSubviews, so a layout that marks itself again runs on
        // the next pass instead of repeating now.
        needsLayout_ = false;
        layoutSubviews();
    }
    auto subs = subviews_;
    for (auto& s : subs) s->layoutTree();
}

void View::displayTree() {
    // A hidden view keeps its flag and old drawing until it is shown; its subviews are still
    // visited.
    if (needsDisplay_ && !hidden_) {
        needsDisplay_ = false;
        DrawContext ctx;
        drawRect(ctx, bounds_);
        // These ops are what contentDescription, visibleTexts and imageNames read, so a view's
        // content shows there only after a pass has drawn it.
        drawing_ = ctx.ops();
    }
    auto subs = subviews_;
    for (auto& s : subs) s->displayTree();
}

void View::drawRect(DrawContext&, const Rect&) {}

Size View::sizeThatFits(Size) const { return bounds_.size; }

// Keeps the frame's origin and applies the fitted size.
void View::sizeToFit() {
    Size s = sizeThatFits(bounds_.size);
    Rect f = frame();
    setFrame({f.x(), f.y(), s.width, s.height});
}

// Returns true when nothing in this subtree is first responder. With force, the resign cannot be
// refused; otherwise the responder's own answer is returned.
bool View::endEditing(bool force) {
    auto fr = std::dynamic_pointer_cast<View>(Responder::currentFirstResponder());
    if (!fr || !fr->isDescendantOf(this)) return true;
    if (force) {
        internal::forceResign(*fr);
        return true;
    }
    return fr->resignFirstResponder();
}

void View::resizeSubviews(Size oldSize) {
    if (!autoresizesSubviews_) return;
    auto subs = subviews_;
    for (auto& s : subs) s->applyAutoresizing(oldSize, bounds_.size);
}

// Spreads each dimension's change over the flexible parts in proportion to their sizes. If the
// superview grows from 100 to 200 wide, a view at x 10, 80 wide, with FlexibleWidth alone becomes
// 180 wide. With FlexibleLeftMargin as well, left grows by 100*10/90 to about 21.1 and width by
// 100*80/90 to about 168.9. The right margin counts in the total and takes its share by the view
// not being moved.
void View::applyAutoresizing(Size oldSuper, Size newSuper) {
    if (autoresizingMask_ == Autoresizing::None) return;
    Rect f = frame();
    // Spreads the change of one dimension over its flexible parts, in proportion to their sizes.
    auto spread = [](double delta, bool flexA, double a, bool flexB, double b, bool flexC, double c, double& outA,
                     double& outB) {
        outA = a;
        outB = b;
        int n = flexA + flexB + flexC;
        if (n == 0 || delta == 0) return;
        double total = (flexA ? a : 0) + (flexB ? b : 0) + (flexC ? c : 0);
        // When every flexible part has size zero, the change is split evenly among them.
        if (total <= 0) {
            if (flexA) outA = a + delta / n;
            if (flexB) outB = b + delta / n;
            return;
        }
        if (flexA) outA = a + delta * (a / total);
        if (flexB) outB = b + delta * (b / total);
    };
    using namespace Autoresizing;
    unsigned m = autoresizingMask_;
    double left, width, top, height;
    spread(newSuper.width - oldSuper.width, m & FlexibleLeftMargin, f.x(), m & FlexibleWidth, f.width(),
           m & FlexibleRightMargin, oldSuper.width - f.maxX(), left, width);
    spread(newSuper.height - oldSuper.height, m & FlexibleTopMargin, f.y(), m & FlexibleHeight, f.height(),
           m & FlexibleBottomMargin, oldSuper.height - f.maxY(), top, height);
    Rect nf{left, top, width, height};
    if (!(nf == f)) setFrame(nf);
}

// --- gestures --------------------------------------------------------------

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    if (!g) return;
    // A recognizer belongs to one view at a time, so adding it here moves it.
    if (auto old = g->view()) old->removeGestureRecognizer(g);
    gestureRecognizers_.push_back(g);
    g->setView(std::static_pointer_cast<View>(shared_from_this()));
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    auto it = std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), g);
    if (it == gestureRecognizers_.end()) return;
    (*it)->setView(nullptr);
    gestureRecognizers_.erase(it);
}

// --- reading ---------------------------------------------------------------

std::string View::contentDescription() const {
    std::string out;
    for (const auto& op : drawing_) {
        if (!out.empty()) out += " ";
        if (op.kind == DrawOp::Text) out += "\"" + op.text + "\"";
        if (op.kind == DrawOp::ImageOp) out += "image=" + op.image->name();
    }
    if (backgroundColor_.patternImage) {
        if (!out.empty()) out += " ";
        out += "pattern=" + backgroundColor_.patternImage->name();
    }
    return out;
}

std::vector<std::string> View::visibleTexts() const {
    std::vector<std::string> out;
    for (const auto& op : drawing_)
        if (op.kind == DrawOp::Text && !op.text.empty()) out.push_back(op.text);
    return out;
}

std::vector<std::string> View::imageNames() const {
    std::vector<std::string> out;
    for (const auto& op : drawing_)
        if (op.kind == DrawOp::ImageOp && op.image) out.push_back(op.image->name());
    if (backgroundColor_.patternImage) out.push_back(backgroundColor_.patternImage->name());
    return out;
}

// Walks to the root. Any hidden or nearly transparent ancestor hides the view, and the root must
// be a visible window.
bool View::isVisibleOnScreen() const {
    const View* v = this;
    const View* last = this;
    while (v) {
        if (v->hidden_ || v->alpha_ < 0.01) return false;
        last = v;
        v = v->superviewRaw();
    }
    auto w = dynamic_cast<const Window*>(last);
    return w && w->isVisible();
}

// --- animations API --------------------------------------------------------

void View::animate(double duration, double delay, AnimationOptions options, std::function<void()> changes,
                   std::function<void(bool)> completion) {
    // The changes run between begin and commit, so their setters record into this block; an
    // animate call nested inside the changes forms its own inner block.
    AnimationEngine& e = AnimationEngine::get();
    e.begin(duration, delay, options, std::move(completion));
    if (changes) changes();
    e.commit();
}

void View::animate(double duration, std::function<void()> changes, std::function<void(bool)> completion) {
    animate(duration, 0, 0, std::move(changes), std::move(completion));
}

void View::transitionWithView(const ViewPtr& view, double duration, AnimationOptions options,
                              std::function<void()> changes, std::function<void(bool)> completion) {
    AnimationEngine& e = AnimationEngine::get();
    e.begin(duration, 0, options, std::move(completion));
    // Without AllowAnimatedContent, the changes made inside are applied at once and only the
    // transition is animated.
    e.stack.back().suppress = !(options & AnimationOption::AllowAnimatedContent);
    if (view) e.stack.back().transitions.push_back({view, optionsTransitionName(options)});
    if (changes) changes();
    e.commit();
}

void View::transitionFromView(const ViewPtr& fromView, const ViewPtr& toView, double duration,
                              AnimationOptions options, std::function<void(bool)> completion) {
    // The transition runs on fromView's superview, or on toView when fromView has none. Without
    // ShowHideTransitionViews, toView takes fromView's place in the container at the same depth.
    auto container = fromView ? fromView->superview() : nullptr;
    // The lambda captures by reference; it runs inside transitionWithView, before this function
    // returns.
    transitionWithView(container ? container : toView, duration, options, [&] {
        if (!fromView || !toView) return;
        if (options & AnimationOption::ShowHideTransitionViews) {
            fromView->setHidden(true);
            toView->setHidden(false);
        } else if (container) {
            container->insertSubviewAbove(toView, fromView);
            fromView->removeFromSuperview();
        }
    }, std::move(completion));
}

// Old-style block with a 0.2 s duration and no options; the name is ignored. It must be paired
// with commitAnimations, and the setters below edit only the innermost open block.
void View::beginAnimations(const std::string&) { AnimationEngine::get().begin(0.2, 0, 0, {}); }

void View::setAnimationDuration(double s) {
    auto& st = AnimationEngine::get().stack;
    if (!st.empty()) st.back().duration = s;
}

void View::setAnimationDelay(double s) {
    auto& st = AnimationEngine::get().stack;
    if (!st.empty()) st.back().delay = s;
}

void View::setAnimationCurve(AnimationOptions curve) {
    auto& st = AnimationEngine::get().stack;
    // Bits 16 and 17 hold the curve, and only they are replaced: options 0x1 with curve 2 << 16
    // give 0x20001.
    if (!st.empty()) st.back().options = (st.back().options & ~(3u << 16)) | (curve & (3u << 16));
}

void View::setAnimationBeginsFromCurrentState(bool v) {
    auto& st = AnimationEngine::get().stack;
    if (st.empty()) return;
    if (v)
        st.back().options |= AnimationOption::BeginFromCurrentState;
    else
        st.back().options &= ~static_cast<unsigned>(AnimationOption::BeginFromCurrentState);
}

void View::setAnimationDidStop(std::function<void(bool)> fn) {
    auto& st = AnimationEngine::get().stack;
    if (!st.empty()) st.back().completion = std::move(fn);
}

void View::setAnimationTransition(ViewAnimationTransition t, const ViewPtr& view, bool) {
    auto& st = AnimationEngine::get().stack;
    if (st.empty() || !view || t == ViewAnimationTransition::None) return;
    st.back().transitions.push_back({view, transitionName(t)});
}

void View::commitAnimations() { AnimationEngine::get().commit(); }

void View::setAnimationsEnabled(bool enabled) { AnimationEngine::get().enabled = enabled; }
bool View::areAnimationsEnabled() { return AnimationEngine::get().enabled; }

const std::vector<AnimationRecord>& View::animationLog() { return AnimationEngine::get().log; }
void View::clearAnimationLog() { AnimationEngine::get().log.clear(); }

// ---------------------------------------------------------------------------
// Layer

void Layer::addAnimation(LayerAnimation animation, const std::string& key) {
    // Adding under an existing key first removes the old animation, whose didStop is then called
    // with false.
    removeAnimation(key);
    // A repeat count above a million counts as forever: no timer is set, and the animation stays
    // until removed. Otherwise the total time is, for example, duration 0.5 with repeatCount 3 and
    // autoreverses giving 3.0 s; counts below 1 still run once.
    bool forever = animation.repeatCount > 1e6;
    double total = animation.duration * std::max(1.0, animation.repeatCount) * (animation.autoreverses ? 2 : 1);
    animations_[key] = std::move(animation);
    if (forever) return;
    // The timer is registered with the owning view, whose destructor cancels it. When it fires,
    // the timer entry is dropped and didStop receives true; the animation itself stays when
    // removedOnCompletion is false.
    timers_[key] = base::RunLoop::main().after(total, [this, key] {
        auto it = animations_.find(key);
        if (it == animations_.end()) return;
        auto stop = it->second.didStop;
        timers_.erase(key);
        if (it->second.removedOnCompletion) animations_.erase(it);
        if (stop) stop(true);
    }, owner_);
}

void Layer::removeAnimation(const std::string& key) {
    auto it = animations_.find(key);
    if (it == animations_.end()) return;
    auto stop = it->second.didStop;
    animations_.erase(it);
    auto t = timers_.find(key);
    if (t != timers_.end()) {
        base::RunLoop::main().cancel(t->second);
        timers_.erase(t);
    }
    // The didStop call for a removal is posted instead of made directly, so the removal completes
    // before it runs.
    if (stop) base::RunLoop::main().post([stop] { stop(false); });
}

void Layer::removeAllAnimations() {
    std::vector<std::string> keys = animationKeys();
    for (auto& k : keys) removeAnimation(k);
    // Also ends the owning view's property animations.
    if (owner_) owner_->removeAllAnimations();
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : animations_) out.push_back(k);
    return out;
}

const LayerAnimation* Layer::animationForKey(const std::string& key) const {
    auto it = animations_.find(key);
    return it == animations_.end() ? nullptr : &it->second;
}

}  // namespace uikit
