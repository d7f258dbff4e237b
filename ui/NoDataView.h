/*
 * Declares the empty-list view, whose setters store a value and redraw only their own part. isIcon
 * and offImage are plain fields that are read only when the second row is built, so they must be
 * set before setSecondText.
 */
#pragma once
// The empty-list view: a picture, a first line and an optional second line
// that may carry a small button icon followed by " 按钮". Fill it in this
// order: setImage, setFirstText, setOffImage, setIsIcon, setSecondText.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/ImageView.h"
#include "uikit/View.h"

// Made only through create, which builds the background and the picture after construction; the
// private Token keeps other code from calling the constructor directly.
class NoDataView : public uikit::View {
    struct Token {};

public:
    static std::shared_ptr<NoDataView> create(uikit::Rect frame);
    NoDataView(Token, uikit::Rect frame) : uikit::View(frame) {}

    void setImage(std::shared_ptr<uikit::Image> image);
    std::shared_ptr<uikit::Image> image() const { return image_; }
    void setFirstText(const std::string& text);
    const std::optional<std::string>& firstText() const { return firstText_; }
    void setSecondText(const std::string& text);
    const std::optional<std::string>& secondText() const { return secondText_; }

    bool isIcon() const { return isIcon_; }
    void setIsIcon(bool v) { isIcon_ = v; }
    std::shared_ptr<uikit::Image> offImage() const { return offImage_; }
    void setOffImage(std::shared_ptr<uikit::Image> i) { offImage_ = std::move(i); }
    std::shared_ptr<uikit::ImageView> iconView() const { return iconView_; }
    void setIconView(std::shared_ptr<uikit::ImageView> v) { iconView_ = std::move(v); }

    std::string className() const override { return "NoDataView"; }

private:
    void build(uikit::Rect frame);
    void addTopImage();
    void addFirstRowView();
    void addSecondRowView();

    // Empty until first set; each setter compares the new text with the stored one to skip
    // rebuilding.
    std::optional<std::string> firstText_;
    std::optional<std::string> secondText_;
    std::shared_ptr<uikit::Image> image_;
    std::shared_ptr<uikit::ImageView> imageView_;
    bool isIcon_ = false;
    std::shared_ptr<uikit::Image> offImage_;
    std::shared_ptr<uikit::ImageView> iconView_;
    // The views that currently form each row; they are removed from the view before that row is
    // rebuilt.
    std::vector<std::shared_ptr<uikit::View>> firstRow_;
    std::vector<std::shared_ptr<uikit::View>> secondRow_;
};
