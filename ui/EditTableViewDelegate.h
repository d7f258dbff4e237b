#pragma once
// How the editable list base (CoreDataTableViewController) tells its screen the
// row count and the user's edits. The screen is expected to be a view
// controller whose right bar button is its edit button.
//
// Only tableViewDataCount is required; each optional operation has an
// answers* query, and the base forwards an edit only when it is answered.

#include "uikit/IndexPath.h"
#include "uikit/TableView.h"

class EditTableViewDelegate {
public:
    virtual ~EditTableViewDelegate() = default;

    // Every time the table counts its rows.
    virtual void tableViewDataCount(uikit::TableView& table, long dataCount) = 0;

    virtual bool answersCommitEditingTableViewStyle() const { return false; }
    virtual void tableViewCommitEditingTableViewStyle(uikit::TableView& table, uikit::TableViewCellEditingStyle style,
                                                      const uikit::IndexPath& ip) {
        (void)table, (void)style, (void)ip;
    }
    virtual bool answersMoveRowAtIndexPath() const { return false; }
    virtual void tableViewMoveRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& from,
                                             const uikit::IndexPath& to) {
        (void)table, (void)from, (void)to;
    }
    virtual bool answersWillBeginEditingRowAtIndexPath() const { return false; }
    virtual void tableViewWillBeginEditingRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) {
        (void)table, (void)ip;
    }
    virtual bool answersDidEndEditingRowAtIndexPath() const { return false; }
    virtual void tableViewDidEndEditingRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) {
        (void)table, (void)ip;
    }
};
