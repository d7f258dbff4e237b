#pragma once
// A help question's header: the title over a 39-point background and a
// disclosure button (down, or up while the question is open). A tap on the
// header or the button turns the button over and tells the delegate.

#include <memory>
#include <string>

#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/View.h"

class SectionHeaderView;

class SectionHeaderViewDelegate {
public:
    virtual ~SectionHeaderViewDelegate() = default;
    // Both optional.
    virtual void sectionHeaderViewSectionOpened(SectionHeaderView& header, int section) { (void)header, (void)section; }
    virtual void sectionHeaderViewSectionClosed(SectionHeaderView& header, int section) { (void)header, (void)section; }
};

class SectionHeaderView : public uikit::View {
    struct Token {};

public:
    static constexpr double kHeight = 39;

    static std::shared_ptr<SectionHeaderView> create(uikit::Rect frame, const std::string& title, int section,
                                                     std::weak_ptr<SectionHeaderViewDelegate> delegate);
    SectionHeaderView(Token, uikit::Rect frame) : uikit::View(frame) {}
    std::string className() const override { return "SectionHeaderView"; }

    // A tap: the same as toggleOpenWithUserAction(true).
    void toggleOpen();
    // Turns the button over; only a user's action tells the delegate, which
    // learns whether the question is now open.
    void toggleOpenWithUserAction(bool userAction);

    const std::shared_ptr<uikit::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<uikit::Button>& disclosureButton() const { return disclosureButton_; }
    int section() const { return section_; }

private:
    void build(const std::string& title);

    std::shared_ptr<uikit::Label> titleLabel_;
    std::shared_ptr<uikit::Button> disclosureButton_;
    int section_ = 0;
    std::weak_ptr<SectionHeaderViewDelegate> delegate_;
};
