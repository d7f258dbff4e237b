/*
 * Implements a table row cell: a view with a content view that holds text labels and an image
 * view, created on first request, plus optional accessory, background and selected-background
 * views. Each getter builds its subview once, attaches the content view to the cell if it is not
 * yet attached, and asks for layout. Selection and highlight both feed updateSelectionViews, which
 * shows or hides the selected background and highlights the labels; prepareForReuse clears that
 * state. layoutSubviews picks one accessory, pins it to the right edge, then sizes the content
 * view and places the labels according to the cell style.
 */
#include "uikit/TableViewCell.h"

#include <algorithm>

namespace uikit {

namespace {
// Differs from View only in the class name it reports.
class CellContentView : public View {
public:
    using View::View;
    std::string className() const override { return "UITableViewCellContentView"; }
};
}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    // Created at the cell's default size but not added here; contentView(), the label getters and
    // layoutSubviews attach it on first need.
    contentView_ = std::make_shared<CellContentView>(Rect{0, 0, 320, 44});
    contentView_->setBackgroundColor(Color::clearColor());
    setBackgroundColor(Color::whiteColor());
}

ViewPtr TableViewCell::contentView() {
    if (!contentView_->superview()) addSubview(contentView_);
    return contentView_;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        // Default style uses 20-point bold text, the other styles 17.
        textLabel_->setFont(Font::boldSystemFont(style_ == TableViewCellStyle::Default ? 20 : 17));
        textLabel_->setBackgroundColor(Color::clearColor());
        if (!contentView_->superview()) addSubview(contentView_);
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    // Default-style cells have no detail label, so callers get null and must check.
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setFont(Font::systemFont(style_ == TableViewCellStyle::Subtitle ? 14 : 17));
        detailTextLabel_->setTextColor(style_ == TableViewCellStyle::Value2 ? Color::rgba(0.32, 0.4, 0.57)
                                                                            : Color::grayColor());
        detailTextLabel_->setBackgroundColor(Color::clearColor());
        if (!contentView_->superview()) addSubview(contentView_);
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        if (!contentView_->superview()) addSubview(contentView_);
        // Index 0 keeps the image view below the labels in the content view.
        contentView_->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType t) {
    // Replaces the built-in accessory each time; only the three types below produce an image, any
    // other type leaves none.
    accessoryType_ = t;
    if (builtInAccessory_) builtInAccessory_->removeFromSuperview();
    builtInAccessory_.reset();
    if (t == TableViewCellAccessoryType::DisclosureIndicator)
        builtInAccessory_ = std::make_shared<ImageView>(Image::make("DisclosureIndicator", {10, 13}));
    else if (t == TableViewCellAccessoryType::Checkmark)
        builtInAccessory_ = std::make_shared<ImageView>(Image::make("Checkmark", {14, 14}));
    else if (t == TableViewCellAccessoryType::DetailDisclosureButton)
        builtInAccessory_ = std::make_shared<ImageView>(Image::make("DetailDisclosure", {29, 31}));
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(const ViewPtr& v) {
    // Detaches the old view only while this cell still holds it, so a view moved elsewhere stays
    // in its new parent. The new view is not added here; layoutSubviews adds it.
    if (accessoryView_ && accessoryView_->superviewRaw() == this) accessoryView_->removeFromSuperview();
    accessoryView_ = v;
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(const ViewPtr& v) {
    if (backgroundView_ && backgroundView_->superviewRaw() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = v;
    // Index 0 keeps the background behind every other subview.
    if (v) insertSubview(v, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(const ViewPtr& v) {
    if (selectedBackgroundView_ && selectedBackgroundView_->superviewRaw() == this)
        selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = v;
    updateSelectionViews();
}

void TableViewCell::updateSelectionViews() {
    // Selected or highlighted both show the selection look, unless the selection style is None.
    bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (selectedBackgroundView_) {
        if (show && selectedBackgroundView_->superviewRaw() != this) {
            // Goes right above the background view when that is attached (index 1), otherwise at
            // the bottom (index 0).
            size_t idx = backgroundView_ && backgroundView_->superviewRaw() == this ? 1 : 0;
            insertSubview(selectedBackgroundView_, idx);
            selectedBackgroundView_->setFrame(bounds());
        } else if (!show && selectedBackgroundView_->superviewRaw() == this) {
            selectedBackgroundView_->removeFromSuperview();
        }
    }
    if (textLabel_) textLabel_->setHighlighted(show);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(show);
    if (imageView_) imageView_->setHighlighted(show);
}

// The animated flag is ignored; the change is immediate.
void TableViewCell::setSelected(bool s, bool) {
    selected_ = s;
    updateSelectionViews();
}

void TableViewCell::setHighlighted(bool h, bool) {
    highlighted_ = h;
    updateSelectionViews();
}

void TableViewCell::setEditing(bool e, bool) {
    editing_ = e;
    // Leaving editing also hides any delete confirmation.
    if (!e) showingDeleteConfirmation_ = false;
    setNeedsLayout();
}

// Clears selection, highlight and delete confirmation so a dequeued cell starts unselected; label
// text and accessories are left as they were.
void TableViewCell::prepareForReuse() {
    selected_ = false;
    highlighted_ = false;
    showingDeleteConfirmation_ = false;
    updateSelectionViews();
}

void TableViewCell::layoutSubviews() {
    // Adds the content view on top if nothing attached it yet.
    if (!contentView_->superview()) insertSubview(contentView_, subviews().size());
    Rect b = bounds();
    double w = b.width(), h = b.height();
    // Priority: the editing accessory while editing, else the custom accessory view, else the
    // built-in image.
    ViewPtr acc = editing_ && editingAccessoryView_ ? editingAccessoryView_
                  : accessoryView_                  ? accessoryView_
                                                    : builtInAccessory_;
    // Detaches the accessories not chosen, so leaving editing removes the editing accessory.
    for (auto& v : {accessoryView_, editingAccessoryView_, builtInAccessory_})
        if (v && v != acc && v->superviewRaw() == this) v->removeFromSuperview();
    double contentW = w;
    if (acc) {
        if (acc->superviewRaw() != this) addSubview(acc);
        Rect af = acc->frame();
        // Right-aligned with a 10-point margin and vertically centered. For example, at width 320
        // a 10-wide disclosure indicator sits at x 300 and contentW becomes 290.
        acc->setFrame({w - 10 - af.width(), (h - af.height()) / 2, af.width(), af.height()});
        contentW = w - af.width() - 20;
    }
    // Editing at indentation level 2 gives 32 + 20 = 52, so a content width of 290 shrinks to 238.
    double indent = editing_ ? 32 : 0;
    indent += indentationLevel_ * 10;
    contentView_->setFrame({indent, 0, std::max(0.0, contentW - indent), h});
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);

    double cw = contentView_->bounds().width();
    double x = 10;
    if (imageView_) {
        Size is = imageView_->image() ? imageView_->image()->size() : Size{};
        imageView_->setFrame({10, (h - is.height) / 2, is.width, is.height});
        // Text starts 10 points after the image; with no image or a zero-width one it stays at x
        // 10.
        if (is.width > 0) x = 10 + is.width + 10;
    }
    double textW = std::max(0.0, cw - x - 10);
    switch (style_) {
        case TableViewCellStyle::Default:
            if (textLabel_) textLabel_->setFrame({x, 0, textW, h});
            break;
        case TableViewCellStyle::Subtitle:
            if (textLabel_) textLabel_->setFrame({x, 0, textW, h / 2});
            if (detailTextLabel_) detailTextLabel_->setFrame({x, h / 2, textW, h / 2});
            break;
        case TableViewCellStyle::Value1: {
            // The detail label takes its fitting width capped at textW and sits at the right edge;
            // the text label gets the rest minus a 5-point gap. With textW 280 and a detail width
            // of 60, the text label is 215 wide.
            double dw = detailTextLabel_ ? std::min(textW, detailTextLabel_->sizeThatFits({}).width) : 0;
            if (textLabel_) textLabel_->setFrame({x, 0, std::max(0.0, textW - dw - 5), h});
            if (detailTextLabel_) detailTextLabel_->setFrame({cw - 10 - dw, 0, dw, h});
            break;
        }
        case TableViewCellStyle::Value2:
            // Fixed 70-point title column; the detail starts 76 points after x.
            if (textLabel_) textLabel_->setFrame({x, 0, 70, h});
            if (detailTextLabel_) detailTextLabel_->setFrame({x + 76, 0, std::max(0.0, textW - 76), h});
            break;
    }
}

std::string TableViewCell::contentDescription() const {
    std::string out;
    // Yields a space-separated line such as "reuse=Cell selected editing", followed by the View
    // description.
    if (!reuseIdentifier_.empty()) out = "reuse=" + reuseIdentifier_;
    if (selected_) out += out.empty() ? "selected" : " selected";
    if (editing_) out += out.empty() ? "editing" : " editing";
    std::string base = View::contentDescription();
    if (!base.empty()) out += (out.empty() ? "" : " ") + base;
    return out;
}

}  // namespace uikit
