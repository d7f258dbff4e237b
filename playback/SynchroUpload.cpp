#include "playback/SynchroUpload.h"

#include <algorithm>
#include <map>
#include <vector>

#include "base/SharedState.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "playback/SynchroFlags.h"
#include "playback/SynchroPayload.h"

namespace {

using Result = SynchroUpload::Result;
using Outcome = Result::Outcome;

bool refused(const base::Value& reply) { return reply.has("error") || !reply.has("success"); }

// The client's own error for a body it could not read: the service may have acted.
bool unreadable(const base::Value& reply) { return refused(reply) && reply.stringValue("error_code") == "1002"; }

std::vector<long long> sortedIds(const base::Value& ids, const char* key) {
    std::vector<long long> out;
    for (const auto& id : ids.items()) out.push_back(key ? id.longLongValue(key) : id.longLongValue());
    std::sort(out.begin(), out.end());
    return out;
}

class Upload : public std::enable_shared_from_this<Upload> {
public:
    Upload(std::string flag, const char* path) : flag_(std::move(flag)), path_(path) {}

    bool running() const { return running_; }

    void start(SynchroUpload::Callback done) {
        if (running_) {
            waiters_.push_back(std::move(done));
            return;
        }
        if (!SynchroFlags::needsUpload(flag_)) {
            done({});
            return;
        }
        // Read anew for every send: the local rows are the truth until the server took them.
        local_ = ownPlaylists() ? SynchroPayload::playlists() : base::Value(localIds());
        if (local_.isArray() ? local_.size() == 0 : local_.stringValue().empty()) {
            SynchroFlags::clear(flag_);
            done({});
            return;
        }
        running_ = true;
        waiters_.push_back(std::move(done));
        if (ownPlaylists() && mayBeThere_)
            listOwn();
        else
            send();
    }

private:
    bool ownPlaylists() const { return flag_ == SynchroFlags::kUserPlaylist; }
    std::string localIds() const {
        return flag_ == SynchroFlags::kFavMv ? SynchroPayload::favouriteMvIds() : SynchroPayload::favouritePlaylistIds();
    }

    void request(const std::string& spec, base::Value params, void (Upload::*answered)(const base::Value&)) {
        std::weak_ptr<Upload> weak = weak_from_this();
        client_.sendWithError(
            shared_from_this(), spec, std::move(params),
            [weak, answered](const base::Value& reply) {
                if (auto self = weak.lock()) ((*self).*answered)(reply);
            },
            [weak](const std::shared_ptr<net::Request>& failed) {
                if (auto self = weak.lock()) self->failed(failed);
            });
    }

    void send() {
        base::Value params = ownPlaylists() ? base::Value::dict({{"playlistData", local_.toJSON()}})
                                            : base::Value::dict({{"ids", local_}});
        request(ShareConfig::apiBase() + path_ + "#POST#TOKEN", std::move(params), &Upload::sent);
    }

    void sent(const base::Value& reply) {
        // A refusal leaves the server as it was; a reply that cannot be read may hide a batch made.
        if (ownPlaylists()) mayBeThere_ = unreadable(reply);
        if (refused(reply)) {
            finish({Outcome::ServerError, reply, nullptr});
            return;
        }
        SynchroFlags::clear(flag_);
        finish({Outcome::Done, reply, nullptr});
    }

    void failed(const std::shared_ptr<net::Request>& transfer) {
        // The request may have reached the service.
        if (ownPlaylists()) mayBeThere_ = true;
        finish({Outcome::TransferFailed, base::Value(), transfer});
    }

    // ---- After a failure that may have reached the service: what is there already ----

    struct Listed {
        std::string title;
        long long id = 0;
        size_t count = 0;
        std::vector<long long> mvs;  // sorted; read from its page when count > 0
    };

    void listOwn() {
        request(ShareConfig::apiBase() + SynchroUpload::kOwnListPath + "#GET#TOKEN",
                base::Value::dict({{"offset", 0}, {"size", 0}}), &Upload::ownListed);
    }

    void ownListed(const base::Value& reply) {
        if (refused(reply)) {
            finish({Outcome::ServerError, reply, nullptr});
            return;
        }
        listReply_ = reply;
        listed_.clear();
        for (const auto& entry : reply.dictValue("success").arrayValue("playLists").items()) {
            if (!entry.isDict()) continue;
            Listed one{entry.stringValue("title"), entry.longLongValue("id"),
                       static_cast<size_t>(std::max(0LL, entry.longLongValue("videoCount"))), {}};
            // Only a 澜单 of a local one's title and MV count can be that one.
            const bool candidate = std::any_of(local_.items().begin(), local_.items().end(), [&](const base::Value& l) {
                return l.stringValue("title") == one.title && l.arrayValue("vids").size() == one.count;
            });
            if (candidate) listed_.push_back(std::move(one));
        }
        next_ = 0;
        showNext();
    }

    void showNext() {
        while (next_ < listed_.size() && listed_[next_].count == 0) ++next_;
        if (next_ == listed_.size()) {
            sendMissing();
            return;
        }
        request(ShareConfig::contentBase() + SynchroUpload::kShowPath + "#GET#",
                base::Value::dict({{"id", listed_[next_].id}}), &Upload::shown);
    }

    void shown(const base::Value& reply) {
        if (refused(reply)) {
            finish({Outcome::ServerError, reply, nullptr});
            return;
        }
        listed_[next_].mvs = sortedIds(reply.dictValue("success").arrayValue("videos"), "id");
        ++next_;
        showNext();
    }

    void sendMissing() {
        std::vector<bool> taken(listed_.size(), false);
        base::Value missing = base::Value::array();
        for (const auto& l : local_.items()) {
            const std::vector<long long> mvs = sortedIds(l.arrayValue("vids"), nullptr);
            bool there = false;
            for (size_t i = 0; i < listed_.size() && !there; ++i) {
                if (taken[i] || listed_[i].title != l.stringValue("title") || listed_[i].mvs != mvs) continue;
                taken[i] = there = true;
            }
            if (!there) missing.append(l);
        }
        mayBeThere_ = false;  // known again
        if (missing.size() == 0) {
            SynchroFlags::clear(flag_);
            finish({Outcome::Done, listReply_, nullptr});
            return;
        }
        local_ = missing;
        send();
    }

    void finish(const Result& result) {
        running_ = false;
        // A waiter may start the next upload: it gets waiters of its own.
        std::vector<SynchroUpload::Callback> waiters;
        waiters.swap(waiters_);
        for (auto& done : waiters)
            if (done) done(result);
    }

    const std::string flag_;
    const char* path_;
    DataRequest client_;
    std::vector<SynchroUpload::Callback> waiters_;
    bool running_ = false;
    // The last upload of own 澜单 may have been made without its answer reaching us.
    bool mayBeThere_ = false;
    // The ids text (favourites) or the 澜单 (own) of the upload under way.
    base::Value local_;
    base::Value listReply_;
    std::vector<Listed> listed_;
    size_t next_ = 0;
};

std::map<std::string, std::shared_ptr<Upload>>& uploads() {
    static std::map<std::string, std::shared_ptr<Upload>> all;
    return all;
}

std::shared_ptr<Upload> uploadOf(const std::string& flag) {
    auto& all = uploads();
    if (auto it = all.find(flag); it != all.end()) return it->second;
    const char* path = flag == SynchroFlags::kFavMv           ? SynchroUpload::kFavMvPath
                       : flag == SynchroFlags::kFavPlaylist  ? SynchroUpload::kFavPlaylistPath
                       : flag == SynchroFlags::kUserPlaylist ? SynchroUpload::kUserPlaylistPath
                                                             : nullptr;
    if (!path) return nullptr;
    return all[flag] = std::make_shared<Upload>(flag, path);
}

// A new process has no upload on the wire (tests: each test is one).
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&SynchroUpload::resetForTests);

}  // namespace

void SynchroUpload::start(const std::string& flag, Callback done) {
    if (auto upload = uploadOf(flag))
        upload->start(std::move(done));
    else if (done)
        done({});
}

bool SynchroUpload::running(const std::string& flag) {
    auto& all = uploads();
    auto it = all.find(flag);
    return it != all.end() && it->second->running();
}

void SynchroUpload::resetForTests() { uploads().clear(); }
