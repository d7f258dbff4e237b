#include "catalogue/ArtistSubObj.h"

#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"

namespace {

base::Value errorDictionary(const char* error, long long code, const char* message) {
    return base::Value::dict({{"error", error}, {"error_code", code}, {"display_message", message}});
}

}  // namespace

ArtistSubObj::ArtistSubObj() : dataReq_(std::make_unique<DataRequest>()) {}

void ArtistSubObj::report(const base::Value& error) const {
    if (auto d = delegate()) d->subError(error);
}

void ArtistSubObj::subArtist(const base::Value& artist) {
    if (!artist.isDict()) {
        report(errorDictionary("info is empty!", 0, kEmptyInfoText));
        return;
    }
    // Always the caller's own object, even when the one kept has equal
    // contents: the cache patches must flip the row the user pressed.
    artistInfoData_ = artist;
    retries_ = 0;
    send();
}

void ArtistSubObj::send() {
    const base::Value& artist = artistInfoData_;
    const bool sub = artist.boolValue("sub");
    base::Value params = base::Value::dict({{"artistId", artist.has("id") ? artist["id"] : base::Value("")}});
    const auto account = UserAccountInfo::getInstance();
    if (account->access_token) params.set("access_token", *account->access_token);
    const std::string spec = ShareConfig::apiBase() + (sub ? kDeletePath : kCreatePath) + "#POST#TOKEN";
    std::weak_ptr<ArtistSubObj> weak = weak_from_this();
    dataReq_->sendWithError(
        shared_from_this(), spec, params,
        [weak](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSuccessSub(reply);
        },
        [weak](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestErrorSub(failed);
        });
}

void ArtistSubObj::changeSubState() {
    auto& cache = ShareMemCache::getInstance();
    if (artistInfoData_.boolValue("sub"))
        cache.artistManageModuleCacheDataDelArtistInfo(artistInfoData_);
    else
        cache.artistManageCacheDataInsertArtistInfo(artistInfoData_);
}

void ArtistSubObj::requestSuccessSub(const base::Value& reply) {
    retries_ = 0;
    auto d = delegate();
    if (reply.has("error")) {
        if (d) d->subError(reply);
        return;
    }
    if (!d) return;
    base::Value success = reply.dictValue("success");
    if (success.isNull()) success = base::Value::dict();  // a success all the same
    success.set("subState", artistInfoData_.boolValue("sub"));
    changeSubState();
    d->subSuccess(success);
}

void ArtistSubObj::requestErrorSub(const std::shared_ptr<net::Request>&) {
    // The code is not looked at: a cancel detaches, so it never comes here.
    if (retries_ >= kMaxRetries) {
        retries_ = 0;
        report(errorDictionary("netWork Error!", kNetworkErrorCode, kNetworkErrorText));
        return;
    }
    // Create or delete is chosen again from the artist's "sub" as it is now.
    send();
    ++retries_;
}
