/*
 * Builds the caption bar in code, laid out as the interface file lays it out. loadFromNib makes
 * the translucent strip and its four outlets (title, name, dots, button), then calls awakeFromNib,
 * which colours the name and adds the badge image view. The setters only pass a text or an image
 * on to those subviews, so they need a bar from loadFromNib: the plain constructor leaves every
 * outlet and the badge null.
 */
#include "catalogue/HomePageNavigationView.h"

#include "uikit/Color.h"
#include "uikit/Font.h"
#include "uikit/Image.h"

using namespace uikit;

HomePageNavigationView::HomePageNavigationView(const Rect& frame) : View(frame) {}

std::shared_ptr<HomePageNavigationView> HomePageNavigationView::loadFromNib() {
    // The interface file's layout: a dark translucent strip, the texts right of
    // the badge, the dots under them and the button at the right end.
    auto bar = std::make_shared<HomePageNavigationView>(Rect{0, 0, kWidth, kHeight});
    bar->setBackgroundColor(Color::rgba(0, 0, 0, 0.6));

    bar->titleLabel_ = std::make_shared<Label>(Rect{66, 5, 190, 20});
    bar->titleLabel_->setFont(Font::boldSystemFont(16));
    bar->titleLabel_->setTextColor(Color::whiteColor());
    bar->titleLabel_->setBackgroundColor(Color::clearColor());
    bar->addSubview(bar->titleLabel_);

    bar->nameLabel_ = std::make_shared<Label>(Rect{66, 28, 190, 16});
    bar->nameLabel_->setFont(Font::systemFont(13));
    bar->nameLabel_->setBackgroundColor(Color::clearColor());
    bar->addSubview(bar->nameLabel_);

    // The dots sit at y 34, inside the name label's band (y 28 to 44), so the dots and the name
    // share the second line.
    bar->pageControl_ = std::make_shared<PageControl>(Rect{70, 34, 180, 16});
    // The dots follow the carousel; a tap on them turns nothing.
    bar->pageControl_->setUserInteractionEnabled(false);
    bar->addSubview(bar->pageControl_);

    bar->playButton_ = std::make_shared<Button>(Rect{262, 16, 48, 48});
    bar->addSubview(bar->playButton_);

    // awakeFromNib runs last because it sets the colour of nameLabel_ and needs that label to
    // exist already.
    bar->awakeFromNib();
    return bar;
}

void HomePageNavigationView::awakeFromNib() {
    // Each colour part is a 0–255 value scaled to the 0–1 range Color::rgba takes; for example,
    // 112 / 255.0 is about 0.44.
    nameLabel_->setTextColor(Color::rgba(112 / 255.0, 144 / 255.0, 31 / 255.0, 1));
    // The badge is the bar's own view and not an outlet; setTitleImage later swaps only its image,
    // keeping this frame.
    titleImage_ = std::make_shared<ImageView>(Image::named("HomePagePlay.png"));
    titleImage_->setFrame(Rect{0, 0, 58, 29});
    addSubview(titleImage_);
}

void HomePageNavigationView::setTitle(const std::string& title) { titleLabel_->setText(title); }

void HomePageNavigationView::setName(const std::string& name) { nameLabel_->setText(name); }

void HomePageNavigationView::setTitleImage(const ImagePtr& image) { titleImage_->setImage(image); }
