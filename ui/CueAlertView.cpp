/*
 * Builds a modal alert panel and animates it onto the shared CueBackground window. The constructor
 * places an optional title, with an error icon for some titles, and an optional message. Buttons
 * are only queued as entries until show() lays them out. height_ grows as each part is placed and
 * is the panel's final height by the time present() sizes it. A button's tag is its entry index
 * plus one: present() uses it to move buttons, and buttonClicked uses it to pick the entry whose
 * block runs after the panel leaves. A delegate hears the index 0.6 seconds after dismissal
 * starts.
 */
#include "ui/CueAlertView.h"

#include <algorithm>
#include <cmath>

#include "base/RunLoop.h"
#include "core/WriteRequest.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/Screen.h"

namespace {

// Fixed button size and layout steps; kRowStep is the vertical space each button row adds to
// height_.
constexpr double kButtonWidth = 126;
constexpr double kButtonHeight = 35;
constexpr double kRowStep = 50;
constexpr double kBorder = 15;

// Shared by every alert. Any alert sets it when its show animation ends, and any alert clears it
// when its dismissal starts, so isShowed() reflects the latest of these events across all alerts.
bool isShowedFlag = false;

const uikit::Font& titleFont() {
    static const uikit::Font f = uikit::Font::systemFont(14);
    return f;
}
const uikit::Font& textFont() {
    static const uikit::Font f = uikit::Font::systemFont(12);
    return f;
}

bool contains(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

// Word-wrapped, multi-line light text on a clear background with a one-point black shadow; used
// for both the title and the message.
void styleTextLabel(uikit::Label& label, const uikit::Font& font, uikit::TextAlignment alignment) {
    label.setFont(font);
    label.setNumberOfLines(0);
    label.setLineBreakMode(uikit::LineBreakMode::WordWrap);
    label.setTextColor(uikit::Color::withWhite(244.0 / 255.0, 1.0));
    label.setBackgroundColor(uikit::Color::clearColor());
    label.setTextAlignment(alignment);
    label.setShadowColor(uikit::Color::blackColor());
    label.setShadowOffset({0, 1});
}

}  // namespace

std::shared_ptr<CueAlertView> CueAlertView::alertWithTitle(const std::optional<std::string>& title,
                                                           const std::optional<std::string>& message) {
    return std::make_shared<CueAlertView>(title, message);
}

bool CueAlertView::isShowed() { return isShowedFlag; }

CueAlertView::CueAlertView(const std::optional<std::string>& title, const std::optional<std::string>& message) {
    background_ = uikit::Image::named("Alert_Background.png");
    if (background_) background_ = background_->stretchableImage(0, 38);
    // The panel takes the background image's width; the text areas are that width less 15 on each
    // side.
    const double W = background_ ? background_->size().width : 0;
    const uikit::Rect screen = CueBackground::sharedInstance()->bounds();

    view_ = std::make_shared<uikit::View>(uikit::Rect{std::floor((screen.width() - W) * 0.5), 0, W, screen.height()});
    // Top margin; each part placed below advances height_ by its own height plus 15.
    height_ = 15;

    if (title) {
        uikit::Size size = titleFont().sizeOfText(*title, uikit::Size{W - 30, 1000}, uikit::LineBreakMode::WordWrap);
        double x = 15;
        // A title containing either listed word gets an error icon at the left, and the title
        // label starts 30 points further right.
        if (contains(*title, "警告") || contains(*title, "错误")) {
            auto icon = std::make_shared<uikit::ImageView>(uikit::Image::named("AlertErrorIcon.png"));
            icon->setFrame({15, height_ - 4, 25, 25});
            view_->addSubview(icon);
            x = 15 + 30;
        }
        auto label = std::make_shared<uikit::Label>(uikit::Rect{x, height_, W - 30, size.height});
        styleTextLabel(*label, titleFont(), uikit::TextAlignment::Left);
        label->setText(*title);
        view_->addSubview(label);
        height_ += size.height + 15;
    }
    if (message) {
        uikit::Size size = textFont().sizeOfText(*message, uikit::Size{W - 30, 1000}, uikit::LineBreakMode::WordWrap);
        auto label = std::make_shared<uikit::Label>(uikit::Rect{15, height_ + 3, W - 30, size.height});
        styleTextLabel(*label, textFont(), uikit::TextAlignment::Center);
        label->setText(*message);
        view_->addSubview(label);
        height_ += size.height + 15;
    }
    vignetteBackground_ = false;
}

CueAlertView::~CueAlertView() = default;

// Entries are only recorded here; buttons are made once, when show() calls layoutButtons, so an
// entry added after show() gets no button.
void CueAlertView::addButtonWithTitle(const std::string& title, const std::string& color, Block block) {
    Entry e;
    e.block = std::move(block);
    e.title = title;
    e.color = color;
    blocks_.push_back(std::move(e));
}

void CueAlertView::addButtonWithImage(std::shared_ptr<uikit::Image> image,
                                      std::shared_ptr<uikit::Image> highlightImage, Block block) {
    Entry e;
    e.block = std::move(block);
    e.image = std::move(image);
    e.highlightImage = std::move(highlightImage);
    e.imageForm = true;
    blocks_.push_back(std::move(e));
}

// The setters below differ only in title and colour. In layoutButtons the colour picks the
// background images, and any colour other than black or green gets the red images.
void CueAlertView::setCancelButtonWithBlock(Block block) { addButtonWithTitle("", "black", std::move(block)); }
void CueAlertView::setSureButtonWithColor(const std::string& color, Block block) {
    addButtonWithTitle("", color, std::move(block));
}
void CueAlertView::addButtonWithColor(const std::string& color, Block block) {
    addButtonWithTitle("", color, std::move(block));
}
void CueAlertView::addButtonWithTitle(const std::string& title, Block block) {
    addButtonWithTitle(title, "gray", std::move(block));
}
void CueAlertView::setCancelButtonWithTitle(const std::string& title, Block block) {
    addButtonWithTitle(title, "black", std::move(block));
}
void CueAlertView::setDestructiveButtonWithTitle(const std::string& title, Block block) {
    addButtonWithTitle(title, "red", std::move(block));
}
void CueAlertView::setCustomButtonWithColor(const std::string& color, Block block) {
    addButtonWithTitle("", color, std::move(block));
}
void CueAlertView::setCustomButtonWithImage(std::shared_ptr<uikit::Image> image,
                                            std::shared_ptr<uikit::Image> highlightImage, Block block) {
    addButtonWithImage(std::move(image), std::move(highlightImage), std::move(block));
}

// Places one button per entry, in order. Two consecutive entries share a row when both titles
// measure under half - 15. For a panel 290 wide, half is floor(245 * 0.5) = 122, so the first
// button sits at 15 and the second at 152, each then moved 3 right.
void CueAlertView::layoutButtons() {
    const double V = view_->frame().width();
    const double half = std::floor((V - 45) * 0.5);
    auto titleWidth = [&](const std::string& t) {
        return std::min(textFont().sizeOfText(t, uikit::Size{V - 30, 1000}, uikit::LineBreakMode::Clip).width, V - 30.0);
    };
    bool pair = false;
    std::weak_ptr<CueAlertView> weakSelf = weak_from_this();
    for (size_t i = 0; i < blocks_.size(); ++i) {
        const Entry& e = blocks_[i];
        std::shared_ptr<uikit::Image> normal, highlighted;
        if (e.imageForm) {
            normal = e.image;
            highlighted = e.highlightImage;
        } else if (e.color == "black") {
            normal = uikit::Image::named("Alert_Cancel.png");
            highlighted = uikit::Image::named("Alert_Cancel_Sel.png");
        } else if (e.color == "green") {
            normal = uikit::Image::named("Alert_Sure_Green.png");
            highlighted = uikit::Image::named("Alert_Sure_Green_Sel.png");
        } else {
            normal = uikit::Image::named("Alert_Sure_Red.png");
            highlighted = uikit::Image::named("Alert_Sure_Red_Sel.png");
        }
        // The cap width is half the image width, rounded up: a 21-point image gives (21 + 1) / 2 =
        // 11.
        if (normal) normal = normal->stretchableImage(static_cast<int>(normal->size().width + 1) / 2, 0);

        double x;
        // The previous entry set pair, so this entry is the right half of a shared row.
        if (pair) {
            x = half + 30;
            pair = false;
        } else if (i + 1 < blocks_.size()) {
            if (titleWidth(e.title) < half - 15 && titleWidth(blocks_[i + 1].title) < half - 15) pair = true;
            x = kBorder;
        } else if (blocks_.size() == 1) {
            double w = std::max(titleWidth(e.title), 80.0) + 30;
            x = w < V - 30 ? std::floor((V - w) * 0.5) : kBorder;
        } else {
            x = kBorder;
        }

        auto button = uikit::Button::buttonWithType(uikit::ButtonType::Custom);
        // A lone button moves 6 left of its computed x and every other button 3 right; all buttons
        // share the fixed 126 by 35 size.
        button->setFrame({blocks_.size() == 1 ? x - 6 : x + 3, height_ + 5, kButtonWidth, kButtonHeight});
        button->titleLabel()->setFont(textFont());
        button->titleLabel()->setTextAlignment(uikit::TextAlignment::Center);
        button->titleLabel()->setShadowOffset({0, 1});
        button->setBackgroundColor(uikit::Color::clearColor());
        // Tag is index + 1; present() and buttonClicked both rely on this offset.
        button->setTag(static_cast<int>(i) + 1);
        button->setBackgroundImage(normal, uikit::ControlState::Normal);
        button->setBackgroundImage(highlighted, uikit::ControlState::Highlighted);
        button->setTitleColor(uikit::Color::withWhite(1, 1), uikit::ControlState::Normal);
        button->setTitleShadowColor(uikit::Color::blackColor(), uikit::ControlState::Normal);
        button->setTitle(e.title, uikit::ControlState::Normal);
        // The action holds the alert weakly, so a button never keeps its alert alive.
        button->addAction(
            [weakSelf](uikit::Control& sender) {
                if (auto self = weakSelf.lock()) self->buttonClicked(static_cast<uikit::Button&>(sender));
            },
            uikit::ControlEvent::TouchUpInside);
        view_->addSubview(button);

        // Height grows once per row. The first button of a pair leaves pair set and adds nothing,
        // so two paired buttons add 50 and two unpaired buttons add 100.
        if (!pair) height_ += kRowStep;
    }
}

// Runs at most once per alert: shown_ stays set after dismissal, and view_ is cleared when a
// dismissal finishes.
void CueAlertView::show() {
    if (shown_ || !view_) return;
    if (WriteRequest::formerLoginsOutcome()) return;  // nothing of a former login's write is told
    shown_ = true;
    layoutButtons();
    present();
}

void CueAlertView::present() {
    // Bottom margin below the last button row.
    height_ += 10;
    const double minHeight = background_ ? background_->size().height : 0;
    // A panel shorter than the background image is stretched to the image's height, and the
    // buttons move down by the difference so they stay at the bottom. For example, 120 points of
    // content against a 160-point image moves each button 40 down.
    if (height_ < minHeight) {
        const double dy = minHeight - height_;
        for (size_t i = 1; i <= blocks_.size(); ++i) {
            if (auto b = view_->viewWithTag(static_cast<int>(i))) {
                uikit::Rect f = b->frame();
                f.origin.y += dy;
                b->setFrame(f);
            }
        }
        height_ = minHeight;
    }
    // The panel starts fully above the top edge, already at its final height.
    uikit::Rect f = view_->frame();
    f.origin.y = -height_;
    f.size.height = height_;
    view_->setFrame(f);

    // The background goes in at index 0, behind the text and buttons added earlier.
    auto back = std::make_shared<uikit::ImageView>(background_);
    back->setFrame({0, 0, f.width(), f.height()});
    back->setContentMode(uikit::ContentMode::ScaleToFill);
    view_->insertSubview(back, 0);

    // The window makes this alert its delegate. A background image set on this alert is handed to
    // the window once and then dropped.
    auto window = CueBackground::sharedInstance();
    window->setDelegate(std::static_pointer_cast<CueBackgroundDelegate>(shared_from_this()));
    if (backgroundImage_) {
        window->setBackgroundImage(backgroundImage_);
        backgroundImage_.reset();
    }
    window->setVignetteBackground(vignetteBackground_);
    // The window keeps the alert while its panel is up.
    window->addToMainWindow(view_, shared_from_this());

    // The panel slides to 20 below the window's vertical middle, then rises 20 to settle at the
    // middle. The second step and the shown flags are skipped once dismissal has begun or the
    // alert is gone.
    const uikit::Point target{view_->center().x, std::floor(window->bounds().height() * 0.5) + 20};
    std::weak_ptr<CueAlertView> weakSelf = weak_from_this();
    auto panel = view_;
    uikit::View::animate(
        0.4, 0, uikit::AnimationOption::AllowUserInteraction,
        [window, panel, target] {
            window->setAlpha(1);
            panel->setCenter(target);
        },
        [weakSelf, panel](bool) {
            auto self = weakSelf.lock();
            if (!self || self->closing_) return;
            uikit::View::animate(
                0.1, 0, uikit::AnimationOption::None,
                [panel] { panel->setCenter({panel->center().x, panel->center().y - 20}); },
                [weakSelf](bool) {
                    auto self = weakSelf.lock();
                    if (!self || self->closing_) return;
                    self->isShow_ = true;
                    isShowedFlag = true;
                });
        });
}

void CueAlertView::dismissWithClickedButtonIndex(int index, bool /*animated*/) {
    // Every dismissal in this system is animated; the block runs at the end.
    if (!shown_ || closing_ || !view_) return;
    // closing_ turns away a second dismissal. It also stops a show animation still running from
    // marking the alert shown.
    closing_ = true;
    auto self = shared_from_this();
    auto panel = view_;
    auto window = CueBackground::sharedInstance();
    uikit::View::animate(
        0.1, 0, uikit::AnimationOption::None,
        [panel] { panel->setCenter({panel->center().x, panel->center().y + 20}); },
        [self, panel, window, index](bool) {
            // The reverse of present(): the panel drops 20, then slides up past the top edge while
            // the window is asked to reduceAlphaIfEmpty.
            uikit::View::animate(
                0.4, 0, uikit::AnimationOption::None,
                [panel, window] {
                    uikit::Rect f = panel->frame();
                    f.origin.y = -f.height();
                    panel->setFrame(f);
                    window->reduceAlphaIfEmpty();
                },
                [self, panel, window, index](bool) {
                    // The clicked entry's block runs only once the panel is off screen; a negative
                    // or out-of-range index runs no block. The block is copied before it is
                    // called.
                    if (index >= 0 && index < static_cast<int>(self->blocks_.size()) && self->blocks_[index].block) {
                        auto block = self->blocks_[index].block;
                        block();
                    }
                    // The captured self keeps the alert alive until this point, after which the
                    // panel leaves the window and view_ is cleared.
                    window->removeView(panel);
                    self->view_.reset();
                });
        });

    // The flags drop at once, before the animations, so isShowed() is already false while the
    // panel is still leaving.
    isShow_ = false;
    isShowedFlag = false;
    if (index >= 0) {
        // The delayed call holds the alert, so it never reaches a destroyed one.
        base::RunLoop::main().after(0.6, [self, index] { self->fireLater(index); }, this, "fireLater");
    }
}

// The delegate is held weakly; once it is gone, the index is not reported.
void CueAlertView::fireLater(int index) {
    if (auto d = delegate_.lock()) d->dismissWithClickedButtonIndex(index);
}

// Tags are index + 1, so the first button reports index 0.
void CueAlertView::buttonClicked(uikit::Button& button) { dismissWithClickedButtonIndex(button.tag() - 1, true); }
