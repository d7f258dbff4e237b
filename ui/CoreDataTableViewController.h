#pragma once
// The list engine for lists that can be edited and whose rows may come from
// the local store. Despite its name it is no screen: like TableViewControl it
// is a plain object that a screen owns and binds to its table. It adds:
//  - rows from a fetched-results controller: with one set, the table's
//    sections and rows follow it, and its change reports are applied to the
//    table in one batch of row animations. Moves and updates change no row;
//    but once an insert or a delete takes the rows held again from the store,
//    a row that moved would sit under another row's cell, so the table is
//    then reloaded after the batch: the rows shown are the rows held;
//  - editing: whether rows may be deleted or moved, each edit handed to the
//    screen through EditTableViewDelegate (the engine changes nothing itself);
//  - the empty-list hook: every row count goes to the screen
//    (tableViewDataCount), and the screen's edit button (its right bar
//    button) is enabled only while there are rows;
//  - a way out of edit mode: a list that loses its last row while editing
//    leaves editing (the table's editing mode ends, the pull views come back
//    with the next rows, the edit button shows its edit image and the way
//    back opens), since without rows the edit button is off.
//
// Rows held: a list whose rows come from server replies holds the replies'
// dictionaries in dataAry, as the base engine does. After an insert or delete
// report of the controller, the rows held are the controller's records
// instead (records()); the next server reply makes them dictionaries again.
// Screens read a row through rowAtIndex, which answers a ListRow either way.
//
// Two screens are recognised by their class name: for "DownLoadViewController"
// the controller's reports are ignored (it reloads its table itself); for
// "UserDetailMusicListViewController" the edit button and edit mode are left
// as the screen set them (its edit mode holds unsaved changes, and its
// buttons stay usable without rows). A right button that is no edit button
// (neither "editButton" nor "finishButton", as the history's delete-all) keeps
// its images.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "store/FetchedResultsController.h"
#include "ui/EditTableViewDelegate.h"
#include "ui/ListRow.h"
#include "ui/TableViewControl.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Button.h"

class CoreDataTableViewController : public TableViewControl, public store::FetchedResultsControllerDelegate {
public:
    static constexpr const char* kDownloadsScreenClass = "DownLoadViewController";
    static constexpr const char* kOwnPlaylistScreenClass = "UserDetailMusicListViewController";
    static constexpr const char* kEditImage = "editButton";
    static constexpr const char* kFinishImage = "finishButton";

    static std::shared_ptr<CoreDataTableViewController> initWithTableView(
        const std::shared_ptr<uikit::TableView>& table, int refreshViewType = kHead | kFloor);
    CoreDataTableViewController() = default;
    ~CoreDataTableViewController() override;

    // ---- Properties ----
    const std::shared_ptr<store::FetchedResultsController>& fetchedResultsController() const { return controller_; }
    // Also makes this engine the controller's delegate (and no longer the old one's).
    void setFetchedResultsController(const std::shared_ptr<store::FetchedResultsController>& controller);
    bool isEdit = false;
    bool isCanMove = false;
    // Rows may be deleted only while the table is in edit mode (the downloads
    // screen: no delete by a swipe outside it).
    bool deletesOnlyWhileEditing = false;
    std::shared_ptr<EditTableViewDelegate> editTableViewDelegate() const { return editDelegate_.lock(); }
    void setEditTableViewDelegate(const std::shared_ptr<EditTableViewDelegate>& d) { editDelegate_ = d; }

    // ---- Rows held ----
    ListRow rowAtIndex(size_t index) const;
    bool holdsRecords() const { return holdsRecords_; }
    const std::vector<std::shared_ptr<store::ManagedObject>>& records() const { return records_; }
    // The rows held become these records (a screen does this after its first fetch).
    void setRecords(std::vector<std::shared_ptr<store::ManagedObject>> records);

    // The stored records held go too.
    void forgetRows() override;

    // A server reply: the rows held are dictionaries again.
    using TableViewControl::tableViewSucessRequest;
    void tableViewSucessRequest(const base::Value& success) override;

    // Puts the bound table into or out of its editing mode.
    void setEditing(bool editing, bool animated);

    // Enables a bar button of these screens: the item and, when its custom
    // view is a control, the view itself, so that a finger cannot use a
    // button shown as disabled.
    static void setBarButtonEnabled(const std::shared_ptr<uikit::BarButtonItem>& item, bool enabled);

    // ---- Table data source and delegate ----
    int numberOfSectionsInTableView(uikit::TableView& table) override;
    int numberOfRowsInSection(uikit::TableView& table, int section) override;
    std::optional<bool> canEditRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) override;
    std::optional<uikit::TableViewCellEditingStyle> editingStyleForRowAtIndexPath(uikit::TableView& table,
                                                                                 const uikit::IndexPath& ip) override;
    void commitEditingStyle(uikit::TableView& table, uikit::TableViewCellEditingStyle style,
                            const uikit::IndexPath& ip) override;
    std::optional<bool> canMoveRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void moveRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& from, const uikit::IndexPath& to) override;
    void tableViewWillBeginEditingRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip);
    void tableViewDidEndEditingRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip);

    // ---- Reports of the fetched-results controller ----
    void controllerWillChangeContent(store::FetchedResultsController& controller) override;
    void controller(store::FetchedResultsController& controller, const std::shared_ptr<store::ManagedObject>& object,
                    std::optional<store::IndexPath> indexPath, store::ChangeType type,
                    std::optional<store::IndexPath> newIndexPath) override;
    void controller(store::FetchedResultsController& controller, const store::SectionInfo& section,
                    std::int64_t sectionIndex, store::ChangeType type) override;
    void controllerDidChangeContent(store::FetchedResultsController& controller) override;

protected:
    int rowCount() const override;

private:
    bool ignoresReports() const;
    bool keepsItsEditMode() const;
    void leaveEditingWithoutRows(uikit::TableView& table);
    static bool isEditButton(const std::shared_ptr<uikit::Button>& button);
    void holdFetchedRecords(const store::FetchedResultsController& controller);
    void showEditState(long count);
    bool batchShowsTheRowsHeld() const;

    std::shared_ptr<store::FetchedResultsController> controller_;
    std::weak_ptr<EditTableViewDelegate> editDelegate_;
    std::vector<std::shared_ptr<store::ManagedObject>> records_;
    bool holdsRecords_ = false;
    // Inside one batch of reports.
    int sectionsDeleted_ = 0;
    bool reloadAfterBatch_ = false;
    std::optional<std::vector<std::shared_ptr<store::ManagedObject>>> shownBeforeBatch_;
    bool reheldInBatch_ = false;
    std::vector<std::int64_t> deletedInBatch_;
    std::vector<std::pair<std::int64_t, std::shared_ptr<store::ManagedObject>>> insertedInBatch_;
};
