/*
 * Keeps per-state content tables for a button and mirrors the current state's content into a title
 * label and an image view that it owns. Every setter and every state change runs updateContent,
 * which refreshes both subviews, adds or removes them by whether they have content, and lays them
 * out at once. Lookups fall back from the exact state to Selected to Normal. Layout places image
 * and title side by side inside the content insets.
 */
#include "uikit/Button.h"

#include <algorithm>

namespace uikit {

Button::Button() { setup(); }
Button::Button(const Rect& frame) : Control(frame) { setup(); }
// Plain constructors only build the subviews; the type's default image does not reach the image
// view until updateContent runs.
Button::Button(ButtonType type) : type_(type) { setup(); }

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    auto b = std::make_shared<Button>(type);
    // Puts the initial content, such as the 22 by 22 image of an info button, into the subviews
    // before the button is handed out.
    b->updateContent();
    return b;
}

void Button::setup() {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::boldSystemFont(15));
    titleLabel_->setBackgroundColor(Color::clearColor());
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
    imageView_ = std::make_shared<ImageView>();
    // Only the Normal colour is set, so every other state falls back to it until given its own.
    if (type_ == ButtonType::RoundedRect)
        titleColors_[ControlState::Normal] = Color::rgba(0.22, 0.33, 0.53);
    else
        titleColors_[ControlState::Normal] = Color::whiteColor();
    if (type_ == ButtonType::DetailDisclosure || type_ == ButtonType::InfoLight || type_ == ButtonType::InfoDark ||
        type_ == ButtonType::ContactAdd) {
        images_[ControlState::Normal] = Image::make(type_ == ButtonType::ContactAdd ? "ContactAdd" : "DetailDisclosure",
                                                    Size{22, 22});
    }
}

template <class T>
T Button::lookup(const std::map<ControlStates, T>& m, ControlStates s, const T& fallback) {
    auto it = m.find(s);
    if (it != m.end()) return it->second;
    // Highlighted while selected shows the selected content when no own content exists.
    if ((s & ControlState::Selected) && (s & ControlState::Highlighted)) {
        it = m.find(ControlState::Selected);
        if (it != m.end()) return it->second;
    }
    it = m.find(ControlState::Normal);
    return it != m.end() ? it->second : fallback;
}

void Button::setTitle(const std::string& title, ControlStates state) {
    titles_[state] = title;
    updateContent();
}
void Button::setTitleColor(const Color& color, ControlStates state) {
    titleColors_[state] = color;
    updateContent();
}
void Button::setTitleShadowColor(const Color& color, ControlStates state) {
    titleShadowColors_[state] = color;
    updateContent();
}
void Button::setImage(const std::shared_ptr<Image>& image, ControlStates state) {
    images_[state] = image;
    updateContent();
}
void Button::setBackgroundImage(const std::shared_ptr<Image>& image, ControlStates state) {
    backgrounds_[state] = image;
    updateContent();
}

std::string Button::titleForState(ControlStates s) const { return lookup(titles_, s, std::string()); }
Color Button::titleColorForState(ControlStates s) const { return lookup(titleColors_, s, Color::whiteColor()); }
std::shared_ptr<Image> Button::imageForState(ControlStates s) const {
    return lookup(images_, s, std::shared_ptr<Image>());
}
std::shared_ptr<Image> Button::backgroundImageForState(ControlStates s) const {
    return lookup(backgrounds_, s, std::shared_ptr<Image>());
}

void Button::stateDidChange() { updateContent(); }

void Button::updateContent() {
    std::string title = currentTitle();
    titleLabel_->setText(title);
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setShadowColor(lookup(titleShadowColors_, state(), Color::clearColor()));
    imageView_->setImage(currentImage());
    // The label and image view are subviews only while they have content, as on the phone.
    if (!title.empty() && !titleLabel_->superview()) addSubview(titleLabel_);
    if (title.empty() && titleLabel_->superview()) titleLabel_->removeFromSuperview();
    // Index 0 keeps the image view beneath the title label and any other subviews.
    if (currentImage() && !imageView_->superview()) insertSubview(imageView_, 0);
    if (!currentImage() && imageView_->superview()) imageView_->removeFromSuperview();
    setNeedsLayout();
    setNeedsDisplay();
    // Keep the geometry current for readers that do not wait for the layout pass.
    layoutSubviews();
}

void Button::layoutSubviews() {
    Rect content = bounds().inset(contentInsets_);
    auto img = currentImage();
    Size imgSize = img ? img->size() : Size{};
    Size titleSize = titleLabel_->text().empty() ? Size{} : titleLabel_->sizeThatFits(content.size);
    double total = imgSize.width + titleSize.width;
    // The title gives up width first: with 100 points of content, a 22-point image and a 90-point
    // title, the title is cut to 78 so the pair fills exactly 100.
    if (total > content.width()) titleSize.width = std::max(0.0, content.width() - imgSize.width);
    total = imgSize.width + titleSize.width;
    double x;
    switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::Left: x = content.x(); break;
        case ContentHorizontalAlignment::Right: x = content.maxX() - total; break;
        // By default x is the content's left edge plus half the leftover width, and each element
        // is centred vertically on its own height.
        default: x = content.x() + (content.width() - total) / 2; break;
    }
    auto yFor = [&](double h) {
        switch (contentVerticalAlignment()) {
            case ContentVerticalAlignment::Top: return content.y();
            case ContentVerticalAlignment::Bottom: return content.maxY() - h;
            default: return content.y() + (content.height() - h) / 2;
        }
    };
    Rect imgRect{x, yFor(imgSize.height), imgSize.width, imgSize.height};
    Rect titleRect{x + imgSize.width, yFor(titleSize.height), titleSize.width, titleSize.height};
    // The per-element insets shrink the placed frames afterwards and do not change the total used
    // for alignment.
    imageView_->setFrame(imgRect.inset(imageInsets_));
    titleLabel_->setFrame(titleRect.inset(titleInsets_));
}

// Ignores the offered size: widths add, heights take the larger, content insets are added, and a
// background image sets a minimum; a 22 by 22 image and a 60 by 18 title give 82 by 22, or 100 by
// 30 over a 100 by 30 background.
Size Button::sizeThatFits(Size) const {
    auto img = currentImage();
    auto bg = currentBackgroundImage();
    Size imgSize = img ? img->size() : Size{};
    // Measures the label's text, which updateContent last set from the current state.
    Size titleSize = titleLabel_->text().empty() ? Size{} : titleLabel_->font().sizeOfText(titleLabel_->text());
    Size s{imgSize.width + titleSize.width + contentInsets_.left + contentInsets_.right,
           std::max(imgSize.height, titleSize.height) + contentInsets_.top + contentInsets_.bottom};
    if (bg) s = {std::max(s.width, bg->size().width), std::max(s.height, bg->size().height)};
    return s;
}

// Joins only the parts present with single spaces, e.g. title="OK" selected.
std::string Button::contentDescription() const {
    std::string out;
    auto add = [&](const std::string& s) {
        if (s.empty()) return;
        if (!out.empty()) out += " ";
        out += s;
    };
    if (!currentTitle().empty()) add("title=\"" + currentTitle() + "\"");
    if (auto img = currentImage()) add("image=" + img->name());
    if (auto bg = currentBackgroundImage()) add("bg=" + bg->name());
    if (selected()) add("selected");
    if (!enabled()) add("disabled");
    return out;
}

// Only the background image is listed; the foreground image is left out.
std::vector<std::string> Button::imageNames() const {
    std::vector<std::string> out;
    if (auto bg = currentBackgroundImage()) out.push_back(bg->name());
    return out;
}

}  // namespace uikit
