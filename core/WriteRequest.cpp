#include "core/WriteRequest.h"

#include <algorithm>
#include <vector>

#include "base/NotificationCenter.h"
#include "base/SharedState.h"
#include "core/UserAccountInfo.h"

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

std::shared_ptr<WriteRequest> WriteRequest::send(std::string key, std::string spec, base::Value params,
                                                 Answered answered, Failed failed) {
    std::shared_ptr<WriteRequest> write(
        new WriteRequest(std::move(key), std::move(spec), std::move(params), std::move(answered), std::move(failed)));
    writesOnTheWay().push_back(write);
    write->start();
    return write;
}

WriteRequest::WriteRequest(std::string key, std::string spec, base::Value params, Answered answered, Failed failed)
    : key_(std::move(key)),
      spec_(std::move(spec)),
      params_(std::move(params)),
      answered_(std::move(answered)),
      failed_(std::move(failed)),
      login_(UserAccountInfo::loginChanges()) {}

bool WriteRequest::sameLogin() const { return login_ == UserAccountInfo::loginChanges(); }

WriteRequest::~WriteRequest() = default;

void WriteRequest::start() {
    inFlight_ = true;
    std::weak_ptr<WriteRequest> weak = weak_from_this();
    // The client adds its own parameters to what it is given: each send starts from the caller's.
    client_.sendWithError(
        shared_from_this(), spec_, params_.deepCopy(),
        [weak](const base::Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            self->inFlight_ = false;
            // The login this answer ended is the one it was sent under: the answer is that login's.
            if (self->client_.endedItsLogin()) self->login_ = UserAccountInfo::loginChanges();
            if (self->answered_) self->handOn([&] { self->answered_(*self, reply); });
            self->ended();
        },
        [weak](const std::shared_ptr<net::Request>& failed) {
            auto self = weak.lock();
            if (!self) return;
            self->inFlight_ = false;
            if (self->failed_) self->handOn([&] { self->failed_(*self, failed); });
            self->ended();
        });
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

void WriteRequest::resend() {
    if (!sameLogin()) {
        resends_ = kNoResendsLeft;
        auto keep = shared_from_this();
        if (failed_) handOn([&] { failed_(*this, client_.req()); });
        ended();
        return;
    }
    ++resends_;
    start();
}

void WriteRequest::cancel() {
    client_.cacelRequest();
    inFlight_ = false;
    ended();
}

void WriteRequest::ended() {
    if (inFlight_) return;  // sent again
    auto keep = shared_from_this();
    auto& writes = writesOnTheWay();
    const auto before = writes.size();
    std::erase_if(writes, [this](const std::shared_ptr<WriteRequest>& w) { return w.get() == this; });
    if (writes.size() == before) return;  // ended already
    base::NotificationCenter::defaultCenter().post(kEndedNotification, nullptr,
                                                   base::Value::dict({{kKeyInfo, key_}}));
}

bool WriteRequest::inFlight(const std::string& key) {
    const auto& writes = writesOnTheWay();
    return std::any_of(writes.begin(), writes.end(),
                       [&](const std::shared_ptr<WriteRequest>& w) { return w->inFlight_ && w->key_ == key; });
}

void WriteRequest::resetForTests() {
    auto writes = std::move(writesOnTheWay());
    writesOnTheWay().clear();
    for (const auto& w : writes) {
        w->client_.cacelRequest();
        w->inFlight_ = false;
    }
}

namespace {
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&WriteRequest::resetForTests);
}  // namespace

bool WriteWait::waitFor(const std::string& key, std::function<void()> ended) {
    if (!WriteRequest::inFlight(key)) return false;
    key_ = key;
    ended_ = std::move(ended);
    if (!observer_) {
        observer_ = base::NotificationCenter::defaultCenter().addObserver(
            WriteRequest::kEndedNotification, [this](const base::Notification& note) {
                if (!ended_ || note.userInfo.stringValue(WriteRequest::kKeyInfo) != key_) return;
                auto run = std::move(ended_);
                ended_ = nullptr;
                run();
            });
    }
    return true;
}
