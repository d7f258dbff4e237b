// The navigation bar, the selectable label, the switch and nib loading.

#include "WidgetFixture.h"
#include "ui/KRMUILabel.h"
#include "ui/KRMUINavigationBar.h"
#include "ui/KRMUISwitch.h"
#include "ui/PublicTool.h"

TEST_F(WidgetTest, EveryNavigationBarDrawsTheTitleImage) {
    // After install, the toolkit's navigation-bar factory returns KRMUINavigationBar. It draws the
    // title image once across its own bounds, (0, 0, 320, 44), even though its frame starts at y
    // 20.
    KRMUINavigationBar::install();
    auto bar = uikit::NavigationBar::make();
    ASSERT_EQ(bar->className(), "KRMUINavigationBar");
    bar->setFrame({0, 20, 320, 44});
    root->addSubview(bar);
    settle();
    ASSERT_EQ(bar->drawing().size(), 1u);
    EXPECT_EQ(bar->drawing()[0].image->name(), "titleView");
    EXPECT_EQ(bar->drawing()[0].rect, (uikit::Rect{0, 0, 320, 44}));
}

TEST_F(WidgetTest, SelectedLabelSwitchesAndRestoresItsColour) {
    auto label = std::make_shared<KRMUILabel>(uikit::Rect{0, 0, 100, 20});
    const auto grey = uikit::Color::rgb255(117, 117, 117), green = uikit::Color::rgb255(112, 144, 31);
    label->setTextColor(grey);
    label->setTextSelectedColor(green);
    // Selecting remembers the current colour and switches to the selected one. Deselecting puts
    // the remembered colour back.
    label->setSelected(true);
    EXPECT_EQ(label->textColor(), green);
    label->setSelected(true);  // no change: the remembered colour stays grey
    label->setSelected(false);
    EXPECT_EQ(label->textColor(), grey);
}

TEST_F(WidgetTest, SwitchPlacesItsSideTextsByTheKnobAndToggles) {
    auto sw = std::make_shared<KRMUISwitch>(uikit::Rect{200, 10, 94, 27});
    sw->setRow(2);
    sw->setOnText("开");
    sw->setOffText("关");
    root->addSubview(sw);
    int changes = 0;
    sw->addAction([&](uikit::Control&) { ++changes; }, uikit::ControlEvent::ValueChanged);
    settle();
    // The knob is as wide as the switch is high, so it travels 94 - 27 = 67 points. The side texts
    // are placed from this distance.
    const double track = 94 - 27;
    ASSERT_EQ(sw->drawing().size(), 2u);
    // When off, the "on" text sits at -67 + 14 = -53, outside the switch, and the "off" text at 67
    // - 14 = 53.
    EXPECT_EQ(sw->drawing()[0].rect.x(), 0 - track + 14);  // off: the "on" text is out to the left
    EXPECT_EQ(sw->drawing()[1].rect.x(), track - 14);
    uikit::Finger::tap(sw);
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(changes, 1);
    settle();
    // When on, both texts have moved right by 67: to 14 and to 2 × 67 - 14 = 120.
    EXPECT_EQ(sw->drawing()[0].rect.x(), 14);
    EXPECT_EQ(sw->drawing()[1].rect.x(), 2 * track - 14);
    EXPECT_EQ(sw->row(), 2);

    sw->setOnImage(uikit::Image::make("On", {20, 20}));
    sw->setOffImage(uikit::Image::make("Off", {20, 20}));
    settle();
    // With images set, the images are drawn in place of the texts, at (20, 6) and (2 × 67 - 8 =
    // 126, 6).
    EXPECT_EQ(sw->drawing()[0].rect.origin, (uikit::Point{20, 6}));
    EXPECT_EQ(sw->drawing()[1].rect.origin, (uikit::Point{2 * track - 8, 6}));
}

TEST_F(WidgetTest, NibLoadingAnswersTheFirstObjectOfTheClass) {
    // The registered factory yields a plain view, then a label. A lookup returns the first object
    // of the requested class, or null if there is none or the name is not registered.
    PublicTool::registerNib("ArtistCell", [] {
        return std::vector<std::shared_ptr<uikit::Responder>>{std::make_shared<uikit::View>(),
                                                              std::make_shared<KRMUILabel>()};
    });
    EXPECT_TRUE(PublicTool::cellForNibName<KRMUILabel>("ArtistCell"));
    EXPECT_FALSE(PublicTool::cellForNibName<uikit::Button>("ArtistCell"));
    EXPECT_FALSE(PublicTool::cellForNibName<KRMUILabel>("Missing"));
    // Unregistered so later tests do not find the name.
    PublicTool::unregisterNib("ArtistCell");
}
