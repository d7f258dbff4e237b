#pragma once
// Fetches the MV of a stored download or history entry again
// ("video/show.json" with its id) when a route change emptied its addresses,
// for the downloads screen and the play history. The screen's loading view
// stays up until the request ends.
//
// Each request carries the record it was sent for, and its outcome is judged
// by that record alone: once the record is deleted (the row was deleted in
// the meantime), a reply fills nothing and a failure is not sent again.
// A failed transfer is sent again while the screen class's retry counter is
// 2 or less (four sends in all), then "网络无法连接,请稍后重试!" is shown and the
// counter starts again at 0; every answer resets it. The counter belongs to
// the screen class and outlives its screens, so each fetch the user starts
// sets it to 0: a screen left while its fetch was being resent shortens no
// later fetch's resends.
//
// A server error shows its "display_message"; a "success" that is not a
// dictionary, or not the record of the MV asked for (its "id"), fills nothing. One request at a time: a new fetch replaces the
// one in flight, which then reports nothing.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/Value.h"
#include "core/DataRequest.h"

class BaseViewController;
namespace store {
class ManagedObject;
}

class StoredMVRefetch {
public:
    static constexpr const char* kPath = "video/show.json";
    static constexpr const char* kFailedText = "网络无法连接,请稍后重试!";
    static constexpr int kMaxResends = 3;

    // fetched: the MV dictionary of the reply, for the record it was sent for.
    using Fetched = std::function<void(const std::shared_ptr<store::ManagedObject>& record, const base::Value& mv)>;

    StoredMVRefetch(std::weak_ptr<BaseViewController> screen, int& retryCounter);

    void fetch(const std::shared_ptr<store::ManagedObject>& record, std::int64_t videoId, Fetched fetched);
    DataRequest& dataRequest() { return dataRequest_; }

private:
    void send(const std::shared_ptr<store::ManagedObject>& record, std::int64_t videoId, const Fetched& fetched);
    void answered(const base::Value& reply, const std::shared_ptr<store::ManagedObject>& record,
                  std::int64_t videoId, const Fetched& fetched);
    void failed(const std::shared_ptr<store::ManagedObject>& record, std::int64_t videoId, const Fetched& fetched);
    void hideLoading();

    std::weak_ptr<BaseViewController> screen_;
    int& retryCounter_;
    DataRequest dataRequest_;
};
