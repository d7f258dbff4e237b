#pragma once
// The content of the MV detail page: one vertical scroll view holding, over a
// background, the header, the description and the related MVs stacked from
// the top. The view lays itself out, hands its parts' views to the page and
// applies the moves the page asks for when the description unfolds; its top
// cannot be pulled down past the first line.

#include <memory>
#include <string>

#include "catalogue/PartFristView.h"
#include "catalogue/PartSecondView.h"
#include "catalogue/PartThirdView.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/ScrollView.h"

class DetailMvView : public uikit::View, public uikit::ScrollViewDelegate {
    struct Token {};

public:
    static constexpr double kContentHeight = 640;
    static constexpr double kBackgroundHeight = 184;

    static std::shared_ptr<DetailMvView> create(const uikit::Rect& frame);
    DetailMvView(Token, const uikit::Rect& frame) : uikit::View(frame) {}
    std::string className() const override { return "DetailMvView"; }

    std::shared_ptr<PartFristView> fristView;
    std::shared_ptr<PartSecondView> secondView;
    std::shared_ptr<PartThirdView> thirdView;
    std::shared_ptr<TrendsBackgroundView> trendsBackgroundeView;
    const std::shared_ptr<uikit::ScrollView>& theScrollview() const { return theScrollview_; }

    // The parts' views.
    std::shared_ptr<uikit::Label> videoTitleLabel() const { return fristView->videoTitleLabel; }
    std::shared_ptr<uikit::Label> nameLabel() const { return fristView->nameLabel; }
    std::shared_ptr<CachedImageView> videoHeadImage() const { return fristView->videoHeadImage; }
    std::shared_ptr<uikit::Button> playButton() const { return fristView->playButton; }
    std::shared_ptr<uikit::Button> addToPlayListButton() const { return fristView->addToPlayListButton; }
    std::shared_ptr<uikit::Button> favoritesButton() const { return fristView->favoritesButton; }
    std::shared_ptr<uikit::Button> downButton() const { return fristView->downFileButton; }
    std::shared_ptr<uikit::ImageView> playBackView() const { return fristView->playImageView; }
    std::shared_ptr<uikit::Label> contentLabel() const { return secondView->contentLabel; }
    std::shared_ptr<uikit::Button> unfoldButton() const { return secondView->unfoldButton; }
    std::shared_ptr<uikit::TableView> theTableView() const { return thirdView->theTableView; }

    void setScrollViewToTop();
    // The fold button's title (its label) and arrow (its image view).
    std::string unfoldButonTitle() const;
    void setUnfoldButtonTitle(const std::string& title);
    void setUnfoldButtonImage(const std::shared_ptr<uikit::Image>& image);

    // The content grows / shrinks by d (its width stays).
    void pullupDetailView(double d);
    void pulldownDetailView(double d);
    // The description part grows / shrinks by d.
    void pullupSecondPart(double d);
    void pulldownSecondPart(double d);
    // The related-MV part moves down / up by d.
    void movedownThirdPart(double d);
    void moveupThirdPart(double d);
    void showUnfoldButton();
    void hideUnfoldButton();
    // The fold button in front of the description label.
    void bringSecondViewToFront();
    // The folded layout: content height, background, description part, related part.
    void restoreView();

    // Pins the top: an offset above the content's top goes back to 0.
    void scrollViewDidScroll(uikit::ScrollView& scrollView) override;

private:
    void build();
    void resizeContent(double d);
    void resizeSecondPart(double d);
    void moveThirdPart(double d);
    uikit::Rect thirdPartFrame() const;

    std::shared_ptr<uikit::ScrollView> theScrollview_;
};
