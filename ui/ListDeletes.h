#pragma once
// The deletes a user sends from an editable list of the server's rows (the
// favourites, the subscribed artists, the own 澜单). Each is the user's own
// write (WriteRequest, keyed by its item) and outlives the screen that sent
// it, so the wait for it and the news of its end belong to the list, not to
// the one screen that sent it:
//  - while a delete of the list is on its way, from this screen or from one
//    the user has left, a load of the list waits for it (the last load asked
//    for runs once none is on its way): a list read before the server
//    applied the delete would bring the row back;
//  - a delete the server has done reaches every screen showing the list,
//    also when its sender has gone: each drops the row, found by its "id"
//    whatever its rows hold by then, and lowers the total. The pages' count
//    is its owner's to lower (the reply cache's module);
//  - rows that run out while the server holds more of the list are no empty
//    list: the screen asks for the rest (ListPageFlow::emptiedWithMore).
//
// One delete per screen at a time. Main run loop only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/NotificationCenter.h"
#include "base/Value.h"
#include "core/WriteRequest.h"

class ListPageFlow;
class TableViewControl;

class ListDeletes {
public:
    static constexpr const char* kDeletedNotification = "listRowDeleted";

    // `list` names the list alike on every screen that shows it. The screen
    // owns this, its flow and its engine, and outlives this.
    // rowRemoved: the table follows the row at that index gone from the rows
    // (none: the table reloads). askRest: the screen's next page (its pull-up).
    ListDeletes(std::string list, ListPageFlow& pages, std::shared_ptr<TableViewControl> engine,
                std::function<void(size_t index)> rowRemoved, std::function<void()> askRest);
    ListDeletes(const ListDeletes&) = delete;
    ListDeletes& operator=(const ListDeletes&) = delete;

    // This screen's delete of the row has gone out (or waits to) as `write`:
    // the page under way is dropped, since it could answer from before it.
    void sending(const base::Value& row, const std::shared_ptr<WriteRequest>& write);
    // This screen's delete has been answered or given up: a load kept for it follows.
    void ended();
    // The row whose delete this screen sent, while it is on its way.
    const std::optional<base::Value>& deleting() const { return deleting_; }

    // A delete of the list is on its way, from whichever screen (this
    // screen's until it has ended()).
    bool busy() const;
    // While one is: `load` runs once none is (a later load replaces it), and
    // true is answered. Otherwise nothing is kept.
    bool waits(std::function<void()> load);

    // The server has deleted the row of the list: every screen showing it drops it.
    static void deleted(const std::string& list, const base::Value& row);

    // After the rows changed: rows that ran out while the server holds more ask for the rest.
    void fillIfEmptied();

private:
    void drop(const base::Value& row);
    void runPending();
    // A key of a delete of the list on its way ("" when none is).
    std::string busyKey() const;

    std::string list_;
    ListPageFlow& pages_;
    std::weak_ptr<TableViewControl> engine_;
    std::function<void(size_t)> rowRemoved_;
    std::function<void()> askRest_;
    std::optional<base::Value> deleting_;
    std::function<void()> pending_;
    WriteWait wait_;
    base::NotificationCenter::ObserverToken observer_;  // calls back into this: goes with it
};
