#pragma once
// A tab bar controller: its controllers' views over a tab bar. A tap on an
// item asks the delegate (which may refuse), selects the tab (a tap on the
// selected navigation tab pops it to its root) and tells the delegate;
// setting the selection in code asks nobody. The tab bar hides while the
// selected navigation stack holds a pushed controller that hides the bottom bar.
// Subclasses may add their own views (a custom tab bar) to view().

#include <memory>
#include <vector>

#include "uikit/TabBar.h"
#include "uikit/ViewController.h"

namespace uikit {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController&, const ViewControllerPtr&) { return true; }
    virtual void didSelectViewController(TabBarController&, const ViewControllerPtr&) {}
};

class TabBarController : public ViewController {
public:
    TabBarController();
    ~TabBarController() override;
    std::string className() const override { return "UITabBarController"; }

    const std::vector<ViewControllerPtr>& viewControllers() const { return vcs_; }
    void setViewControllers(std::vector<ViewControllerPtr> vcs, bool animated = false);
    size_t selectedIndex() const { return selected_; }
    void setSelectedIndex(size_t index);
    ViewControllerPtr selectedViewController() const;
    void setSelectedViewController(const ViewControllerPtr& vc);

    std::shared_ptr<TabBar> tabBar();
    // The view holding the selected controller's view.
    ViewPtr contentView();

    void setDelegate(const std::shared_ptr<TabBarControllerDelegate>& d) { delegate_ = d; }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

    // What a user's tap on the item at index does.
    void userSelectedIndex(size_t index);
    // Re-checks whether the selected stack hides the bottom bar (called on pushes and pops).
    void updateBottomBarVisibility();

    void loadView() override;
    std::vector<ViewControllerPtr> shownChildren() const override;

private:
    void show(size_t index);
    std::vector<ViewControllerPtr> vcs_;
    size_t selected_ = 0;
    std::shared_ptr<TabBar> tabBar_;
    ViewPtr content_;
    bool barHiddenForStack_ = false;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace uikit
