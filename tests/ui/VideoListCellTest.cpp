// The playlist row: what it shows for a playlist and how it lights up under the finger.

#include <gtest/gtest.h>

#include "support/Harness.h"
#include "ui/VideoListTableViewCell.h"
#include "uikit/Finger.h"
#include "uikit/Image.h"
#include "uikit/Window.h"

using namespace uikit;

namespace {

class VideoListCellTest : public krmtest::HarnessTest {
protected:
    void SetUp() override {
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window->setHidden(true);
        Finger::reset();
    }
    // Builds a cell in the chosen mode and adds it to the window at y 100 with a height of 88, so
    // screen points computed by Finger land on it.
    std::shared_ptr<VideoListTableViewCell> place(bool weixin = false) {
        auto c = VideoListTableViewCell::initWithStyle(TableViewCellStyle::Default, "List", weixin);
        c->setFrame(Rect{0, 100, 320, 88});
        window->addSubview(c);
        return c;
    }
    // An empty name means the cell has no background image.
    static std::string backgroundName(const VideoListTableViewCell& c) {
        auto image = c.cellBackgroundView->image();
        return image ? image->name() : "";
    }
    std::shared_ptr<Window> window;
};

TEST_F(VideoListCellTest, ShowsThePlaylistsTextsAndThumbnail) {
    auto c = place();
    struct Case { base::Value row; std::string title, count, url; };
    // videoCount is accepted as a number or as numeric text, and an array count shows "0". A
    // missing title shows as empty, and a missing thumbnailPic gives an empty URL. The describe
    // text is the same for every row.
    const Case cases[] = {
        {base::Value::dict({{"title", "Night drive"}, {"videoCount", 7}, {"thumbnailPic", "http://img.krm.test/p/7.png"}}),
         "Night drive", "7", "http://img.krm.test/p/7.png"},
        {base::Value::dict({{"title", "Counted as text"}, {"videoCount", "12"}}), "Counted as text", "12", ""},
        {base::Value::dict({{"videoCount", base::Value::array()}}), "", "0", ""},
    };
    for (const auto& k : cases) {
        c->setVideoListTableCellWithData(k.row);
        EXPECT_EQ(c->listTitleLabel->text(), k.title);
        EXPECT_EQ(c->videoCountLabel->text(), k.count);
        EXPECT_EQ(c->listHeadImageView->url(), k.url);
        EXPECT_EQ(c->describeLabel->text(), "收录高清MV");
    }
    // The count is green, the words pale, the unit grey 15 points right of the count's start.
    EXPECT_EQ(c->videoCountLabel->textColor(), media_cell::green());
    EXPECT_EQ(c->describeLabel->textColor(), Color::withWhite(0.5, 0.8));
    EXPECT_EQ(c->unitLabel()->textColor(), Color::rgb255(117, 117, 117));
    EXPECT_EQ(c->unitLabel()->text(), "首");
    // The count's own start plus 15 gives the unit's x, and the count begins past the right edge
    // of the describe label.
    EXPECT_DOUBLE_EQ(c->unitLabel()->frame().origin.x, c->videoCountLabel->frame().origin.x + 15);
    EXPECT_GT(c->videoCountLabel->frame().origin.x, c->describeLabel->frame().origin.x + c->describeLabel->frame().size.width);
    // In normal mode the accessory arrow shows; pick mode hides it.
    EXPECT_FALSE(c->accessoryView()->isHidden());
}

TEST_F(VideoListCellTest, TouchLightsTheRowUntilHalfASecondAfterRelease) {
    auto c = place();
    const std::string plain = backgroundName(*c);
    // Pressing on the title changes the background and whitens the count and describe texts.
    Finger::press(Finger::screenCenterOf(c->listTitleLabel));
    EXPECT_NE(backgroundName(*c), plain);
    EXPECT_EQ(c->videoCountLabel->textColor(), Color::whiteColor());
    EXPECT_EQ(c->describeLabel->textColor(), Color::whiteColor());
    EXPECT_FALSE(c->playImageView());  // not on the thumbnail: no play mark
    Finger::release();
    // The texts stay white 0.4 s after release; by 0.6 s the background and colours are back.
    harness.advance(0.4);
    EXPECT_EQ(c->videoCountLabel->textColor(), Color::whiteColor());
    harness.advance(0.2);
    EXPECT_EQ(backgroundName(*c), plain);
    EXPECT_EQ(c->videoCountLabel->textColor(), media_cell::green());
    EXPECT_EQ(c->describeLabel->textColor(), Color::withWhite(0.5, 0.8));

    // On the thumbnail the play mark shows over it, and leaves with the light.
    Finger::press(Finger::screenCenterOf(c->listHeadImageView));
    ASSERT_TRUE(c->playImageView());
    EXPECT_TRUE(c->containsSubview(c->playImageView().get()));
    Finger::release();
    // The play mark object is kept, but 0.5 s after release it is no longer inside the cell.
    harness.advance(0.5);
    EXPECT_FALSE(c->containsSubview(c->playImageView().get()));
}

TEST_F(VideoListCellTest, WeixinPickModeNeitherLightsNorShowsTheArrow) {
    auto c = place(true);
    EXPECT_TRUE(c->accessoryView()->isHidden());
    const std::string plain = backgroundName(*c);
    // In pick mode a press on the thumbnail leaves the background unchanged and creates no play
    // mark.
    Finger::press(Finger::screenCenterOf(c->listHeadImageView));
    EXPECT_EQ(backgroundName(*c), plain);
    EXPECT_FALSE(c->playImageView());
    EXPECT_TRUE(c->isSuperTouchPoint(Point{60, 40}));  // the thumbnail too selects the row
    Finger::release();
}

}  // namespace
