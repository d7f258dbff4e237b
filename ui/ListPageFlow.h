#pragma once
// The page requests of a list screen that sends its pages through its one
// server client, each with its own ListPageRequest: which page is on the wire,
// which one the list engine is retrying, the pulls that cannot be answered
// now, and the standard ways a list screen tells a failure (with rows: the
// standard error display; without: the full-page error view; the texts are
// the screen base's).
//
// The screen owns one, sends each page itself after begin(), and reports the
// outcome with answered() / failed(). Everything runs on the main loop.
//
// It also keeps the paging rule of a list: the query whose rows are shown
// (the first page or pull-down last shown) and how far its pages have been
// read (PageCount). A further page continues that query until a new first
// page is shown: nextPage() carries its key and parameters, at an offset
// that counts what the server sent (hidden records and repeats included),
// less the rows the user deleted. A page appends no row the list holds
// already (PageCount::holds).

#include <functional>
#include <memory>
#include <optional>

#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/PageCount.h"
#include "ui/ListPageRequest.h"

class BaseViewController;
class DataRequest;
class TableViewControl;
namespace net {
class Request;
}

class ListPageFlow {
public:
    // A pull that cannot be answered now ends this much later.
    static constexpr double kPullEndDelay = 1.0;

    // The screen owns the flow, the engine and the client, and outlives the flow.
    ListPageFlow(BaseViewController& screen, std::shared_ptr<TableViewControl> engine, DataRequest& client);
    ~ListPageFlow();
    ListPageFlow(const ListPageFlow&) = delete;
    ListPageFlow& operator=(const ListPageFlow&) = delete;

    // A page is about to go out: the one under way is dropped (its pull ends).
    void begin(const ListPageRequest& request);
    // Drops the page under way, if any: its pull ends now, no reply will.
    void drop();
    // No page on the wire and the client's last transfer (of any kind) finished.
    bool idle() const;
    const std::optional<ListPageRequest>& inFlight() const { return inFlight_; }
    // The failed page the list engine is deciding on (during its retry or refreshFail).
    const std::optional<ListPageRequest>& failing() const { return failing_; }

    // A page's reply arrived (shown or not).
    void answered() { inFlight_.reset(); }
    // A page's transfer failed: the list engine decides, retrying through the pull hooks.
    void failed(const std::shared_ptr<net::Request>& transfer, const ListPageRequest& request);
    // A reply that is a server error or broken: the pull that asked ends now; rows stay.
    void serverError(const base::Value& reply, const ListPageRequest& request);

    // ---- The query shown ----
    // A page's rows, of so many records in the reply, are shown: a first page
    // or a pull-down makes its query the one shown and starts the count again;
    // a pull-up adds its records to the count.
    void shown(const ListPageRequest& request, size_t records);
    // The first page (or pull-down) whose rows are shown; none before one is.
    const std::optional<ListPageRequest>& shownQuery() const { return shown_; }
    // How far the pages of the query shown have been read.
    PageCount& count() { return count_; }
    const PageCount& count() const { return count_; }
    // The list pages by the count: the next page's offset is the count's (or
    // the source's, for a list whose pages another owner counts, as the reply
    // cache does), and the list engine offers a further page (its footer, a
    // pull-up) exactly while that offset is below its totalCount and the last
    // page read brought records.
    void useCount(std::function<const PageCount&()> countSource = nullptr);
    long long offset() const { return counted().offset(); }
    // A further page of the query shown, at the offset (or the one given).
    ListPageRequest nextPage() const { return nextPage(offset()); }
    ListPageRequest nextPage(long long offset) const;
    // Whether the server holds more of the query shown than has been read.
    bool more(unsigned totalCount) const {
        return !counted().ended() && offset() < static_cast<long long>(totalCount);
    }
    // The rows shown ran out (the user deleted them) while the server holds
    // more of the query: the list is not empty, its rest is still to be read.
    bool emptiedWithMore(unsigned totalCount) const { return !hasRows() && more(totalCount); }
    // A further page brought no row the list lacked (only repeats, as a page
    // that overlaps the pages read may) while the server holds more: the
    // next page follows at once, or the user's pull would show nothing.
    bool onlyRepeatsWithMore(const ListPageRequest& request, size_t newRows, unsigned totalCount) const {
        return request.kind == ListPageRequest::Kind::PullUp && newRows == 0 && more(totalCount);
    }

    // A pull hook (also the list engine's retry): with more to load, reachable
    // and idle, the failing page again or else `fresh`; otherwise the pull ends
    // a second later (offline, after saying so).
    void pull(ListPageRequest::Kind kind, bool more, const std::function<void(const ListPageRequest&)>& resend,
              const std::function<void()>& fresh);
    // After the list engine's last retry.
    void refreshFail(const std::shared_ptr<net::Request>& transfer);
    void showNoNetwork();

private:
    bool hasRows() const;
    void endPullLater(ListPageRequest::Kind kind);

    BaseViewController& screen_;
    std::weak_ptr<TableViewControl> engine_;
    DataRequest& client_;
    // The page on the wire, until its reply or failure arrives.
    std::optional<ListPageRequest> inFlight_;
    // While the list engine decides on a failed page: its retries send it again.
    std::optional<ListPageRequest> failing_;
    std::optional<ListPageRequest> shown_;
    const PageCount& counted() const { return countSource_ ? countSource_() : count_; }

    PageCount count_;
    std::function<const PageCount&()> countSource_;
    base::Scheduled scheduled_;
};
