#pragma once
// What one page request of a list screen asked for. A list screen makes one
// for every request it sends and hands it to the reply's callbacks, so that
// the reply is judged by what was asked, never by the screen's state when the
// reply arrives:
//  - the key (an area, a chart period, a list id) the rows belong to: the reply
//    is shown only while that key is the one the screen shows or is on its way
//    to, and is cached under its own key in any case;
//  - the kind: a first page and a pull-down replace the rows, a pull-up
//    appends them (TableViewControl takes its refresh state from it);
//  - the offset that was sent;
//  - the query's own parameters (a search's text and kind, a finder's
//    filters): a further page carries those of the rows shown, never those a
//    later first page asked for before its rows are shown (ListPageFlow).
// Every reply, shown or not, ends the loading view and the pull that asked for
// it; a request dropped before its reply (a new send, a cached list shown
// instead) ends its pull when it is dropped (TableViewControl::doneLoading).

#include <string>
#include <utility>

#include "base/Value.h"

struct ListPageRequest {
    enum class Kind { FirstPage, PullDown, PullUp };

    ListPageRequest() = default;
    ListPageRequest(std::string key, int offset, Kind kind, base::Value query = {})
        : key(std::move(key)), offset(offset), kind(kind), query(std::move(query)) {}

    std::string key;
    int offset = 0;
    Kind kind = Kind::FirstPage;
    // Null for a list that has no parameters beyond its key; treated as read-only.
    base::Value query;

    // The list engine's refresh state for the reply: 0 replaces the rows, 1 appends.
    int refreshState() const { return kind == Kind::PullUp ? 1 : 0; }
    bool operator==(const ListPageRequest&) const = default;
};
