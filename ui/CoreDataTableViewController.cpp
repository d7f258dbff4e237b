#include "ui/CoreDataTableViewController.h"

#include <algorithm>

#include "Logging/TraceLog.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Button.h"
#include "uikit/Image.h"
#include "uikit/NavigationItem.h"
#include "uikit/ViewController.h"

using namespace uikit;

namespace {

IndexPath toTable(const store::IndexPath& ip) {
    return IndexPath::make(static_cast<int>(ip.row), static_cast<int>(ip.section));
}

std::string classOf(const std::shared_ptr<EditTableViewDelegate>& delegate) {
    auto screen = std::dynamic_pointer_cast<ViewController>(delegate);
    return screen ? screen->className() : std::string();
}

}  // namespace

std::shared_ptr<CoreDataTableViewController> CoreDataTableViewController::initWithTableView(
    const std::shared_ptr<TableView>& table, int refreshViewType) {
    auto engine = std::make_shared<CoreDataTableViewController>();
    engine->setTheTableView(table);
    engine->initRefreshView(refreshViewType);
    return engine;
}

CoreDataTableViewController::~CoreDataTableViewController() {
    // This engine is gone: its controller reports to nobody, unless another
    // engine has taken it over meanwhile. The weak reference to this engine
    // no longer locks here, so it is recognised by its owner.
    if (controller_ && controller_->namesDelegate(weak_from_this())) controller_->setDelegate(nullptr);
}

void CoreDataTableViewController::setFetchedResultsController(
    const std::shared_ptr<store::FetchedResultsController>& controller) {
    if (controller_ == controller) return;
    if (controller_ && controller_->delegate().get() == this) controller_->setDelegate(nullptr);
    controller_ = controller;
    if (controller_) controller_->setDelegate(std::static_pointer_cast<CoreDataTableViewController>(shared_from_this()));
}

// ---- Rows held ----

int CoreDataTableViewController::rowCount() const {
    return holdsRecords_ ? static_cast<int>(records_.size()) : static_cast<int>(dataAry.size());
}

ListRow CoreDataTableViewController::rowAtIndex(size_t index) const {
    if (holdsRecords_) return index < records_.size() ? ListRow(records_[index]) : ListRow();
    return index < dataAry.size() ? ListRow(dataAry[index]) : ListRow();
}

void CoreDataTableViewController::setRecords(std::vector<std::shared_ptr<store::ManagedObject>> records) {
    records_ = std::move(records);
    holdsRecords_ = true;
}

void CoreDataTableViewController::holdFetchedRecords(const store::FetchedResultsController& controller) {
    setRecords(controller.fetchedObjects());
    reheldInBatch_ = true;
}

void CoreDataTableViewController::forgetRows() {
    records_.clear();
    holdsRecords_ = false;
    TableViewControl::forgetRows();
}

void CoreDataTableViewController::tableViewSucessRequest(const base::Value& success) {
    if (!success.has("error")) {
        holdsRecords_ = false;
        records_.clear();
    }
    TableViewControl::tableViewSucessRequest(success);
}

void CoreDataTableViewController::setBarButtonEnabled(const std::shared_ptr<BarButtonItem>& item, bool enabled) {
    if (!item) return;
    item->setEnabled(enabled);
    if (auto control = std::dynamic_pointer_cast<Control>(item->customView())) control->setEnabled(enabled);
}

void CoreDataTableViewController::setEditing(bool editing, bool animated) {
    if (auto& table = theTableView()) table->setEditing(editing, animated);
}

// ---- Counts ----

int CoreDataTableViewController::numberOfSectionsInTableView(TableView&) {
    const size_t sections = controller_ ? controller_->sections().size() : 0;
    return std::max<int>(1, static_cast<int>(sections));
}

int CoreDataTableViewController::numberOfRowsInSection(TableView& table, int section) {
    // The base places its refresh views and tells its own count hook.
    TableViewControl::numberOfRowsInSection(table, section);
    long count = rowCount();
    if (controller_) {
        const auto sections = controller_->sections();
        if (!sections.empty())
            count = section >= 0 && static_cast<size_t>(section) < sections.size()
                        ? static_cast<long>(sections[static_cast<size_t>(section)].numberOfObjects)
                        : 0;
    }
    if (count == 0) leaveEditingWithoutRows(table);
    if (auto delegate = editTableViewDelegate()) {
        showEditState(count);
        delegate->tableViewDataCount(table, count);
    }
    return static_cast<int>(count + ((count > 0 && type == 1) ? 1 : 0));
}

bool CoreDataTableViewController::keepsItsEditMode() const {
    return classOf(editTableViewDelegate()) == kOwnPlaylistScreenClass;
}

void CoreDataTableViewController::leaveEditingWithoutRows(TableView& table) {
    // Edit mode without a row to edit would keep the user there: the edit
    // button is off without rows, and a screen in edit mode refuses back. The
    // own 澜单 page keeps its buttons, and its unsaved edits, as it set them.
    if (!table.isEditing() || keepsItsEditMode()) return;
    table.setEditing(false, true);
    setPullViewsShown(true);
}

void CoreDataTableViewController::showEditState(long count) {
    auto delegate = editTableViewDelegate();
    auto screen = std::dynamic_pointer_cast<ViewController>(delegate);
    if (!screen) return;
    const bool keepsItsButton = keepsItsEditMode();
    auto item = screen->navigationItem();
    auto right = item->rightBarButtonItem();
    if (count == 0) {
        // A list emptied while editing shows the edit image again; a right
        // button that is no edit button (the history's delete-all) keeps its own.
        auto button = right ? std::dynamic_pointer_cast<Button>(right->customView()) : nullptr;
        if (!keepsItsButton && isEditButton(button)) {
            button->setImage(Image::named(kEditImage), ControlState::Normal);
            button->setImage(Image::named(std::string(kEditImage) + "_Sel"), ControlState::Highlighted);
        }
        if (auto left = item->leftBarButtonItem()) {
            if (auto view = left->customView()) view->sizeToFit();
            setBarButtonEnabled(left, true);
        }
    }
    if (!keepsItsButton) setBarButtonEnabled(right, count > 0);
}

// ---- Editing ----

std::optional<bool> CoreDataTableViewController::canEditRowAtIndexPath(TableView& table, const IndexPath&) {
    return isEdit && (!deletesOnlyWhileEditing || table.isEditing());
}

std::optional<TableViewCellEditingStyle> CoreDataTableViewController::editingStyleForRowAtIndexPath(TableView&,
                                                                                                   const IndexPath&) {
    return TableViewCellEditingStyle::Delete;
}

std::optional<bool> CoreDataTableViewController::canMoveRowAtIndexPath(TableView&, const IndexPath&) {
    return isCanMove;
}

void CoreDataTableViewController::commitEditingStyle(TableView& table, TableViewCellEditingStyle style,
                                                     const IndexPath& ip) {
    auto delegate = editTableViewDelegate();
    if (delegate && delegate->answersCommitEditingTableViewStyle())
        delegate->tableViewCommitEditingTableViewStyle(table, style, ip);
}

void CoreDataTableViewController::moveRowAtIndexPath(TableView& table, const IndexPath& from, const IndexPath& to) {
    auto delegate = editTableViewDelegate();
    if (delegate && delegate->answersMoveRowAtIndexPath()) delegate->tableViewMoveRowAtIndexPath(table, from, to);
}

void CoreDataTableViewController::tableViewWillBeginEditingRowAtIndexPath(TableView& table, const IndexPath& ip) {
    auto delegate = editTableViewDelegate();
    if (delegate && delegate->answersWillBeginEditingRowAtIndexPath())
        delegate->tableViewWillBeginEditingRowAtIndexPath(table, ip);
}

void CoreDataTableViewController::tableViewDidEndEditingRowAtIndexPath(TableView& table, const IndexPath& ip) {
    auto delegate = editTableViewDelegate();
    if (delegate && delegate->answersDidEndEditingRowAtIndexPath())
        delegate->tableViewDidEndEditingRowAtIndexPath(table, ip);
}

// ---- Reports ----

bool CoreDataTableViewController::isEditButton(const std::shared_ptr<Button>& button) {
    auto image = button ? button->imageForState(ControlState::Normal) : nullptr;
    return image && (image->name() == kEditImage || image->name() == kFinishImage);
}

bool CoreDataTableViewController::ignoresReports() const {
    return !theTableView() || classOf(editTableViewDelegate()) == kDownloadsScreenClass;
}

void CoreDataTableViewController::controllerWillChangeContent(store::FetchedResultsController&) {
    if (ignoresReports()) return;
    sectionsDeleted_ = 0;
    reloadAfterBatch_ = false;
    // What the table shows when the batch begins: the rows held, when they
    // are records (rows of a reply are no records of the store).
    shownBeforeBatch_ = holdsRecords_ ? std::optional(records_) : std::nullopt;
    reheldInBatch_ = false;
    deletedInBatch_.clear();
    insertedInBatch_.clear();
    theTableView()->beginUpdates();
}

void CoreDataTableViewController::controller(store::FetchedResultsController& controller,
                                             const std::shared_ptr<store::ManagedObject>& object,
                                             std::optional<store::IndexPath> indexPath, store::ChangeType type,
                                             std::optional<store::IndexPath> newIndexPath) {
    if (ignoresReports()) return;
    auto& table = *theTableView();
    switch (type) {
        case store::ChangeType::Insert:
            holdFetchedRecords(controller);
            if (newIndexPath) {
                table.insertRowsAtIndexPaths({toTable(*newIndexPath)}, TableViewRowAnimation::Fade);
                insertedInBatch_.emplace_back(newIndexPath->row, object);
            }
            break;
        case store::ChangeType::Delete:
            holdFetchedRecords(controller);
            if (indexPath) {
                table.deleteRowsAtIndexPaths({toTable(*indexPath)}, TableViewRowAnimation::Fade);
                deletedInBatch_.push_back(indexPath->row);
            }
            break;
        case store::ChangeType::Move:
        case store::ChangeType::Update:
            break;
    }
}

void CoreDataTableViewController::controller(store::FetchedResultsController& controller, const store::SectionInfo&,
                                             std::int64_t sectionIndex, store::ChangeType type) {
    if (ignoresReports() || type != store::ChangeType::Delete) return;
    holdFetchedRecords(controller);
    auto& table = *theTableView();
    // The table is never left with fewer sections than this engine answers
    // (at least one): such a deletion would be refused by the table as
    // inconsistent, so the table is reloaded after the batch instead.
    const int after = table.numberOfSections() - sectionsDeleted_ - 1;
    if (after != numberOfSectionsInTableView(table)) {
        TraceLog::log().logWithFormat("section %lld deleted: the table is reloaded instead",
                                      static_cast<long long>(sectionIndex));
        reloadAfterBatch_ = true;
        return;
    }
    ++sectionsDeleted_;
    table.deleteSections({static_cast<int>(sectionIndex)}, TableViewRowAnimation::Fade);
}

bool CoreDataTableViewController::batchShowsTheRowsHeld() const {
    if (!shownBeforeBatch_) return false;
    // The table keeps the cells of the rows it neither deleted nor inserted:
    // replay its deletions (old places) and insertions (new places) on what
    // it showed, and compare with the rows now held.
    auto shown = *shownBeforeBatch_;
    auto deleted = deletedInBatch_;
    std::sort(deleted.begin(), deleted.end(), std::greater<>());
    for (auto row : deleted) {
        if (row < 0 || static_cast<size_t>(row) >= shown.size()) return false;
        shown.erase(shown.begin() + row);
    }
    auto inserted = insertedInBatch_;
    std::sort(inserted.begin(), inserted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [row, object] : inserted) {
        if (row < 0 || static_cast<size_t>(row) > shown.size()) return false;
        shown.insert(shown.begin() + row, object);
    }
    return shown == records_;
}

void CoreDataTableViewController::controllerDidChangeContent(store::FetchedResultsController&) {
    if (ignoresReports()) return;
    auto table = theTableView();
    table->endUpdates();
    // Moves and updates alone change neither the rows held nor the table. But
    // where the rows held were taken again from the store, a row that moved
    // (in this save or an earlier one) sits elsewhere than its cell: the
    // table is reloaded, so that a tap or a delete acts on the row it shows.
    if (reheldInBatch_ && !batchShowsTheRowsHeld()) reloadAfterBatch_ = true;
    shownBeforeBatch_.reset();
    deletedInBatch_.clear();
    insertedInBatch_.clear();
    if (reloadAfterBatch_) {
        reloadAfterBatch_ = false;
        table->reloadData();
    }
}
