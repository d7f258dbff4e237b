/*
 * Builds a page of a label, an image view, a hidden label and a button under a navigation
 * controller inside a window, then reads it back through ScreenReader. The dump text must be the
 * same on repeated calls and for a second, identical tree. The queries find views by tag, image
 * name, class name, type and text fragment. Text in hidden views must appear in neither the dump
 * nor the screen text.
 */
#include "UikitFixture.h"

using namespace uikit;

namespace {
class Page : public ViewController {
public:
    std::string className() const override { return "LibraryPage"; }
    void viewDidLoad() override {
        auto label = std::make_shared<Label>(Rect{10, 10, 200, 20});
        label->setText("我的订阅");
        label->setTag(7);
        view()->addSubview(label);
        // The name is looked up with a ".png" suffix. The dump shows it without the suffix, and a
        // query with "@2x.png" still matches it.
        auto icon = std::make_shared<ImageView>(Image::named("MyMusic_WX_UserOrder.png"));
        icon->setFrame({250, 10, 30, 30});
        view()->addSubview(icon);
        auto hidden = std::make_shared<Label>(Rect{10, 40, 100, 20});
        hidden->setText("secret");
        hidden->setHidden(true);
        view()->addSubview(hidden);
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame({10, 70, 60, 30});
        button->setTitle("Back");
        button->setBackgroundImage(Image::named("return"));
        view()->addSubview(button);
    }
};
}  // namespace

TEST_F(UikitTest, DumpTreeIsStableAndScreenTextReadsTheVisibleTexts) {
    auto build = [] {
        auto window = std::make_shared<Window>();
        auto page = std::make_shared<Page>();
        page->setTitle("Library");
        auto nav = std::make_shared<NavigationController>(page);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        return window;
    };
    auto w1 = build();
    std::string first = ScreenReader::dumpTree();
    EXPECT_EQ(ScreenReader::dumpTree(), first);
    EXPECT_NE(first.find("UIWindow level=0 (0,0,320,480)\n"), std::string::npos);
    // Each view's y in the window is 64 more than in the page: the label moves from 10 to 74 and
    // the button from 70 to 134.
    EXPECT_NE(first.find("    UILabel tag=7 (10,74,200,20) \"我的订阅\"\n"), std::string::npos) << first;
    EXPECT_NE(first.find("UIImageView (250,74,30,30) image=MyMusic_WX_UserOrder"), std::string::npos) << first;
    EXPECT_NE(first.find("UIButton (10,134,60,30) title=\"Back\" bg=return"), std::string::npos) << first;
    // The hidden label's text is left out of the dump.
    EXPECT_EQ(first.find("secret"), std::string::npos);

    // A second, equal tree dumps the same.
    w1->setHidden(true);
    // This equality holds only if the hidden first window is left out of the dump.
    auto w2 = build();
    EXPECT_EQ(ScreenReader::dumpTree(), first);

    // The navigation title comes first, then the label, then the button's title. "secret" is
    // absent because its label is hidden.
    EXPECT_EQ(ScreenReader::screenText(), (std::vector<std::string>{"Library", "我的订阅", "Back"}));
    EXPECT_EQ(ScreenReader::viewsWithTag(7).size(), 1u);
    EXPECT_EQ(ScreenReader::viewsWithImage("MyMusic_WX_UserOrder@2x.png").size(), 1u);
    EXPECT_EQ(ScreenReader::viewsWithImage("return").size(), 1u);
    EXPECT_EQ(ScreenReader::viewsOfClass("UINavigationBar").size(), 1u);
    EXPECT_EQ(ScreenReader::viewsOfType<Button>().size(), 1u);
    // The fragment "订" occurs only in the label's text, so exactly one view matches.
    EXPECT_EQ(ScreenReader::viewsContainingText("订").size(), 1u);
}
