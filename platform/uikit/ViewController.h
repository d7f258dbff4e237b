#pragma once
// A view controller: a lazily loaded view and the appearance life cycle.
//
// Appearance order (the platform's): when B replaces A on screen,
//   A.viewWillDisappear, B.viewWillAppear, A.viewDidDisappear, B.viewDidAppear
// for pushes, pops and tab switches; for a modal presentation of B over A:
//   A.viewWillDisappear, B.viewWillAppear, B.viewDidAppear, A.viewDidDisappear
// and for its dismissal:
//   B.viewWillDisappear, A.viewWillAppear, A.viewDidAppear, B.viewDidDisappear.
// The did-calls of an animated change come when its animation ends on the
// run-loop clock (navigation 0.35 s, modal 0.4 s); containers forward the calls
// to the child they show. Calls come only while the controller is on a shown
// window, and never twice in a row for the same state.
//
// A controller presents at most one controller at a time: presenting from a
// controller (or its container) that already presents one is refused and logged.
// A presented controller that does not allow portrait is shown turned a quarter
// (home button on the right for LandscapeRight): its view's bounds are the
// screen on its side, with a rotation transform on the portrait window.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/Responder.h"
#include "uikit/View.h"

namespace uikit {

class NavigationController;
class TabBarController;
class NavigationItem;
class TabBarItem;
class Window;

constexpr double kNavigationTransitionDuration = 0.35;
constexpr double kModalTransitionDuration = 0.4;

enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 4, LandscapeRight = 3 };
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

class ViewController : public Responder {
public:
    // nibName: the interface-file name the product creates the screen with (recorded only).
    explicit ViewController(std::string nibName = {});
    ~ViewController() override;
    std::string className() const override { return "UIViewController"; }
    std::shared_ptr<Responder> nextResponder() const override;

    const std::string& nibName() const { return nibName_; }

    // The view, loaded on first use: loadView() then viewDidLoad().
    ViewPtr view();
    void setView(const ViewPtr& view);
    bool isViewLoaded() const { return view_ != nullptr; }

    // Life cycle (override; the base versions do nothing).
    virtual void loadView();  // default: a plain view of the application frame
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void didReceiveMemoryWarning() {}
    virtual void viewDidUnload() {}
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) {
        return o == InterfaceOrientation::Portrait;
    }

    // Drives the appearance calls (containers forward them to the child they show).
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    bool isAppeared() const { return appearance_ == Appearance::Appeared; }

    // Title: also the navigation item's and the tab bar item's title.
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    std::shared_ptr<NavigationItem> navigationItem();
    // A navigation controller without an item of its own shows its root controller's.
    virtual std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(const std::shared_ptr<TabBarItem>& item);
    bool hasTabBarItem() const { return tabBarItem_ != nullptr; }

    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool v) { hidesBottomBarWhenPushed_ = v; }
    bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
    void setWantsFullScreenLayout(bool v) { wantsFullScreenLayout_ = v; }
    InterfaceOrientation interfaceOrientation() const { return InterfaceOrientation::Portrait; }

    // Containment.
    std::shared_ptr<ViewController> parentViewController() const;
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Modal presentation.
    void presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                               std::function<void()> completion = {});
    void presentModalViewController(const std::shared_ptr<ViewController>& vc, bool animated) {
        presentViewController(vc, animated);
    }
    void dismissViewController(bool animated, std::function<void()> completion = {});
    void dismissModalViewControllerAnimated(bool animated) { dismissViewController(animated); }
    // The controller this one (or its container) presents, and the one that presented it.
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;
    std::shared_ptr<ViewController> modalViewController() const { return presentedViewController(); }
    ModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle s) { modalTransitionStyle_ = s; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    // Internal, for containers.
    void setParent(ViewController* parent) { parent_ = parent; }
    ViewController* parentRaw() const { return parent_; }
    // The children shown now (the top of a stack, the selected tab).
    virtual std::vector<std::shared_ptr<ViewController>> shownChildren() const { return {}; }
    // Frame for the view of a root or presented controller in a window.
    static Rect fullScreenFrame(bool wantsFullScreen);

protected:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

private:
    ViewController* root();  // the top of the container chain
    void finishPresentation(const std::shared_ptr<ViewController>& host, const std::shared_ptr<ViewController>& vc,
                            std::function<void()> completion, int serial);
    void finishDismissal(const std::shared_ptr<ViewController>& host,
                         const std::vector<std::shared_ptr<ViewController>>& chain, std::function<void()> completion,
                         int serial);

    std::string nibName_;
    ViewPtr view_;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    bool wantsFullScreenLayout_ = false;
    ViewController* parent_ = nullptr;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    std::weak_ptr<View> hostViewSuperview_;
    size_t hostViewIndex_ = 0;
    ModalTransitionStyle modalTransitionStyle_ = ModalTransitionStyle::CoverVertical;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    int transitionSerial_ = 0;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
};

using ViewControllerPtr = std::shared_ptr<ViewController>;

}  // namespace uikit
