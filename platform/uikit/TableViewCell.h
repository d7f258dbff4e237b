#pragma once
// A table cell: a content view with a text label, a detail label and an image
// view (made on first use), an accessory, background and selected background
// views, selection style and a reuse identifier.
//
// Default layout (points; w = cell width, h = cell height): the accessory sits
// 10 from the right edge, centred; the content view spans the rest. The image
// view is at x 10, centred, at its image's size; the text label starts 10 after
// the image (or at 10) and fills the width less 10. Subtitle style splits the
// height between the text (top) and the detail (bottom); Value1 puts the detail
// on the right; Value2 puts a 70-point detail-coloured title first.

#include "uikit/ImageView.h"
#include "uikit/IndexPath.h"
#include "uikit/Label.h"
#include "uikit/View.h"

namespace uikit {

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellEditingStyle { None, Delete, Insert };

class TableViewCell : public View {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
    std::string className() const override { return "UITableViewCell"; }

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    ViewPtr contentView();
    std::shared_ptr<Label> textLabel();
    std::shared_ptr<Label> detailTextLabel();  // null for the default style
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType t);
    ViewPtr accessoryView() const { return accessoryView_; }
    void setAccessoryView(const ViewPtr& v);
    ViewPtr editingAccessoryView() const { return editingAccessoryView_; }
    void setEditingAccessoryView(const ViewPtr& v) { editingAccessoryView_ = v; setNeedsLayout(); }
    ViewPtr backgroundView() const { return backgroundView_; }
    void setBackgroundView(const ViewPtr& v);
    ViewPtr selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(const ViewPtr& v);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
    int indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(int l) { indentationLevel_ = l; setNeedsLayout(); }

    bool selected() const { return selected_; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool highlighted() const { return highlighted_; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool editing() const { return editing_; }
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    bool showingDeleteConfirmation() const { return showingDeleteConfirmation_; }
    void setShowingDeleteConfirmation(bool v) { showingDeleteConfirmation_ = v; }

    // Called when the table hands the cell out again from its reuse pool.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    std::string contentDescription() const override;

private:
    void updateSelectionViews();
    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    ViewPtr contentView_;
    std::shared_ptr<Label> textLabel_, detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    ViewPtr accessoryView_, editingAccessoryView_, builtInAccessory_;
    ViewPtr backgroundView_, selectedBackgroundView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    int indentationLevel_ = 0;
    bool selected_ = false, highlighted_ = false, editing_ = false, showingDeleteConfirmation_ = false;
};

}  // namespace uikit
