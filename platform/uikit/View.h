#pragma once
// The view: a rectangle in a tree of views. Headless: nothing is drawn, but
// geometry, hit-testing, layout, the display pass (which records what each
// view draws) and animations behave as on the phone.
//
// Create views with std::make_shared (std::make_shared<View>(Rect{0, 0, 320, 44})).
// A view owns its subviews; its superview and window are weak links.
//
// Layout and display: setNeedsLayout()/setNeedsDisplay() mark a view; at the end
// of each run-loop turn the views of the visible windows are laid out
// (layoutSubviews) and drawn (drawRect) top-down. layoutIfNeeded() lays out at once.
//
// Animations: View::animate(duration, delay, options, changes, completion) runs
// changes at once, so model values are final; the changes of animatable
// properties (frame, bounds, center, transform, alpha, background colour) are
// kept in the animation log (the newest 500 at least, 1,000 at most, so that a
// long session runs in flat memory) with their from/to values and times; presentation
// values interpolate linearly on the run-loop clock; the completion runs with
// true after delay + duration, or with false (on the next turn) when a later
// animation of the same property of the same view, or removeAllAnimations(),
// interrupts it. A block that changes nothing animatable completes on the next turn.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/Color.h"
#include "uikit/Font.h"
#include "uikit/Geometry.h"
#include "uikit/Image.h"
#include "uikit/Layer.h"
#include "uikit/Responder.h"

namespace uikit {

class Window;
class ViewController;
class GestureRecognizer;

using ViewPtr = std::shared_ptr<View>;

namespace Autoresizing {
enum : unsigned {
    None = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};
}

enum class ContentMode {
    ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
    TopLeft, TopRight, BottomLeft, BottomRight
};

// Animation options (bit mask), as on the phone.
namespace AnimationOption {
enum : unsigned {
    None = 0,
    LayoutSubviews = 1 << 0,
    AllowUserInteraction = 1 << 1,
    BeginFromCurrentState = 1 << 2,
    Repeat = 1 << 3,
    Autoreverse = 1 << 4,
    OverrideInheritedDuration = 1 << 5,
    OverrideInheritedCurve = 1 << 6,
    AllowAnimatedContent = 1 << 7,
    ShowHideTransitionViews = 1 << 8,
    CurveEaseInOut = 0 << 16,
    CurveEaseIn = 1 << 16,
    CurveEaseOut = 2 << 16,
    CurveLinear = 3 << 16,
    TransitionNone = 0 << 20,
    TransitionFlipFromLeft = 1 << 20,
    TransitionFlipFromRight = 2 << 20,
    TransitionCurlUp = 3 << 20,
    TransitionCurlDown = 4 << 20,
    TransitionCrossDissolve = 5 << 20,
    TransitionFlipFromTop = 6 << 20,
    TransitionFlipFromBottom = 7 << 20,
};
}
using AnimationOptions = unsigned;

// Transitions of the begin/commit style of animations.
enum class ViewAnimationTransition { None, FlipFromLeft, FlipFromRight, CurlUp, CurlDown };
std::string transitionName(ViewAnimationTransition t);

// One animated change in the log.
struct AnimationRecord {
    std::weak_ptr<View> view;
    std::string viewClass;
    int viewTag = 0;
    std::string property;  // "frame", "bounds", "center", "transform", "alpha", "backgroundColor", "transition"
    std::vector<double> from, to;
    std::string transition;  // for "transition": "flipFromLeft", "curlUp", ...
    double startTime = 0;    // run-loop time the change starts moving (after the delay)
    double duration = 0;
    double delay = 0;
    AnimationOptions options = 0;
    int group = 0;  // records of one animate() call share a group
};

// What drawRect drew: images and texts with their rectangles.
struct DrawOp {
    enum Kind { Text, ImageOp, Fill } kind = Text;
    std::string text;
    std::shared_ptr<Image> image;
    Rect rect;
    Font font;
    Color color;
};

// The context drawRect draws into. Rectangles are recorded in the view's
// coordinates, through the current transform (translate, scale), which
// saveState / restoreState keep and bring back.
class DrawContext {
public:
    void saveState();
    void restoreState();
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color = Color::blackColor());
    void drawText(const std::string& text, Point at, const Font& font, const Color& color = Color::blackColor());
    void drawImage(const std::shared_ptr<Image>& image, const Rect& rect);
    void drawImage(const std::shared_ptr<Image>& image, Point at);
    void fillRect(const Rect& rect, const Color& color);
    const std::vector<DrawOp>& ops() const { return ops_; }

private:
    Rect mapped(const Rect& r) const { return ctm_.apply(r).standardized(); }
    std::vector<DrawOp> ops_;
    Transform ctm_;
    std::vector<Transform> saved_;
};

class View : public Responder {
public:
    View();
    explicit View(const Rect& frame);
    ~View() override;
    std::string className() const override { return "UIView"; }
    std::shared_ptr<Responder> nextResponder() const override;

    // Geometry. frame is derived from center, bounds size and transform.
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    Transform transform() const { return transform_; }
    void setTransform(const Transform& t);

    // Appearance.
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool hidden() const { return hidden_; }
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& c);
    bool clipsToBounds() const { return layer_.masksToBounds; }
    void setClipsToBounds(bool v) { layer_.masksToBounds = v; }
    bool opaque() const { return opaque_; }
    void setOpaque(bool v) { opaque_ = v; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m) { contentMode_ = m; }
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }

    // Behaviour.
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool userInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool v) { userInteractionEnabled_ = v; }
    bool multipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool v) { multipleTouchEnabled_ = v; }
    bool exclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool v) { exclusiveTouch_ = v; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool v) { autoresizesSubviews_ = v; }

    // Hierarchy. Subviews are in drawing order: the last is on top.
    const std::vector<ViewPtr>& subviews() const { return subviews_; }
    ViewPtr superview() const { return superview_.lock(); }
    View* superviewRaw() const;
    std::shared_ptr<Window> window() const;
    void addSubview(const ViewPtr& view);
    void insertSubview(const ViewPtr& view, size_t index);
    void insertSubviewBelow(const ViewPtr& view, const ViewPtr& sibling);
    void insertSubviewAbove(const ViewPtr& view, const ViewPtr& sibling);
    void bringSubviewToFront(const ViewPtr& view);
    void sendSubviewToBack(const ViewPtr& view);
    void exchangeSubviews(size_t index1, size_t index2);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;  // true for the view itself
    bool containsSubview(const View* view) const { return view && view->superviewRaw() == this; }
    // Depth-first, the view itself first.
    ViewPtr viewWithTag(int tag);
    // The view controller whose view this is (null for other views).
    std::shared_ptr<ViewController> viewController() const { return viewController_.lock(); }

    // Conversion between the coordinates of two views of one tree (or through
    // the screen between windows). A null view means the window's coordinates.
    Point convertPointTo(Point p, const View* to) const;
    Point convertPointFrom(Point p, const View* from) const;
    Rect convertRectTo(const Rect& r, const View* to) const;
    Rect convertRectFrom(const Rect& r, const View* from) const;

    // Hit-testing in the view's own coordinates. Skips hidden views, views with
    // alpha < 0.01, views with interaction disabled and views under a running
    // animation that does not allow interaction; subviews are tried last first.
    virtual ViewPtr hitTest(Point p);
    virtual bool pointInside(Point p) const;
    // Whether this view takes touches now (the first three conditions above and the animation one).
    bool acceptsTouches() const;

    // Layout and display.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void drawRect(DrawContext& ctx, const Rect& rect);
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    // What the last display pass drew for this view.
    const std::vector<DrawOp>& drawing() const { return drawing_; }
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    // Ends editing of the first responder inside this view.
    bool endEditing(bool force);
    // Runs the layout and display pass of every visible window now.
    static void runLayoutPass();

    // Hierarchy hooks.
    virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) { (void)subview; }
    virtual void willRemoveSubview(View* subview) { (void)subview; }

    // Gesture recognizers attached to this view.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

    // Reading, for tests and the shell. The content shown by the view itself
    // (a label's text, an image's name), "" when none; dumps use it.
    virtual std::string contentDescription() const;
    // Texts the view shows itself, in reading order (labels, drawn texts).
    virtual std::vector<std::string> visibleTexts() const;
    // Names of the images the view shows itself.
    virtual std::vector<std::string> imageNames() const;
    // Visible to a user: not hidden, alpha >= 0.01, up to its window.
    bool isVisibleOnScreen() const;
    // Frame in the coordinates of its window (or of its root view).
    Rect frameInWindow() const;

    // Animations (see the top of this file).
    static void animate(double duration, double delay, AnimationOptions options, std::function<void()> changes,
                        std::function<void(bool)> completion = {});
    static void animate(double duration, std::function<void()> changes, std::function<void(bool)> completion = {});
    // Transition of a view's content (flip, curl, dissolve from the options).
    static void transitionWithView(const ViewPtr& view, double duration, AnimationOptions options,
                                   std::function<void()> changes, std::function<void(bool)> completion = {});
    // Puts toView in fromView's place (or shows/hides them with ShowHideTransitionViews).
    static void transitionFromView(const ViewPtr& fromView, const ViewPtr& toView, double duration,
                                   AnimationOptions options, std::function<void(bool)> completion = {});
    // Begin/commit style.
    static void beginAnimations(const std::string& name = {});
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(AnimationOptions curve);
    static void setAnimationBeginsFromCurrentState(bool v);
    static void setAnimationDidStop(std::function<void(bool finished)> fn);
    static void setAnimationTransition(ViewAnimationTransition t, const ViewPtr& view, bool cache = true);
    static void commitAnimations();
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    static const std::vector<AnimationRecord>& animationLog();
    static void clearAnimationLog();

    // True while an animation of this view runs.
    bool isAnimating() const;
    // Interrupts this view's running animations (their completions get false).
    void removeAllAnimations();
    // Values as the screen shows them at run-loop time now.
    double presentationAlpha() const;
    Rect presentationFrame() const;
    Point presentationCenter() const;
    Transform presentationTransform() const;

    // Internal: the controller whose view this is.
    void setViewController(const std::shared_ptr<ViewController>& vc) { viewController_ = vc; }

protected:
    // Resizes subviews by their masks after this view's size changed.
    virtual void resizeSubviews(Size oldSize);

private:
    friend class Layer;
    friend struct AnimationEngine;
    struct ActiveAnimation {
        int group;
        std::string property;
        std::vector<double> from, to;
        double start, duration;
        bool allowsInteraction;
    };

    void insertAt(const ViewPtr& view, size_t index);
    void detachFromSuperview(bool notify);
    void notifyWindowChange(Window* oldWindow, Window* newWindow);
    void applyAutoresizing(Size oldSuperSize, Size newSuperSize);
    void recordChange(const std::string& property, std::vector<double> from, std::vector<double> to);
    std::vector<double> presentationValue(const std::string& property, std::vector<double> model) const;
    Point toSuperview(Point p) const;
    Point fromSuperview(Point p) const;
    void layoutTree();
    void displayTree();

    std::weak_ptr<View> superview_;
    std::vector<ViewPtr> subviews_;
    std::weak_ptr<ViewController> viewController_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
    Rect bounds_;
    Point center_;
    Transform transform_;
    double alpha_ = 1;
    bool hidden_ = false;
    Color backgroundColor_;
    bool opaque_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    Layer layer_;
    int tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    unsigned autoresizingMask_ = 0;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
    std::vector<DrawOp> drawing_;
    std::vector<ActiveAnimation> animations_;
};

// Resets the view layer for a test: windows, first responder, keyboard,
// animation log and state, application and screen, and the image manifest
// (back to the bundle's). Unknown image names asked for are kept: see Image.
void resetForTests();

}  // namespace uikit
