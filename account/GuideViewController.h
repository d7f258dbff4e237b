#pragma once
// The guide: three full-screen pages the user swipes through. Type 0 is the
// first-launch guide laid over the window; finishing it (the "go" button on
// the last page, or a drag past it) tells the delegate, which takes it away.
// Type 1 is presented from the More menu; it has a close button and, when
// finished, fades out and dismisses itself.

#include <memory>

#include "account/PagePhotosDataSource.h"
#include "account/PagePhotosView.h"
#include "uikit/Button.h"
#include "uikit/ViewController.h"

class GuideDelegate {
public:
    virtual ~GuideDelegate() = default;
    virtual void touchesLastImage() = 0;
};

class GuideViewController : public uikit::ViewController, public PagePhotosDataSource {
public:
    static constexpr int kPageCount = 3;

    GuideViewController();
    std::string className() const override { return "GuideViewController"; }

    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    void setDelegate(std::weak_ptr<GuideDelegate> delegate) { delegate_ = std::move(delegate); }

    // PagePhotosDataSource
    int numberOfPages() override { return kPageCount; }
    // "GuideIphone5_N.jpg" on the tall screen, "OrderGuide_N.jpg" otherwise (N from 1); null outside the pages.
    std::shared_ptr<uikit::Image> imageAtIndex(int index) override;
    // The user has finished: type 0 tells the delegate; type 1 fades out over
    // half a second and then dismisses itself without animation.
    void touchesLastImage() override;

    // Dismisses the modal guide, animated.
    void closeThisView();

    void viewWillAppear(bool animated) override;

    const std::shared_ptr<PagePhotosView>& pagePhotosView() const { return pagePhotosView_; }
    // Type 1's close button (null for type 0).
    const std::shared_ptr<uikit::Button>& closeButton() const { return closeButton_; }

protected:
    void viewDidLoad() override;

private:
    int type_ = 0;
    std::weak_ptr<GuideDelegate> delegate_;
    std::shared_ptr<PagePhotosView> pagePhotosView_;
    std::shared_ptr<uikit::Button> closeButton_;
};
