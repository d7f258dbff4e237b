#pragma once
// How far the server's pages of one list query have been read, so that the
// next page skips no record. Its offset counts what the server sent over the
// pages of the query (records the list hides, or drops as repeats, included),
// less the rows the user deleted meanwhile (the server deleted them too). A
// row the user added counts only where the server lists it among the pages
// already sent (a list whose newest entries come first); one the server lists
// after them (oldest first) counts once a page brings it.
//
// Where the client cannot know which of the two it is (a favourite: a new one
// leads, one made again may stay where it was or lead), the offset is the
// lowest the next record not read can be at: the add counts nothing until a
// page brings it, and its delete before then counts as one among the pages
// sent. Where it was in fact listed first, the next page overlaps the pages
// read and brings repeats, which the list drops; none is ever skipped.
// Each page with records moves the offset on by all of them, so an
// overlapping page never asks the same records again for ever.
//
// Rows are told apart by their "id", as a number or as text. The list that
// holds the rows keeps them unique by "id" as well: a page never appends a
// row the list already holds (holds()).
//
// A page with no records ends the list, whatever total the server claims:
// asking again at the same offset would bring the same nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/Value.h"

class PageCount {
public:
    // A first page (or a pull-down) of so many records: the count starts again.
    void restart(size_t records);
    // A further page's records, every one of them.
    void received(size_t records);
    // Where the server lists a row the user added, as far as the client knows.
    enum class Place {
        AmongSent,  // among the pages already sent
        AfterSent,  // after them: a page will bring it
        Unknown,    // either
    };
    // The user added the row, which the server lists there.
    void added(const base::Value& row, Place place);
    // The user deleted the row, which the server deleted too.
    void deleted(const base::Value& row);
    // A page brought a row the list held already (one the user had added).
    void arrived(const base::Value& row);
    // The offset of the next page.
    long long offset() const { return sent_ > deleted_ ? sent_ - deleted_ : 0; }
    // The last page read brought no record: there is nothing more to ask for.
    bool ended() const { return ended_; }

    // Whether the rows (an array) hold one with the row's "id".
    static bool holds(const base::Value& rows, const base::Value& row);
    // A row's "id" as text; "" when it has none.
    static std::string idOf(const base::Value& row);
    // Appends to rows each record of a page (an array) that a list can show
    // (a dictionary) and that neither rows nor held holds yet.
    static void appendNew(base::Value& rows, const base::Value& held, const base::Value& records);

private:
    struct Pending {
        std::string id;
        Place place;
    };
    // The place of the added row no page has brought yet, taken out of the
    // rows pending; none when it is not one of them.
    std::optional<Place> takePending(const base::Value& row);

    long long sent_ = 0;
    long long deleted_ = 0;
    bool ended_ = false;
    // The rows the user added that the server may list after the pages sent,
    // until a page brings them.
    std::vector<Pending> pending_;
};
