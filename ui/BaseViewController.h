#pragma once
// The base of the product's screens: a full-screen background, a thin shadow
// under the navigation bar, a loading indicator, a full-page error view that
// retries when tapped, usage-analytics page reports under the screen's class
// name, the hiding of the tab badges, and the custom tab bar's show/hide hook
// used below system version 5.0.
//
// What a screen shows of the user's own data belongs to the login it was
// loaded under. When the login has changed since the screen last appeared
// (logged in, logged out, another user), loginChanged() runs as the screen is
// about to appear again, before the screen's own appearance work: such a
// screen forgets what it showed, so that it reloads (or, logged out, stays
// empty) whatever it had planned for this appearance.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "uikit/ImageView.h"
#include "uikit/ViewController.h"

class DealErrorView;
class KRMLoadingHUD;
class KRMUIButton;
namespace uikit {
class Button;
}

class BaseViewController : public uikit::ViewController {
public:
    static constexpr const char* kLoadingText = "加载中";
    // How list screens tell a failed load: with rows, through the standard error
    // display; without, in the full-page error view of type 0.
    static constexpr const char* kNoNetworkText = "网络无连接,请刷新重试!";
    static constexpr const char* kWeakNetworkText = "你的网络好像不给力";

    explicit BaseViewController(std::string nibName = {});
    std::string className() const override { return "BaseViewController"; }

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Shows or hides the custom tab bar's buttons (only with the custom tab bar).
    virtual void showTabBar(bool show);
    // The same for any screen, also one not built on these bases.
    static void showCustomTabBar(const uikit::ViewController& screen, bool show);

    // Full-page error view: type 0 no network, 1 server failure; nullopt for
    // the type's own text. A second call while it is shown changes nothing.
    void showErrorView(int type, const std::optional<std::string>& errorInfo);
    void hideErrorView();
    // A tap on the error view: retries through refreshViewData() while the
    // network is reachable; the loading indicator stays until the reload ends.
    void cllickErrorView(DealErrorView& view);
    // Reload hook of the screens; empty here.
    virtual void refreshViewData() {}

    void showLoadingView();
    // nullopt shows "加载中".
    void showLoadingView(const std::optional<std::string>& text);
    void hideLoadingView();

    // A navigation-bar button of the product's look without a title: images
    // `image` and `image`_Sel, sized to fit. Bind the action to a weak owner.
    static std::shared_ptr<KRMUIButton> makeBarButton(const std::string& image,
                                                      std::function<void(uikit::Button&)> action);
    // The edit button of a list screen, put on the right of its bar; `toggle`
    // runs on each tap (bind it to a weak owner).
    std::shared_ptr<KRMUIButton> addEditBarButton(std::function<void()> toggle);

    const std::shared_ptr<DealErrorView>& dealErrorView() const { return dealErrorView_; }
    const std::shared_ptr<uikit::ImageView>& shadowView() const { return shadowView_; }
    const std::shared_ptr<KRMLoadingHUD>& loadingView() const { return loadingView_; }

protected:
    // The login changed since the last appearance. Nothing here.
    virtual void loginChanged() {}

private:
    std::shared_ptr<DealErrorView> dealErrorView_;
    std::shared_ptr<uikit::ImageView> shadowView_;
    std::shared_ptr<KRMLoadingHUD> loadingView_;
    bool appeared_ = false;
    unsigned long shownLogin_ = 0;
};
