#include "core/WriteRequest.h"

#include <algorithm>
#include <vector>

#include "base/NotificationCenter.h"
#include "base/SharedState.h"
#include "core/UserAccountInfo.h"
#include "net/Request.h"

namespace {

// Never destroyed: a write still on the way at exit is not cancelled from a
// static destructor, after the network layer has gone.
std::vector<std::shared_ptr<WriteRequest>>& writesOnTheWay() {
    static auto* writes = new std::vector<std::shared_ptr<WriteRequest>>();
    return *writes;
}

// Outcomes of a former login's writes being handed on (they may nest: a
// callback may give its write up at once, see resend()).
int formerLoginsOutcomes = 0;

}  // namespace

std::shared_ptr<WriteRequest> WriteRequest::send(Keys keys, std::string spec, base::Value params, Answered answered,
                                                 Failed failed, Compose compose) {
    std::shared_ptr<WriteRequest> write(new WriteRequest(std::move(keys), std::move(spec), std::move(params),
                                                         std::move(answered), std::move(failed), std::move(compose)));
    // Another write of one of its items on its way (or waiting): this one is built on what that one leaves.
    const auto& writes = writesOnTheWay();
    const bool wait = std::any_of(writes.begin(), writes.end(), [&](const std::shared_ptr<WriteRequest>& w) {
        return w->inFlight() && w->sharesAKeyWith(*write);
    });
    writesOnTheWay().push_back(write);
    if (wait)
        write->queued_ = true;
    else
        write->start();
    return write;
}

WriteRequest::WriteRequest(Keys keys, std::string spec, base::Value params, Answered answered, Failed failed,
                           Compose compose)
    : keys_(std::move(keys)),
      spec_(std::move(spec)),
      params_(std::move(params)),
      answered_(std::move(answered)),
      failed_(std::move(failed)),
      compose_(std::move(compose)),
      login_(UserAccountInfo::loginChanges()) {}

bool WriteRequest::holds(const std::string& key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

bool WriteRequest::sharesAKeyWith(const WriteRequest& other) const {
    return std::any_of(keys_.begin(), keys_.end(), [&](const std::string& key) { return other.holds(key); });
}

bool WriteRequest::sameLogin() const { return login_ == UserAccountInfo::loginChanges(); }

WriteRequest::~WriteRequest() = default;

void WriteRequest::start() {
    queued_ = false;
    if (!sameLogin()) {
        // It waited for another write across a change of login: it would carry the other login's token.
        giveUpUnderAnotherLogin();
        return;
    }
    if (compose_) {
        // Once: a resend repeats what went out.
        auto compose = std::move(compose_);
        compose_ = nullptr;
        compose(params_);
    }
    inFlight_ = true;
    std::weak_ptr<WriteRequest> weak = weak_from_this();
    // The client adds its own parameters to what it is given: each send starts from the caller's.
    client_.sendWithError(
        shared_from_this(), spec_, params_.deepCopy(),
        [weak](const base::Value& reply) {
            if (auto self = weak.lock()) self->answered(reply);
        },
        [weak](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->failed(failed);
        });
}

void WriteRequest::answered(const base::Value& reply) {
    inFlight_ = false;
    // The login this answer ended is the one it was sent under: the answer is that login's.
    if (client_.endedItsLogin()) login_ = UserAccountInfo::loginChanges();
    const bool refused = reply.has("error");
    if (refused && mayHaveReached_) {
        // An earlier send may have made the change this one is refused for:
        // the state from before the write can no longer be claimed.
        refusedAfterLoss_ = true;
        resends_ = kNoResendsLeft;
        if (failed_) handOn([&] { failed_(*this, client_.req()); });
        ended(kOutcomeUnknown);
        return;
    }
    // An answer nobody could read may follow a change the service made.
    if (DataRequest::unreadable(reply)) mayHaveReached_ = true;
    if (answered_) handOn([&] { answered_(*this, reply); });
    ended(!refused ? kOutcomeDone : mayHaveReached_ ? kOutcomeUnknown : kOutcomeRefused);
}

void WriteRequest::failed(const std::shared_ptr<net::Request>& request) {
    inFlight_ = false;
    if (request && request->mayHaveReachedServer()) mayHaveReached_ = true;
    if (failed_) handOn([&] { failed_(*this, request); });
    ended(mayHaveReached_ ? kOutcomeUnknown : kOutcomeFailed);
}

void WriteRequest::handOn(const std::function<void()>& callback) {
    if (sameLogin()) {
        callback();
        return;
    }
    struct Told {
        Told() { ++formerLoginsOutcomes; }
        ~Told() { --formerLoginsOutcomes; }
    } toNobody;
    callback();
}

bool WriteRequest::formerLoginsOutcome() { return formerLoginsOutcomes > 0; }

void WriteRequest::giveUpUnderAnotherLogin() {
    resends_ = kNoResendsLeft;
    auto keep = shared_from_this();
    if (failed_) handOn([&] { failed_(*this, client_.req()); });
    ended(mayHaveReached_ ? kOutcomeUnknown : kOutcomeFailed);
}

void WriteRequest::resend() {
    if (!sameLogin()) {
        giveUpUnderAnotherLogin();
        return;
    }
    ++resends_;
    start();
}

void WriteRequest::cancel() {
    client_.cacelRequest();
    inFlight_ = false;
    queued_ = false;
    ended(kOutcomeCancelled);
}

void WriteRequest::ended(const char* outcome) {
    if (inFlight_) return;  // sent again
    auto keep = shared_from_this();
    auto& writes = writesOnTheWay();
    const auto before = writes.size();
    std::erase_if(writes, [this](const std::shared_ptr<WriteRequest>& w) { return w.get() == this; });
    if (writes.size() == before) return;  // ended already
    base::Value keys = base::Value::array();
    for (const auto& key : keys_) keys.append(key);
    base::NotificationCenter::defaultCenter().post(
        kEndedNotification, nullptr,
        base::Value::dict({{kKeysInfo, keys},
                           {kSpecInfo, spec_},
                           {kOutcomeInfo, outcome},
                           {kLoginInfo, static_cast<long long>(login_)}}));
    startWaiting();
}

void WriteRequest::startWaiting() {
    // In the order they were made: a waiting write goes once no write before
    // it, sent or waiting, holds any of its items. Looked for afresh after
    // each start, since a start may end a write at once (another login).
    for (;;) {
        std::shared_ptr<WriteRequest> next;
        const auto& writes = writesOnTheWay();
        for (size_t i = 0; i < writes.size() && !next; ++i) {
            if (!writes[i]->queued_) continue;
            const bool blocked = std::any_of(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(i),
                                             [&](const std::shared_ptr<WriteRequest>& before) {
                                                 return before->inFlight() && before->sharesAKeyWith(*writes[i]);
                                             });
            if (!blocked) next = writes[i];
        }
        if (!next) return;
        next->start();
    }
}

bool WriteRequest::inFlight(const std::string& key) {
    const auto& writes = writesOnTheWay();
    return std::any_of(writes.begin(), writes.end(),
                       [&](const std::shared_ptr<WriteRequest>& w) { return w->inFlight() && w->holds(key); });
}

bool WriteRequest::endedHeld(const base::Value& endedInfo, const std::string& key) {
    for (const auto& held : endedInfo.arrayValue(kKeysInfo).items())
        if (held.stringValue() == key) return true;
    return false;
}

void WriteRequest::resetForTests() {
    auto writes = std::move(writesOnTheWay());
    writesOnTheWay().clear();
    for (const auto& w : writes) {
        w->client_.cacelRequest();
        w->inFlight_ = false;
        w->queued_ = false;
    }
}

namespace {
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&WriteRequest::resetForTests);
}  // namespace

bool WriteWait::waitFor(const std::string& key, std::function<void()> ended) {
    return waitFor(key, [ended = std::move(ended)](const base::Value&) { ended(); });
}

bool WriteWait::waitFor(const std::string& key, std::function<void(const base::Value&)> ended) {
    if (!WriteRequest::inFlight(key)) return false;
    key_ = key;
    ended_ = std::move(ended);
    if (!observer_) {
        observer_ = base::NotificationCenter::defaultCenter().addObserver(
            WriteRequest::kEndedNotification, [this](const base::Notification& note) {
                if (!ended_ || !WriteRequest::endedHeld(note.userInfo, key_)) return;
                auto run = std::move(ended_);
                ended_ = nullptr;
                run(note.userInfo);
            });
    }
    return true;
}
