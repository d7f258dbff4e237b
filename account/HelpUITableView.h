#pragma once
// The help table's data source and delegate: ten questions as section
// headers, of which at most one is open; an open question shows its answer in
// one row of a fixed height. Opening a question closes the open one in the
// same batch of table updates.

#include <memory>
#include <string>
#include <vector>

#include "account/SectionHeaderView.h"
#include "account/SectionInfo.h"
#include "uikit/TableView.h"

// The help screen as the data source knows it; nothing is asked of it.
class HelpTableViewDelegate {
public:
    virtual ~HelpTableViewDelegate() = default;
};

class HelpUITableView : public uikit::TableViewDataSource,
                        public uikit::TableViewDelegate,
                        public SectionHeaderViewDelegate,
                        public std::enable_shared_from_this<HelpUITableView> {
public:
    static constexpr int kNone = -1;

    HelpUITableView();

    // A fresh state: one closed question per title.
    std::shared_ptr<SectionInfoArray> makeSectionInfoArray() const;

    const std::shared_ptr<uikit::TableView>& tableView() const { return tableView_; }
    // Keeps the table and gives it 39-point section headers.
    void setTableView(std::shared_ptr<uikit::TableView> table);
    const std::vector<std::string>& datas() const { return datas_; }
    const std::vector<double>& rowHeightArray() const { return rowHeightArray_; }
    const std::shared_ptr<SectionInfoArray>& sectionInfoArray() const { return sectionInfoArray_; }
    // Takes the state (the question open in it becomes the open one) and shows it.
    void setSectionInfoArray(std::shared_ptr<SectionInfoArray> infos);
    int openSectionIndex() const { return openSectionIndex_; }
    void setHelpTableViewDelegate(std::weak_ptr<HelpTableViewDelegate> d) { helpTableViewDelegate_ = std::move(d); }

    int numberOfSectionsInTableView(uikit::TableView& table) override;
    int numberOfRowsInSection(uikit::TableView& table, int section) override;
    std::shared_ptr<uikit::TableViewCell> cellForRowAtIndexPath(uikit::TableView& table,
                                                                const uikit::IndexPath& ip) override;
    uikit::ViewPtr viewForHeaderInSection(uikit::TableView& table, int section) override;
    std::optional<double> heightForRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) override;

    void sectionHeaderViewSectionOpened(SectionHeaderView& header, int section) override;
    void sectionHeaderViewSectionClosed(SectionHeaderView& header, int section) override;

private:
    // The state of a section, null outside the state held.
    std::shared_ptr<SectionInfo> infoAt(int section) const;
    static std::vector<uikit::IndexPath> rowsOf(const SectionInfo& info, int section);

    std::shared_ptr<uikit::TableView> tableView_;
    std::vector<std::string> datas_;
    std::vector<double> rowHeightArray_;
    std::shared_ptr<SectionInfoArray> sectionInfoArray_;
    int openSectionIndex_ = kNone;
    std::weak_ptr<HelpTableViewDelegate> helpTableViewDelegate_;
    bool mailAsked_ = false;
};
