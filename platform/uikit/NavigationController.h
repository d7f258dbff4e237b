#pragma once
// A navigation controller: a stack of controllers under a navigation bar.
// Pushes and pops send the appearance calls (ViewController.h) while the
// controller is on screen; animated ones finish after 0.35 s on the run-loop
// clock (a new push or pop first finishes the running one). Its bar is built
// by NavigationBar::make() (the product's bar class) unless set per controller.

#include <memory>
#include <vector>

#include "uikit/NavigationBar.h"
#include "uikit/ViewController.h"

namespace uikit {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController&, const ViewControllerPtr&, bool animated) {
        (void)animated;
    }
    virtual void didShowViewController(NavigationController&, const ViewControllerPtr&, bool animated) {
        (void)animated;
    }
};

class NavigationController : public ViewController {
public:
    NavigationController();
    explicit NavigationController(const ViewControllerPtr& root);
    ~NavigationController() override;
    std::string className() const override { return "UINavigationController"; }
    std::shared_ptr<TabBarItem> tabBarItem() override;

    const std::vector<ViewControllerPtr>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<ViewControllerPtr> vcs, bool animated = false);
    void pushViewController(const ViewControllerPtr& vc, bool animated);
    ViewControllerPtr popViewControllerAnimated(bool animated);
    std::vector<ViewControllerPtr> popToViewController(const ViewControllerPtr& vc, bool animated);
    std::vector<ViewControllerPtr> popToRootViewControllerAnimated(bool animated);
    ViewControllerPtr topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    // The top controller, or the controller it presents.
    ViewControllerPtr visibleViewController() const;

    std::shared_ptr<NavigationBar> navigationBar();
    // Before the view loads: the bar of this controller comes from this factory.
    void setNavigationBarFactory(NavigationBar::Factory f) { barFactory_ = std::move(f); }
    bool navigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    void setDelegate(const std::shared_ptr<NavigationControllerDelegate>& d) { delegate_ = d; }
    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

    // True while an animated push or pop runs.
    bool isTransitioning() const { return static_cast<bool>(pending_); }

    void loadView() override;
    std::vector<ViewControllerPtr> shownChildren() const override;

private:
    Rect contentFrame();
    void adopt(const ViewControllerPtr& vc);
    void transition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool animated, bool push,
                    std::vector<ViewControllerPtr> released);
    void finishPending();
    void syncBar();
    // While a push or pop animates the application takes no touches, as on the phone.
    void ignoreTouches(bool ignore);

    std::vector<ViewControllerPtr> stack_;
    std::shared_ptr<NavigationBar> bar_;
    NavigationBar::Factory barFactory_;
    bool barHidden_ = false;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    std::function<void()> pending_;
    int serial_ = 0;
    bool ignoringTouches_ = false;
};

}  // namespace uikit
