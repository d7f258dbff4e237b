/*
 * Drives the help accordion: the questions in a fixed table become section headers, and the state
 * of each section (open flag, model, cached header view) lives in a SectionInfoArray that the
 * owner supplies. At most one section is tracked as open, in openSectionIndex_. Header views
 * report taps through sectionHeaderViewSectionOpened and sectionHeaderViewSectionClosed, which
 * flip the state, recolour the titles and insert or delete the affected rows in one batch. Row
 * counts are read from the state, so setTableView must come first for those batches and reloads to
 * reach a table.
 */
#include "account/HelpUITableView.h"

#include "Logging/TraceLog.h"
#include "account/HelpTableViewCell.h"
#include "sdk/MailComposer.h"

namespace {

// One question: its title and the height of the answer row shown under it.
struct Question {
    const char* title;
    double answerHeight;
};

// Array order is section order; answerHeight becomes the height of every row in that section,
// through rowHeightArray_.
constexpr Question kQuestions[] = {
    {"如何下载MV？", 40},       {"如何收藏MV？", 40},         {"如何把MV加入澜单？", 60},
    {"如何使用AirPlay功能？", 60}, {"如何搜索？", 100},           {"如何查看我的澜单？", 70},
    {"如何查看我收藏的MV？", 70}, {"如何查看我收藏的澜单？", 70}, {"如何查看我下载的MV？", 70},
    {"如何查看我的播放记录？", 70},
};

// Title colour of a closed section; an open section's title is white.
const uikit::Color kClosedTitle = uikit::Color::rgb255(117, 117, 117);

}  // namespace

HelpUITableView::HelpUITableView() {
    // Both vectors are filled together, so datas_[i] and rowHeightArray_[i] always describe
    // section i.
    for (const Question& q : kQuestions) {
        datas_.push_back(q.title);
        rowHeightArray_.push_back(q.answerHeight);
    }
}

std::shared_ptr<SectionInfoArray> HelpUITableView::makeSectionInfoArray() const {
    auto infos = std::make_shared<SectionInfoArray>();
    for (const std::string& title : datas_) {
        auto info = std::make_shared<SectionInfo>();
        info->model = std::make_shared<AccordionModel>();
        info->model->text = title;
        // A single child per section, so opening any section inserts exactly one row.
        info->model->childrenArray = {"test"};
        infos->push_back(info);
    }
    return infos;
}

void HelpUITableView::setTableView(std::shared_ptr<uikit::TableView> table) {
    tableView_ = std::move(table);
    // A null table is accepted and simply gets no header height.
    if (tableView_) tableView_->setSectionHeaderHeight(SectionHeaderView::kHeight);
}

void HelpUITableView::setSectionInfoArray(std::shared_ptr<SectionInfoArray> infos) {
    sectionInfoArray_ = std::move(infos);
    // Only the first open section found becomes the tracked one; with no open section it stays
    // kNone.
    openSectionIndex_ = kNone;
    if (sectionInfoArray_) {
        for (size_t s = 0; s < sectionInfoArray_->size(); ++s) {
            if ((*sectionInfoArray_)[s] && (*sectionInfoArray_)[s]->open) {
                openSectionIndex_ = static_cast<int>(s);
                break;
            }
        }
    }
    // The reload makes the table re-ask its row counts from the new state.
    if (tableView_) tableView_->reloadData();
}

std::shared_ptr<SectionInfo> HelpUITableView::infoAt(int section) const {
    // kNone (-1) falls outside the range and yields null, which is how the open handler knows
    // there is nothing to close.
    if (!sectionInfoArray_ || section < 0 || section >= static_cast<int>(sectionInfoArray_->size())) return nullptr;
    return (*sectionInfoArray_)[static_cast<size_t>(section)];
}

std::vector<uikit::IndexPath> HelpUITableView::rowsOf(const SectionInfo& info, int section) {
    std::vector<uikit::IndexPath> rows;
    // A section without a model yields no rows.
    const size_t count = info.model ? info.model->childrenArray.size() : 0;
    for (size_t r = 0; r < count; ++r) rows.push_back(uikit::IndexPath::make(static_cast<int>(r), section));
    return rows;
}

// The section count comes from the titles, not the state; a section that has no state shows zero
// rows.
int HelpUITableView::numberOfSectionsInTableView(uikit::TableView&) { return static_cast<int>(datas_.size()); }

int HelpUITableView::numberOfRowsInSection(uikit::TableView&, int section) {
    auto info = infoAt(section);
    // A closed section reports zero rows, so the counts match the inserts and deletes made when
    // sections toggle.
    if (!info || !info->open || !info->model) return 0;
    return static_cast<int>(info->model->childrenArray.size());
}

std::shared_ptr<uikit::TableViewCell> HelpUITableView::cellForRowAtIndexPath(uikit::TableView& table,
                                                                             const uikit::IndexPath& ip) {
    auto cell =
        std::dynamic_pointer_cast<HelpTableViewCell>(table.dequeueReusableCellWithIdentifier(HelpTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<HelpTableViewCell>();
        // Mailing an answer is not offered; the question is kept for the log.
        if (!mailAsked_) {
            // mailAsked_ limits the mail check and its log line to the first new cell of this
            // object.
            mailAsked_ = true;
            if (!sdk::MailComposer::canSendMail()) TraceLog::log().logWithFormat("Mail not available");
        }
    }
    cell->setSection(ip.section);
    cell->setSelectionStyle(uikit::TableViewCellSelectionStyle::None);
    return cell;
}

uikit::ViewPtr HelpUITableView::viewForHeaderInSection(uikit::TableView& table, int section) {
    if (section < 0 || section >= static_cast<int>(datas_.size())) return nullptr;
    auto info = infoAt(section);
    // The cached header is reused, so the header keeps its open look across reloads; only the
    // first call creates it.
    if (info && info->headerView) return info->headerView;
    // The header's height matches the height given in setTableView; it holds only a weak reference
    // to this object, because the state that this object keeps stores the header.
    auto header = SectionHeaderView::create({0, 0, table.bounds().width(), SectionHeaderView::kHeight},
                                            datas_[static_cast<size_t>(section)], section, weak_from_this());
    const bool open = info && info->open;
    header->titleLabel()->setTextColor(open ? uikit::Color::whiteColor() : kClosedTitle);
    // A section that is already open when its header is built is put into the open look, as no
    // user action.
    if (open) header->toggleOpenWithUserAction(false);
    if (info) info->headerView = header;
    return header;
}

// Height is looked up by section; outside the table it returns nullopt.
std::optional<double> HelpUITableView::heightForRowAtIndexPath(uikit::TableView&, const uikit::IndexPath& ip) {
    if (ip.section < 0 || ip.section >= static_cast<int>(rowHeightArray_.size())) return std::nullopt;
    return rowHeightArray_[static_cast<size_t>(ip.section)];
}

void HelpUITableView::sectionHeaderViewSectionOpened(SectionHeaderView&, int section) {
    auto opened = infoAt(section);
    // A tap on the section that is already open, or a tap with no table, changes nothing.
    if (!opened || !tableView_ || section == openSectionIndex_) return;
    // The flag is set before the batch, because during endUpdates the row count of this section
    // must already be 1.
    opened->open = true;
    if (opened->headerView) opened->headerView->titleLabel()->setTextColor(uikit::Color::whiteColor());
    const std::vector<uikit::IndexPath> inserts = rowsOf(*opened, section);

    std::vector<uikit::IndexPath> deletes;
    const int previous = openSectionIndex_;
    if (auto closed = infoAt(previous)) {
        closed->open = false;
        if (closed->headerView) {
            closed->headerView->toggleOpenWithUserAction(false);
            closed->headerView->titleLabel()->setTextColor(kClosedTitle);
        }
        deletes = rowsOf(*closed, previous);
    }

    // The rows slide in from the side of the closed question and out towards the other.
    const bool fromTop = previous == kNone || section < previous;
    const auto insertAnimation = fromTop ? uikit::TableViewRowAnimation::Top : uikit::TableViewRowAnimation::Bottom;
    const auto deleteAnimation = fromTop ? uikit::TableViewRowAnimation::Bottom : uikit::TableViewRowAnimation::Top;
    // Inserting and deleting in one batch lets the table check both changes at once: the opened
    // section goes from 0 rows to 1, and the closed one from 1 to 0.
    tableView_->beginUpdates();
    tableView_->insertRowsAtIndexPaths(inserts, insertAnimation);
    if (!deletes.empty()) tableView_->deleteRowsAtIndexPaths(deletes, deleteAnimation);
    tableView_->endUpdates();
    openSectionIndex_ = section;
}

void HelpUITableView::sectionHeaderViewSectionClosed(SectionHeaderView&, int section) {
    auto closed = infoAt(section);
    if (!closed) return;
    if (closed->headerView) closed->headerView->titleLabel()->setTextColor(kClosedTitle);
    closed->open = false;
    if (tableView_) {
        std::vector<uikit::IndexPath> rows;
        // The rows deleted are the ones the table counts for the section.
        const int shown = tableView_->numberOfRowsInSection(section);
        for (int r = 0; r < shown; ++r) rows.push_back(uikit::IndexPath::make(r, section));
        if (!rows.empty()) tableView_->deleteRowsAtIndexPaths(rows, uikit::TableViewRowAnimation::Top);
    }
    // Reset whichever section was closed.
    openSectionIndex_ = kNone;
}
