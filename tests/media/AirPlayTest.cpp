// The AirPlay route: switched by a test and by the volume view's route button.

#include <algorithm>

#include "MediaFixture.h"
#include "media/AirPlayRoute.h"
#include "media/VolumeView.h"
#include "uikit/Finger.h"
#include "uikit/Window.h"

using namespace mediatest;
using namespace media;

namespace {

// Counts the airplay notices the recorder captured from its controller.
size_t airplayCount(const Recorder& r) {
    auto t = r.texts();
    return static_cast<size_t>(std::count(t.begin(), t.end(), "airplay"));
}

}  // namespace

// Only controllers that allow AirPlay follow the route, and each one receives one notice per real
// switch.
TEST_F(MediaTest, TheRouteReachesEveryControllerThatAllowsAirPlay) {
    auto allowing = stream("/mv/100001.mp4");
    auto alsoAllowing = stream("/mv/100002.mp4");
    auto refusing = stream("/mv/100003.mp4");
    allowing->setAllowsAirPlay(true);
    alsoAllowing->setAllowsAirPlay(true);
    Recorder a(allowing), b(alsoAllowing), c(refusing);

    AirPlayRoute::setActive(true);
    EXPECT_TRUE(allowing->airPlayVideoActive());
    EXPECT_TRUE(alsoAllowing->airPlayVideoActive());
    EXPECT_FALSE(refusing->airPlayVideoActive());
    EXPECT_EQ(airplayCount(a), 1u);
    EXPECT_EQ(airplayCount(b), 1u);
    EXPECT_EQ(airplayCount(c), 0u);
    // Allowing it while the route is on makes it active too.
    refusing->setAllowsAirPlay(true);
    // Allowing AirPlay while the route is on activates the controller at once and sends it its
    // first notice.
    EXPECT_TRUE(refusing->airPlayVideoActive());
    EXPECT_EQ(airplayCount(c), 1u);
    AirPlayRoute::setActive(true);  // no change, no word
    EXPECT_EQ(airplayCount(a), 1u);

    // The volume view's route button, tapped on screen, switches it off and on.
    auto window = std::make_shared<uikit::Window>();
    window->makeKeyAndVisible();
    auto volume = std::make_shared<VolumeView>(uikit::Rect{200, 100, 120, 40});
    window->addSubview(volume);
    volume->setShowsVolumeSlider(false);
    // With the slider hidden, the route button is the view's only subview, so it can be tapped
    // directly.
    ASSERT_EQ(volume->subviews().size(), 1u);
    auto button = std::dynamic_pointer_cast<uikit::Button>(volume->subviews().front());
    ASSERT_NE(button, nullptr);
    // The tap turns the route off, deactivates the allowing controllers and sends each one, c now
    // included, a second notice.
    ASSERT_TRUE(uikit::Finger::tap(button));
    EXPECT_FALSE(AirPlayRoute::isActive());
    EXPECT_FALSE(allowing->airPlayVideoActive());
    EXPECT_EQ(airplayCount(a), 2u);
    EXPECT_EQ(airplayCount(c), 2u);
    // A second tap turns the route back on, which gives b its third notice.
    ASSERT_TRUE(uikit::Finger::tap(button));
    EXPECT_TRUE(alsoAllowing->airPlayVideoActive());
    EXPECT_EQ(airplayCount(b), 3u);
    // Clears the uikit state that the key window set up.
    uikit::resetForTests();
}

// Subviews stay in slider-then-button order, and hiding either one removes it. Showing the route
// button twice still leaves only one button.
TEST_F(MediaTest, TheVolumeViewShowsASliderAndOneRouteButtonAsAsked) {
    auto overlay = std::make_shared<uikit::View>(uikit::Rect{0, 0, 480, 320});
    auto volume = std::make_shared<VolumeView>(uikit::Rect{0, 0, 200, 40});
    auto kinds = [&] {
        std::string s;
        for (const auto& v : volume->subviews()) s += v->className() + " ";
        return s;
    };
    overlay->addSubview(volume);
    EXPECT_EQ(kinds(), "UISlider UIButton ");
    volume->setShowsVolumeSlider(false);
    EXPECT_EQ(kinds(), "UIButton ");
    volume->setShowsRouteButton(false);
    EXPECT_EQ(kinds(), "");
    volume->setShowsVolumeSlider(true);
    volume->setShowsRouteButton(true);
    volume->setShowsRouteButton(true);
    EXPECT_EQ(kinds(), "UISlider UIButton ");
    EXPECT_TRUE(volume->showsVolumeSlider());
    EXPECT_TRUE(volume->showsRouteButton());
}
