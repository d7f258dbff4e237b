/*
 * Exercises CachedImageView as a 121x66 thumbnail inside a cell-sized parent, with a harness that
 * has no service, so the manual clock alone drives its fades. uikit is reset before and after each
 * test. The tests cover corner rounding, placement and colour of the loading wheel, and its
 * replacement. They also cover how imageLoaded and showImageAnimation cooperate: the image fades
 * in as the wheel fades out, and an interrupted fade leaves the wheel until the next image
 * arrives. The last test covers the tap callback.
 */
#include "core/CachedImageView.h"

#include <gtest/gtest.h>

#include "base/Device.h"
#include "support/Harness.h"

namespace {

struct Delegate : CachedImageViewDelegate {
    int set = 0;
    // Counts notifications that a new image was set.
    void managedImageSet(CachedImageView&) override { ++set; }
};

class CachedImageViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        uikit::resetForTests();
        cell = std::make_shared<uikit::View>(uikit::Rect{0, 0, 320, 88});
        // With this 121x66 frame, the wheel's default centre in local coordinates is (60.5, 33).
        view = std::make_shared<CachedImageView>(uikit::Rect{13, 10.5, 121, 66});
        cell->addSubview(view);
    }
    void TearDown() override { uikit::resetForTests(); }

    krmtest::Harness harness{krmtest::HarnessOptions::withoutService()};
    std::shared_ptr<uikit::View> cell;
    std::shared_ptr<CachedImageView> view;
};

TEST_F(CachedImageViewTest, CornersAreRoundedOnce) {
    view->setImageCorner();
    view->setImageCorner();
    // Calling twice still leaves a 2.5 radius.
    EXPECT_EQ(view->imageView()->layer().cornerRadius, 2.5);
    EXPECT_TRUE(view->imageView()->layer().masksToBounds);
}

TEST_F(CachedImageViewTest, TheWheelSpinsInTheMiddleOfTheThumbnailInTheProductsGreen) {
    view->showLoadingWheel();
    auto wheel = view->loadingWheel();
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->superview(), view);
    EXPECT_EQ(wheel->center(), (uikit::Point{60.5, 33}));
    EXPECT_TRUE(wheel->isAnimating());
    EXPECT_EQ(wheel->color(), uikit::Color::rgb255(112, 144, 31));

    // A second call builds a new wheel and removes the old one from the view.
    view->showLoadingWheel();
    EXPECT_NE(view->loadingWheel(), wheel);
    EXPECT_FALSE(wheel->superview()) << "the old wheel is replaced";

    // A first view puts it where its owner says; below system 5.0 the wheel keeps the style's colour.
    base::Device::current().systemVersion = "4.3";
    view->setIsFirstView(true);
    // For a first view, the centre given here overrides the midpoint.
    view->setFirstViewCenterPoint({51, 28});
    view->showLoadingWheel();
    EXPECT_EQ(view->loadingWheel()->center(), (uikit::Point{51, 28}));
    EXPECT_NE(view->loadingWheel()->color(), uikit::Color::rgb255(112, 144, 31));
}

TEST_F(CachedImageViewTest, ANewImageFadesInWhileTheWheelFadesOut) {
    auto delegate = std::make_shared<Delegate>();
    view->setCallbackOnSetImage(delegate);
    view->showLoadingWheel();
    // Setting an image removes the wheel and informs the delegate exactly once.
    view->imageLoaded(uikit::Image::make("thumb", {120, 68}));
    EXPECT_FALSE(view->loadingWheel()) << "setting the image removes the wheel";
    EXPECT_EQ(delegate->set, 1);

    view->showImageAnimation();
    auto wheel = view->loadingWheel();
    ASSERT_TRUE(wheel);
    // The image starts fully transparent. At 0.25 s, the wheel is at 0.5 alpha and the image at
    // 0.25, so the wheel fades over 0.5 s and the image over 1 s. The wheel goes at 0.5 s, and the
    // image is opaque by 1 s.
    EXPECT_EQ(view->imageView()->presentationAlpha(), 0);
    harness.advance(0.25);
    EXPECT_NEAR(wheel->presentationAlpha(), 0.5, 0.01);
    EXPECT_NEAR(view->imageView()->presentationAlpha(), 0.25, 0.01);
    harness.advance(0.25);
    EXPECT_FALSE(view->loadingWheel());
    EXPECT_FALSE(wheel->superview());
    harness.advance(0.5);
    EXPECT_EQ(view->imageView()->presentationAlpha(), 1);
}

TEST_F(CachedImageViewTest, AnInterruptedFadeLeavesTheWheelUntilTheNextImage) {
    view->imageLoaded(uikit::Image::make("thumb", {120, 68}));
    view->showImageAnimation();
    auto wheel = view->loadingWheel();
    harness.advance(0.2);
    // Stripping the animations before the fade completes means the wheel is never taken down by
    // it. The wheel stays until imageLoaded removes it.
    wheel->removeAllAnimations();
    harness.advance(1);
    EXPECT_EQ(view->loadingWheel(), wheel);
    EXPECT_EQ(wheel->superview(), view);
    view->imageLoaded(uikit::Image::make("next", {120, 68}));
    EXPECT_FALSE(wheel->superview());
}

TEST_F(CachedImageViewTest, ATapReachesTheCallback) {
    int taps = 0;
    view->setCallbackOnImageTap([&](CachedImageView& tapped) {
        EXPECT_EQ(&tapped, view.get());
        ++taps;
    });
    // An empty Touch is enough for touchesEnded to call back with the view itself.
    view->touchesEnded(uikit::Touch{});
    EXPECT_EQ(taps, 1);
}

}  // namespace
