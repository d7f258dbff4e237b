#pragma once
// The help screen: ten questions about the client, answered in an accordion.
// The questions' state lives as long as the screen, so a question left open
// is still open when the screen shows again; the More menu makes a new screen
// for every visit. Answers are not offered for mailing.

#include <memory>
#include <string>

#include "account/HelpUITableView.h"
#include "account/SectionInfo.h"
#include "base/RunLoop.h"
#include "ui/DetailBaseViewController.h"
#include "uikit/TableView.h"

class HelpViewController : public DetailBaseViewController, public HelpTableViewDelegate {
public:
    HelpViewController() = default;
    std::string className() const override { return "HelpViewController"; }

    void viewDidLoad() override;
    // Builds the questions' state afresh when it is missing or of another count than the questions.
    void viewWillAppear(bool animated) override;
    void clickBackButton(uikit::Button& sender) override;
    bool canBecomeFirstResponder() const override { return true; }

    const std::shared_ptr<uikit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<HelpUITableView>& helpUITableView() const { return helpUITableView_; }
    const std::shared_ptr<SectionInfoArray>& sectionInfoArray() const { return sectionInfoArray_; }
    void setSectionInfoArray(std::shared_ptr<SectionInfoArray> infos) { sectionInfoArray_ = std::move(infos); }

private:
    std::shared_ptr<uikit::TableView> tableView_;
    std::shared_ptr<HelpUITableView> helpUITableView_;
    std::shared_ptr<SectionInfoArray> sectionInfoArray_;
    base::Scheduled scheduled_;
};
