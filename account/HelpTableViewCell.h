#pragma once
// A help answer: the text in grey 12-point type with the icon of the control it
// speaks of laid over the gap left for it. Setting the section replaces the
// answer the cell showed, so a reused cell shows only its new answer.

#include <memory>
#include <string>

#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

class HelpTableViewCell : public uikit::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QuoteCellIdentifier";
    static constexpr int kAnswerCount = 10;

    HelpTableViewCell();
    std::string className() const override { return "HelpTableViewCell"; }

    // The answer's text and icon base name of a section ("" outside 0 to 9).
    static std::string answerText(int section);
    static std::string answerIcon(int section);

    int section() const { return section_; }
    void setSection(int section);
    // The answer label's look, at (15, 0, 300, 40).
    static std::shared_ptr<uikit::Label> createLabelByText(const std::string& text);
    void addSubViewBySection(int section);

    const std::shared_ptr<uikit::Label>& answerLabel() const { return answerLabel_; }
    const std::shared_ptr<uikit::ImageView>& iconView() const { return iconView_; }

private:
    int section_ = -1;
    std::shared_ptr<uikit::Label> answerLabel_;
    std::shared_ptr<uikit::ImageView> iconView_;
};
