#include "catalogue/ArtistSubObj.h"

#include "base/NotificationCenter.h"
#include "catalogue/DetailArtistViewController.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"

namespace {

base::Value errorDictionary(const char* error, long long code, const char* message) {
    return base::Value::dict({{"error", error}, {"error_code", code}, {"display_message", message}});
}

}  // namespace

ArtistSubObj::ArtistSubObj() = default;

void ArtistSubObj::report(const base::Value& error) const {
    if (auto d = delegate()) d->subError(error);
}

std::string ArtistSubObj::writeKey(const base::Value& artist) {
    return std::string("artist/subscribe#") + artist["id"].stringValue();
}

std::string ArtistSubObj::specFor(bool cancel) {
    return ShareConfig::apiBase() + (cancel ? kDeletePath : kCreatePath) + "#POST#TOKEN";
}

std::optional<bool> ArtistSubObj::subscribedBy(const base::Value& endedInfo) {
    if (endedInfo.stringValue(WriteRequest::kOutcomeInfo) != WriteRequest::kOutcomeDone) return std::nullopt;
    const std::string url = RequestSpec::parse(endedInfo.stringValue(WriteRequest::kSpecInfo)).url;
    const auto is = [&url](const char* path) {
        const std::string tail = std::string("/") + path;
        return url.size() >= tail.size() && url.compare(url.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (is(kCreatePath) || is(kBatchPath)) return true;
    if (is(kDeletePath)) return false;
    return std::nullopt;
}

bool ArtistSubObj::followEndedWrite(base::Value& rows, const base::Value& endedInfo) {
    const auto subscribed = subscribedBy(endedInfo);
    // Another login's write changed nothing of this one's.
    if (!subscribed || endedInfo.longLongValue(WriteRequest::kLoginInfo) !=
                           static_cast<long long>(UserAccountInfo::loginChanges()))
        return false;
    bool changed = false;
    for (const auto& row : rows.items())
        if (WriteRequest::endedHeld(endedInfo, writeKey(row)))
            changed = ShareMemCache::setArtistSubscribed(row, *subscribed) || changed;
    return changed;
}

void ArtistSubObj::subArtist(const base::Value& artist) {
    otherWrite_.stop();
    if (!artist.isDict()) {
        report(errorDictionary("info is empty!", 0, kEmptyInfoText));
        return;
    }
    // Always the caller's own object, even when the one kept has equal
    // contents: the cache patches must flip the row the user pressed.
    artistInfoData_ = artist;
    write_.reset();
    std::weak_ptr<ArtistSubObj> weak = weak_from_this();
    const bool cancel = artist.boolValue("sub");
    const unsigned long login = UserAccountInfo::loginChanges();
    const bool waits = otherWrite_.waitFor(writeKey(artist), [weak, artist, cancel, login](const base::Value& ended) {
        if (auto self = weak.lock()) self->afterOtherWrite(artist, cancel, login, ended);
    });
    if (!waits) send(artist);
}

void ArtistSubObj::afterOtherWrite(const base::Value& artist, bool cancel, unsigned long login,
                                   const base::Value& ended) {
    if (login != UserAccountInfo::loginChanges()) {
        // The login this call was made under has ended: nothing goes with another one's token.
        if (auto d = delegate()) d->subOutcomeUnknown();
        return;
    }
    if (static_cast<unsigned long>(ended.longLongValue(WriteRequest::kLoginInfo)) != login) {
        subArtist(artist);  // another login's write: what it made is not this login's
        return;
    }
    if (subscribedBy(ended) == !cancel) {
        // The change this call asks for is made: sending it again would only be refused.
        changeSubState(artist, cancel);
        requestSuccessSub(base::Value::dict({{"success", base::Value::dict()}}), cancel, true);
        return;
    }
    if (ended.stringValue(WriteRequest::kOutcomeInfo) == WriteRequest::kOutcomeUnknown) {
        // What shows the artist asks the service again: the state this call started from may be gone.
        if (auto d = delegate()) d->subOutcomeUnknown();
        return;
    }
    subArtist(artist);  // nothing made (or another one waits first): this call goes on its own
}

void ArtistSubObj::send(const base::Value& artist) {
    const bool cancel = artist.boolValue("sub");
    base::Value params = base::Value::dict({{"artistId", artist.has("id") ? artist["id"] : base::Value("")}});
    const auto account = UserAccountInfo::getInstance();
    if (account->access_token) params.set("access_token", *account->access_token);
    std::weak_ptr<ArtistSubObj> weak = weak_from_this();
    // A call under way is left to finish: the server may apply it whatever happens here.
    write_ = WriteRequest::send(
        {writeKey(artist)}, specFor(cancel), params,
        [weak, artist, cancel](WriteRequest& write, const base::Value& reply) {
            // The cache and the artist take a success whether or not anybody still listens.
            if (!reply.has("error") && write.sameLogin()) changeSubState(artist, cancel);
            auto self = weak.lock();
            if (self && self->write_.get() == &write) self->requestSuccessSub(reply, cancel, write.sameLogin());
        },
        [weak, id = artist.longLongValue("id")](WriteRequest& write, const std::shared_ptr<net::Request>&) {
            // The code is not looked at: a cancel detaches, so it never comes here.
            if (write.resends() < kMaxRetries) {
                write.resend();
                return;
            }
            auto self = weak.lock();
            const bool listened = self && self->write_.get() == &write;
            if (listened && write.refusedAfterLoss()) {
                if (auto d = self->delegate()) d->subOutcomeUnknown();
            } else if (listened) {
                self->requestErrorSub();
            }
            // Only a write that may have reached the service leaves its state unknown.
            if (write.outcomeUnknown()) subStateUnknown({id});
        });
}

void ArtistSubObj::changeSubState(const base::Value& artist, bool cancelled) {
    auto& cache = ShareMemCache::getInstance();
    if (cancelled)
        cache.artistManageModuleCacheDataDelArtistInfo(artist);
    else
        cache.artistManageCacheDataInsertArtistInfo(artist);
    base::NotificationCenter::defaultCenter().post(DetailArtistViewController::kRefreshCellNotification);
}

void ArtistSubObj::subStateUnknown(const std::vector<long long>& artistIds) {
    auto& cache = ShareMemCache::getInstance();
    cache.delArtistManageModuleCacheData();
    base::Value ids = base::Value::array();
    for (long long id : artistIds) {
        cache.removeDetailArtistCache(id);
        ids.append(id);
    }
    auto& center = base::NotificationCenter::defaultCenter();
    center.post(DetailArtistViewController::kRefreshCellNotification);
    center.post(kStateUnknownNotification, nullptr, base::Value::dict({{"ids", ids}}));
}

void ArtistSubObj::requestSuccessSub(const base::Value& reply, bool cancelled, bool sameLogin) {
    auto d = delegate();
    if (!d) return;
    // A former login's answer changed nothing: the screen ends its wait as
    // after a refusal, which nothing tells (a success would flip the row and
    // tip it later).
    if (reply.has("error") || !sameLogin) {
        d->subError(reply);
        return;
    }
    base::Value success = reply.dictValue("success");
    if (success.isNull()) success = base::Value::dict();  // a success all the same
    success.set("subState", cancelled);
    d->subSuccess(success);
}

void ArtistSubObj::requestErrorSub() {
    report(errorDictionary("netWork Error!", kNetworkErrorCode, kNetworkErrorText));
}
