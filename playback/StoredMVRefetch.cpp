/*
 * Drives one refetch: fetch zeroes the counter and shows the loading view, and send posts the
 * request. The reply goes to answered and a failure goes to failed, which either resends with the
 * loading view shown again or hides it and stops. Each outcome in answered and failed that ends
 * the chain hides the loading view through hideLoading, which does nothing once the screen is
 * gone.
 */
#include "playback/StoredMVRefetch.h"

#include "core/ShareConfig.h"
#include "store/ManagedObject.h"
#include "ui/AlertErrorObj.h"
#include "ui/BaseViewController.h"

// The counter is kept by reference, so the variable passed in must outlive this object.
StoredMVRefetch::StoredMVRefetch(std::weak_ptr<BaseViewController> screen, int& retryCounter)
    : screen_(std::move(screen)), retryCounter_(retryCounter) {}

void StoredMVRefetch::fetch(const std::shared_ptr<store::ManagedObject>& record, std::int64_t videoId,
                            Fetched fetched) {
    if (!record || record->isDeleted()) return;
    retryCounter_ = 0;  // a new fetch, with its own resends
    if (auto screen = screen_.lock()) screen->showLoadingView();
    send(record, videoId, fetched);
}

void StoredMVRefetch::send(const std::shared_ptr<store::ManagedObject>& record, std::int64_t videoId,
                           const Fetched& fetched) {
    auto screen = screen_.lock();
    // Without a screen nothing is sent, so a resend chain ends quietly once its screen is gone.
    if (!screen) return;
    // The client lives in this object, which its screen owns: no callback
    // comes once either is gone.
    dataRequest_.sendWithError(
        screen, ShareConfig::contentBase() + kPath + "#GET#",
        base::Value::dict({{"id", static_cast<long long>(videoId)}}),
        [this, record, videoId, fetched](const base::Value& reply) { answered(reply, record, videoId, fetched); },
        [this, record, videoId, fetched](const std::shared_ptr<net::Request>&) { failed(record, videoId, fetched); });
}

void StoredMVRefetch::answered(const base::Value& reply, const std::shared_ptr<store::ManagedObject>& record,
                               std::int64_t videoId, const Fetched& fetched) {
    retryCounter_ = 0;
    hideLoading();
    if (record->isDeleted()) return;  // its row went meanwhile
    if (reply.has("error")) {
        AlertErrorObj::alertErrorInfo(reply.stringValue("display_message"));
        return;
    }
    // Only this MV's record fills the stored one; anything else would empty it.
    const base::Value mv = reply["success"];
    if (!mv.isDict() || mv.longLongValue("id") != videoId) return;
    // An empty fetched is allowed: a matching reply then only hides the loading view.
    if (fetched) fetched(record, mv);
}

void StoredMVRefetch::failed(const std::shared_ptr<store::ManagedObject>& record, std::int64_t videoId,
                             const Fetched& fetched) {
    if (record->isDeleted()) {
        // Nothing left to fetch for.
        retryCounter_ = 0;
        hideLoading();
        return;
    }
    // Counter values 0, 1 and 2 each allow a resend and 3 stops: with the first send, four sends
    // and four failures in all.
    if (retryCounter_ > kMaxResends - 1) {
        hideLoading();
        retryCounter_ = 0;
        AlertErrorObj::alertErrorInfo(std::string(kFailedText));
        return;
    }
    if (auto screen = screen_.lock()) screen->showLoadingView();
    send(record, videoId, fetched);
    ++retryCounter_;
}

void StoredMVRefetch::hideLoading() {
    if (auto screen = screen_.lock()) screen->hideLoadingView();
}
