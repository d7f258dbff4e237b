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

#include <functional>
#include <memory>
#include <optional>

#include "base/RunLoop.h"
#include "base/Value.h"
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

    // A page is about to go out: the one under way is dropped (its pull ends).
    void begin(const ListPageRequest& request);
    // Drops the page under way, if any: its pull ends now, no reply will.
    void drop();
    // No page on the wire and the client's last transfer (of any kind) finished.
    bool idle() const;
    const std::optional<ListPageRequest>& inFlight() const { return inFlight_; }

    // A page's reply arrived (shown or not).
    void answered() { inFlight_.reset(); }
    // A page's transfer failed: the list engine decides, retrying through the pull hooks.
    void failed(const std::shared_ptr<net::Request>& transfer, const ListPageRequest& request);
    // A reply that is a server error or broken: the pull that asked ends now; rows stay.
    void serverError(const base::Value& reply, const ListPageRequest& request);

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
    base::Scheduled scheduled_;
};
