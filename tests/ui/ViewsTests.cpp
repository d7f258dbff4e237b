// The error and empty views, the stretchable background and the badge.

#include "WidgetFixture.h"
#include "ui/DealErrorView.h"
#include "ui/NoDataView.h"
#include "ui/SubMessageView.h"
#include "ui/TrendsBackgroundView.h"

TEST_F(WidgetTest, ErrorViewTypesTextsAndPictures) {
    // One row per case: type and optional text in, then the expected two lines, picture name, and
    // the frames of the first label and the picture.
    struct Case {
        int type;
        std::optional<std::string> text;
        std::string first, second, picture;
        uikit::Rect firstFrame, pictureFrame;
    };
    // For type 0 an empty text, and for type 1 an absent one, both fall back to the type's own
    // first line; a non-empty text replaces only the first line. Type 1 puts the label at y 158
    // instead of 173 and uses a 99 by 63 picture.
    const std::vector<Case> cases = {
        {0, std::string(""), "网络无连接", "请检查网络后点击屏幕重试", "nosignal", {0, 173, 320, 21}, {108, 86, 104, 80}},
        {0, std::string("你的网络好像不给力"), "你的网络好像不给力", "请检查网络后点击屏幕重试", "nosignal",
         {0, 173, 320, 21}, {108, 86, 104, 80}},
        {1, std::nullopt, "远程服务器维护中", "请稍后点击屏幕重试", "noServer", {0, 158, 320, 21}, {108, 86, 99, 63}},
        {1, std::string("服务器错误"), "服务器错误", "请稍后点击屏幕重试", "noServer", {0, 158, 320, 21},
         {108, 86, 99, 63}},
    };
    for (const auto& c : cases) {
        auto v = DealErrorView::create(uikit::Rect{0, 0, 320, 416});
        v->setErrorViewWithType(c.type, c.text);
        EXPECT_EQ(v->label()->text(), c.first);
        EXPECT_EQ(v->offLabel()->text(), c.second);
        EXPECT_EQ(v->errorImageView()->image()->name(), c.picture);
        EXPECT_EQ(v->label()->frame(), c.firstFrame);
        EXPECT_EQ(v->errorImageView()->frame(), c.pictureFrame);
        v->setErrorViewWithType(2, std::string("ignored"));  // any other type changes nothing
        EXPECT_EQ(v->label()->text(), c.first);
        EXPECT_EQ(v->errorImageView()->image()->name(), c.picture);
    }
}

TEST_F(WidgetTest, ErrorViewTapRetriesWithTheLastRegistration) {
    auto v = DealErrorView::create(uikit::Rect{0, 0, 320, 416});
    v->setErrorViewWithType(0, std::nullopt);
    root->addSubview(v);
    int first = 0, second = 0;
    // The second registration replaces the first, so only the later callback counts taps.
    v->setCallbackOnClick([&](DealErrorView&) { ++first; });
    v->setCallbackOnClick([&](DealErrorView&) { ++second; });
    uikit::Finger::tap(uikit::Point{160, 300});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // y 180 lies inside the first label's frame, 173 to 194, so a tap on the text retries too.
    uikit::Finger::tap(uikit::Point{160, 180});  // on the text
    EXPECT_EQ(second, 2);
}

TEST_F(WidgetTest, EmptyListRowsAreCentredWithOrWithoutTheIcon) {
    const uikit::Font font = uikit::Font::systemFont(14);
    auto texts = [](const std::shared_ptr<NoDataView>& v) {
        std::vector<std::shared_ptr<uikit::Label>> out;
        for (auto& s : v->subviews())
            if (auto l = std::dynamic_pointer_cast<uikit::Label>(s)) out.push_back(l);
        return out;
    };

    auto plain = NoDataView::create(uikit::Rect{0, 0, 320, 410});
    plain->setImage(uikit::Image::named("Nodata"));
    plain->setFirstText("您没有收藏MV");
    plain->setFirstText("您没有收藏MV");  // equal text: no second label
    plain->setSecondText("去看看吧");
    auto labels = texts(plain);
    ASSERT_EQ(labels.size(), 2u);
    // The second label is exactly as wide as its text in the 14-point system font and centred on x
    // 160, so its x is 160 - a / 2, at y 220 and 22 high; the first label sits at y 190.
    const double a = font.widthOf("去看看吧");
    EXPECT_EQ(labels[1]->frame(), (uikit::Rect{160 - a / 2, 220, a, 22}));
    EXPECT_EQ(labels[0]->frame().y(), 190);

    auto withIcon = NoDataView::create(uikit::Rect{0, 0, 320, 410});
    withIcon->setFirstText("您没有订阅艺人");
    withIcon->setOffImage(uikit::Image::named("AddArtist_Button"));
    withIcon->setIsIcon(true);
    withIcon->setSecondText("订阅艺人点击下面的");
    labels = texts(withIcon);
    ASSERT_EQ(labels.size(), 3u);
    const double t = font.widthOf("订阅艺人点击下面的"), b = font.widthOf(" 按钮");
    // The row holds the second text, the icon and the " 按钮" label and counts 31 points besides the
    // two text widths. Centring it gives rowX = 160 - (t + b + 31) / 2, and the icon starts at
    // rowX + t, y 212.
    const double rowX = 160 - (t + b + 31) / 2;
    EXPECT_EQ(labels[1]->frame().x(), rowX);
    ASSERT_TRUE(withIcon->iconView());
    EXPECT_EQ(withIcon->iconView()->frame().origin, (uikit::Point{rowX + t, 212}));
    EXPECT_EQ(labels[2]->text(), " 按钮");
    EXPECT_EQ(labels[2]->frame().x(), withIcon->iconView()->frame().maxX());
    EXPECT_EQ(screen(), "");  // not on screen: nothing added to the window
}

TEST_F(WidgetTest, TrendsBackgroundSlicesAtCreationAndOnHeightChanges) {
    auto frames = [](const std::shared_ptr<TrendsBackgroundView>& v) {
        return std::vector<uikit::Rect>{v->topSlice()->frame(), v->middleSlice()->frame(), v->bottomSlice()->frame()};
    };
    // A slice that isn't used gets an all-zero frame.
    const uikit::Rect none{0, 0, 0, 0};
    auto tall = TrendsBackgroundView::create(uikit::Rect{0, 0, 320, 159});
    // At height 159 the slices are 114, 8 and 37 high, which sum to 159.
    EXPECT_EQ(frames(tall), (std::vector<uikit::Rect>{{0, 0, 320, 114}, {0, 114, 320, 8}, {0, 122, 320, 37}}));
    EXPECT_EQ(tall->topSlice()->image()->name(), "customBackground1");

    auto small = TrendsBackgroundView::create(uikit::Rect{0, 0, 320, 37});
    // At 37 only the bottom slice remains, taking the whole height.
    EXPECT_EQ(frames(small), (std::vector<uikit::Rect>{none, none, {0, 0, 320, 37}}));

    auto v = TrendsBackgroundView::create(uikit::Rect{0, 0, 320, 100});
    // Through setViewHeight, 160 gives no top slice, a 123-point middle and a 37-point bottom, and
    // 184 gives 114, 33 and 37. Each set sums to the new frame height.
    v->setViewHeight(160);
    EXPECT_EQ(frames(v), (std::vector<uikit::Rect>{none, {0, 0, 320, 123}, {0, 123, 320, 37}}));
    EXPECT_EQ(v->frame().height(), 160);
    v->setViewHeight(184);
    EXPECT_EQ(frames(v), (std::vector<uikit::Rect>{{0, 0, 320, 114}, {0, 114, 320, 33}, {0, 147, 320, 37}}));
    // The middle slice lies on top.
    EXPECT_EQ(v->subviews().back(), v->middleSlice());
}

TEST_F(WidgetTest, BadgeTexts) {
    // A badge created with 0 shows no text and takes the size of its image.
    auto fresh = SubMessageView::create(uikit::Image::named("Badge_Num"), base::Value(0));
    EXPECT_EQ(fresh->countLabel()->text(), "");
    EXPECT_EQ(fresh->frame().size, uikit::Image::named("Badge_Num")->size());

    auto badge = SubMessageView::create(uikit::Image::named("Badge_Num"), base::Value(3));
    EXPECT_EQ(badge->countLabel()->text(), "3");
    badge->setMessageTitle(base::Value(49));
    EXPECT_EQ(badge->countLabel()->text(), "49");
    // Text "50" shows "N"; so do 0 and an empty value set afterwards, while a badge created with 0
    // shows nothing.
    badge->setMessageTitle(base::Value("50"));
    EXPECT_EQ(badge->countLabel()->text(), "N");
    badge->setMessageTitle(base::Value(0));
    EXPECT_EQ(badge->countLabel()->text(), "N");
    badge->setMessageTitle(base::Value());
    EXPECT_EQ(badge->countLabel()->text(), "N");
}

