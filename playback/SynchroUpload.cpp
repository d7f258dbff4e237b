#include "playback/SynchroUpload.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "base/SharedState.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "net/Request.h"
#include "playback/SynchroFlags.h"
#include "playback/SynchroPayload.h"
#include "ui/AlertErrorObj.h"

namespace {

using Result = SynchroUpload::Result;
using Outcome = Result::Outcome;

bool refused(const base::Value& reply) { return reply.has("error") || !reply.has("success"); }
// The service said no: it made nothing. An answer nobody could read says nothing.
bool madeNothing(const base::Value& reply) { return refused(reply) && !DataRequest::unreadable(reply); }

long long loggedInAccount() { return UserAccountInfo::getInstance()->userId(); }

std::vector<long long> sortedIds(const base::Value& ids, const char* key) {
    std::vector<long long> out;
    for (const auto& id : ids.items()) out.push_back(key ? id.longLongValue(key) : id.longLongValue());
    std::sort(out.begin(), out.end());
    return out;
}

class Upload : public std::enable_shared_from_this<Upload> {
public:
    Upload(std::string flag, const char* path) : flag_(std::move(flag)), path_(path) {
        client_.setTimeout(SynchroUpload::kTimeout);
    }

    bool running() const { return running_; }

    void start(SynchroUpload::Callback done) {
        if (running_) {
            waiters_.push_back(std::move(done));
            return;
        }
        const SynchroFlags::Stored stored = SynchroFlags::read(flag_);
        if (!stored.needsUpload) {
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
        if (ownPlaylists()) {
            // One account gets them: the one a batch may be on already.
            account_ = loggedInAccount();
            if (!account_ || (stored.account && stored.account != account_)) {
                done({Outcome::Waiting, base::Value(), nullptr});
                return;
            }
            // A mark that names nobody becomes this login's before it checks.
            if (stored.mayBeThere && !stored.account && !SynchroFlags::markSent(flag_, account_)) {
                done(notStored());
                return;
            }
        }
        running_ = true;
        waiters_.push_back(std::move(done));
        if (ownPlaylists() && stored.mayBeThere)
            listOwn();
        else
            send();
    }

private:
    bool ownPlaylists() const { return flag_ == SynchroFlags::kUserPlaylist; }
    std::string localIds() const {
        return flag_ == SynchroFlags::kFavMv ? SynchroPayload::favouriteMvIds() : SynchroPayload::favouritePlaylistIds();
    }

    void request(const std::string& spec, base::Value params, void (Upload::*answered)(const base::Value&),
                 bool batch = false) {
        batchOnWire_ = batch;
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

    static Result notStored() {
        return {Outcome::NotStored,
                base::Value::dict({{"error", "not stored"}, {"display_message", SynchroUpload::kNotStoredText}}),
                nullptr};
    }

    void send() {
        if (ownPlaylists()) {
            // A login changed while the check ran: the batch is not its.
            if (loggedInAccount() != account_) {
                finish({Outcome::Waiting, base::Value(), nullptr});
                return;
            }
            // Before it goes: a process that ends before the answer leaves the
            // mark for the next launch, which then asks what the service holds.
            markedBySend_ = !SynchroFlags::read(flag_).mayBeThere;
            if (!SynchroFlags::markSent(flag_, account_)) {
                finish(notStored());
                return;
            }
        }
        base::Value params = ownPlaylists() ? base::Value::dict({{"playlistData", local_.toJSON()}})
                                            : base::Value::dict({{"ids", local_}});
        request(ShareConfig::apiBase() + path_ + "#POST#TOKEN", std::move(params), &Upload::sent, true);
    }

    void sent(const base::Value& reply) {
        if (refused(reply)) {
            if (madeNothing(reply)) takeBackMark();
            finish({Outcome::ServerError, reply, nullptr});
            return;
        }
        SynchroFlags::clear(flag_);
        finish({Outcome::Done, reply, nullptr});
    }

    void failed(const std::shared_ptr<net::Request>& transfer) {
        // A batch of own 澜单 the service may have made: only a look at what
        // it holds, on a later try, can tell. Anything else may go again.
        const bool unknown = ownPlaylists() && batchOnWire_ && transfer && transfer->mayHaveReachedServer();
        if (batchOnWire_ && !unknown) takeBackMark();
        finish({unknown ? Outcome::Unknown : Outcome::TransferFailed, base::Value(), transfer});
    }

    // A send that made nothing leaves the mark as it was before it: a mark of
    // an earlier send stays, since that one may be on the service. Should
    // taking it back not be stored, the next try only looks first.
    void takeBackMark() {
        if (ownPlaylists() && markedBySend_) SynchroFlags::unmark(flag_);
        markedBySend_ = false;
    }

    // ---- After a failure that may have reached the service: what it holds already ----
    //
    // A local 澜单 is there when one of the user's own 澜单 has its title and
    // its MVs, less those the service no longer has (it leaves them out).

    struct Held {
        long long id = 0;
        std::string title;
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
        held_.clear();
        const base::Value listed = reply.dictValue("success").arrayValue("playLists");
        // A list that does not say what it holds, or says it holds more than
        // it shows, may hide any of them.
        if (!listed.isArray() ||
            reply.dictValue("success").longLongValue("totalCount") > static_cast<long long>(listed.size())) {
            undecided();
            return;
        }
        for (const auto& entry : listed.items()) {
            if (!entry.isDict()) continue;
            Held one{entry.longLongValue("id"), entry.stringValue("title"),
                     static_cast<size_t>(std::max(0LL, entry.longLongValue("videoCount"))), {}};
            // Only one of a local 澜单's title and no more MVs can be that one.
            const bool candidate = std::any_of(local_.items().begin(), local_.items().end(), [&](const base::Value& l) {
                return l.stringValue("title") == one.title && one.count <= l.arrayValue("vids").size();
            });
            if (candidate) held_.push_back(std::move(one));
        }
        // Telling them apart takes a look at each that holds MVs: no more
        // looks than the device's own 澜单 can need, whatever the list holds.
        const auto looks = std::count_if(held_.begin(), held_.end(), [](const Held& h) { return h.count > 0; });
        if (static_cast<size_t>(looks) > local_.size() + SynchroUpload::kSpareLookups) {
            undecided();
            return;
        }
        next_ = 0;
        showNext();
    }

    // The service's list cannot tell which are there: nothing goes up, the
    // flag and its mark stay for a later try, and the hosts go on with the list.
    void undecided() {
        held_.clear();
        finish({Outcome::Kept, listReply_, nullptr});
    }

    void showNext() {
        while (next_ < held_.size() && held_[next_].count == 0) ++next_;
        if (next_ == held_.size()) {
            askAboutLeftOut();
            return;
        }
        request(ShareConfig::contentBase() + SynchroUpload::kShowPath + "#GET#",
                base::Value::dict({{"id", held_[next_].id}}), &Upload::shown);
    }

    void shown(const base::Value& reply) {
        if (refused(reply)) {
            finish({Outcome::ServerError, reply, nullptr});
            return;
        }
        held_[next_].mvs = sortedIds(reply.dictValue("success").arrayValue("videos"), "id");
        ++next_;
        showNext();
    }

    // The MVs a local 澜单 holds beyond one of its title: left out by the
    // service if it no longer has them ("video/show.json" answers so).
    // None when the held one has an MV the local one lacks.
    static std::optional<std::vector<long long>> leftOut(const std::vector<long long>& local, const Held& held) {
        if (!std::includes(local.begin(), local.end(), held.mvs.begin(), held.mvs.end())) return std::nullopt;
        std::vector<long long> extra;
        std::set_difference(local.begin(), local.end(), held.mvs.begin(), held.mvs.end(), std::back_inserter(extra));
        return extra;
    }

    void askAboutLeftOut() {
        questions_.clear();
        gone_.clear();
        for (const auto& l : local_.items()) {
            const std::vector<long long> mvs = sortedIds(l.arrayValue("vids"), nullptr);
            for (const auto& held : held_) {
                if (held.title != l.stringValue("title")) continue;
                for (long long id : leftOut(mvs, held).value_or(std::vector<long long>{}))
                    if (std::find(questions_.begin(), questions_.end(), id) == questions_.end()) questions_.push_back(id);
            }
        }
        askNext();
    }

    void askNext() {
        if (questions_.empty()) {
            sendMissing();
            return;
        }
        request(ShareConfig::contentBase() + SynchroUpload::kMvShowPath + "#GET#",
                base::Value::dict({{"id", questions_.back()}}), &Upload::answered);
    }

    void answered(const base::Value& reply) {
        if (refused(reply) && reply.longLongValue("error_code") != SynchroUpload::kMvGoneCode) {
            finish({Outcome::ServerError, reply, nullptr});
            return;
        }
        if (refused(reply)) gone_.push_back(questions_.back());
        questions_.pop_back();
        askNext();
    }

    void sendMissing() {
        auto gone = [&](long long id) { return std::find(gone_.begin(), gone_.end(), id) != gone_.end(); };
        std::vector<bool> taken(held_.size(), false);
        std::vector<bool> found(local_.size(), false);
        // Copies with every MV first, then those the service left MVs out of.
        for (bool exact : {true, false}) {
            for (size_t li = 0; li < local_.size(); ++li) {
                const base::Value& l = local_[li];
                const std::vector<long long> mvs = sortedIds(l.arrayValue("vids"), nullptr);
                for (size_t i = 0; i < held_.size() && !found[li]; ++i) {
                    if (taken[i] || held_[i].title != l.stringValue("title")) continue;
                    const auto extra = leftOut(mvs, held_[i]);
                    if (!extra || (exact ? !extra->empty() : !std::all_of(extra->begin(), extra->end(), gone))) continue;
                    taken[i] = found[li] = true;
                }
            }
        }
        base::Value missing = base::Value::array();
        for (size_t li = 0; li < local_.size(); ++li)
            if (!found[li]) missing.append(local_[li]);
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
    // The request on the wire is the batch itself.
    bool batchOnWire_ = false;
    // The account the own 澜单 go to in this upload (a user id).
    long long account_ = 0;
    // The batch on the wire stored the mark: none was there before it.
    bool markedBySend_ = false;
    // The ids text (favourites) or the 澜单 (own) of the upload under way.
    base::Value local_;
    base::Value listReply_;
    std::vector<Held> held_;
    size_t next_ = 0;
    std::vector<long long> questions_, gone_;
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

void SynchroUpload::tellNotUploaded() { AlertErrorObj::alertErrorInfo(std::string(kNotUploadedText)); }

bool SynchroUpload::running(const std::string& flag) {
    auto& all = uploads();
    auto it = all.find(flag);
    return it != all.end() && it->second->running();
}

void SynchroUpload::resetForTests() { uploads().clear(); }
