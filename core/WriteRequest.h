#pragma once
// A write of the user's own data on the server (a save, a delete) that
// outlives the screen that sent it. Once it has gone out the server may apply
// it whatever the client does, so leaving the screen, or a reload of it, must
// not drop it on the client: the write runs on its own server client, kept in
// a process-wide table until its answer has been handled.
//
// Its callbacks therefore hold the screen only weakly: they apply what the
// answer means for the caches and rows that depend on the write whether or
// not the screen is still there, then let the screen show it if it is. A
// failure callback may send the same request again (resend()); each write
// counts its own resends, so that a write still being resent after its screen
// went shortens no other write's resends.
//
// An answer (or a failure) that comes after a change of login is the former
// login's: it shows nothing and changes nothing of the login now there. Its
// callbacks still run, so that the screen that waits for it ends its wait,
// but they apply nothing (sameLogin() is false) and nothing they show is
// shown (formerLoginsOutcome()). An answer that itself ended the login it
// was sent under (the service said that login has ended) is that login's
// own: it is told like any refusal.
//
// The key names what the write changes, so that a screen opened meanwhile can
// see that a write of its item is still on the way (inFlight(key)), and hear
// when it has ended (kEndedNotification) to read what the write left.
//
// Main run loop only.

#include <functional>
#include <memory>
#include <string>

#include "base/NotificationCenter.h"
#include "base/Value.h"
#include "core/DataRequest.h"

class WriteRequest : public std::enable_shared_from_this<WriteRequest> {
public:
    // Posted when a write has ended (answered, given up, or called off), after
    // its own callbacks, with its key under "key", its request string under
    // "spec" and how it ended under "outcome" (one of the kOutcome texts) in
    // the user info.
    static constexpr const char* kEndedNotification = "writeRequestEnded";
    static constexpr const char* kKeyInfo = "key";
    static constexpr const char* kSpecInfo = "spec";
    static constexpr const char* kOutcomeInfo = "outcome";
    // The service answered that it made the change.
    static constexpr const char* kOutcomeDone = "done";
    // The service refused it, and no earlier send of it may have been applied.
    static constexpr const char* kOutcomeRefused = "refused";
    // It never reached the service.
    static constexpr const char* kOutcomeFailed = "failed";
    // The service may or may not have made it.
    static constexpr const char* kOutcomeUnknown = "unknown";
    // The user called it off.
    static constexpr const char* kOutcomeCancelled = "cancelled";

    using Answered = std::function<void(WriteRequest& write, const base::Value& reply)>;
    using Failed = std::function<void(WriteRequest& write, const std::shared_ptr<net::Request>& failed)>;

    // Sends the request (a RequestSpec string with the caller's parameters).
    // At most one write of a key is on its way in the process: while another
    // one is, this one waits and goes out once that one has ended, so that it
    // is applied on what the first left.
    //
    // A refusal of a resend after a send whose answer was lost may be the
    // service meeting its own first send (already subscribed, no longer
    // there): it is not answered as a refusal but ends through the failure
    // callback with no resends left, outcomeUnknown() and refusedAfterLoss().
    static std::shared_ptr<WriteRequest> send(std::string key, std::string spec, base::Value params,
                                              Answered answered, Failed failed);
    ~WriteRequest();
    WriteRequest(const WriteRequest&) = delete;
    WriteRequest& operator=(const WriteRequest&) = delete;

    // From the failure callback: the same request once more. Under another
    // login than the one it was sent under it is not sent (it would carry the
    // other login's token): the write ends at once as failed, with no resends
    // left (its outcome unknown if an earlier send may have reached the service).
    void resend();
    // The login it was sent under is still the device's (also in the
    // callbacks of the answer that ended that login). An answer that comes
    // after a change of login changes nothing of the login now there.
    bool sameLogin() const;
    // True while the outcome of a write sent under a login that is no longer
    // the device's is handed to its callbacks: the error display, tips and
    // alerts show nothing of it.
    static bool formerLoginsOutcome();
    // How often this write has been sent again.
    int resends() const { return resends_; }
    // The user called it off: the transfer is detached, no callback follows.
    // The server may have applied it all the same; the caller says what that means.
    void cancel();
    // On its way: waiting for another write of its key, or sent and not
    // answered yet (nor cancelled).
    bool inFlight() const { return inFlight_ || queued_; }
    // The transfer of the last send.
    const std::shared_ptr<net::Request>& req() const { return client_.req(); }
    const std::string& key() const { return key_; }

    // Whether the service may have applied a write that did not end with its
    // answer: some send of it may have reached the service and its answer
    // was not read. False when every send failed before leaving the device
    // (not connected, refused unsent): a plain failure, nothing changed.
    bool outcomeUnknown() const { return mayHaveReached_; }
    // The write ended on a refusal of a resend after a lost answer: nothing
    // is to be told as its failure, since the service may well have done it.
    bool refusedAfterLoss() const { return refusedAfterLoss_; }

    // Whether a write with this key is on the way.
    static bool inFlight(const std::string& key);
    // Tests: every write is cancelled and forgotten.
    static void resetForTests();

private:
    WriteRequest(std::string key, std::string spec, base::Value params, Answered answered, Failed failed);
    void start();
    void answered(const base::Value& reply);
    void failed(const std::shared_ptr<net::Request>& request);
    void ended(const char* outcome);
    // Hands the outcome to a callback; a former login's outcome is told to nobody.
    void handOn(const std::function<void()>& callback);
    // Not sent under a login other than its own: ends through the failure
    // callback with no resends left.
    void giveUpUnderAnotherLogin();
    // Sends the first write of the key that waits for it, if any.
    static void startNextOf(const std::string& key);

    std::string key_;
    std::string spec_;
    base::Value params_;
    Answered answered_;
    Failed failed_;
    DataRequest client_;
    bool inFlight_ = false;
    bool queued_ = false;
    bool mayHaveReached_ = false;
    bool refusedAfterLoss_ = false;
    int resends_ = 0;
    unsigned long login_;  // UserAccountInfo::loginChanges() when it was sent
    // More than any caller resends; small enough to add a count to.
    static constexpr int kNoResendsLeft = 1 << 20;
};

// A screen's wait for a write that a screen left meanwhile sent (the same
// item, the same key): until it has ended the screen shows nothing that write
// may change, nor sends it again. Main run loop only.
class WriteWait {
public:
    // With a write of the key on the way: `ended` runs once it has ended, and
    // true is answered. Otherwise nothing is waited for.
    bool waitFor(const std::string& key, std::function<void()> ended);
    // The same, `ended` receiving the ended write's user info (its spec and outcome).
    bool waitFor(const std::string& key, std::function<void(const base::Value& endedInfo)> ended);
    bool waiting() const { return static_cast<bool>(ended_); }
    // No longer waited for: `ended` does not run.
    void stop() { ended_ = nullptr; }

private:
    std::string key_;
    std::function<void(const base::Value&)> ended_;
    base::NotificationCenter::ObserverToken observer_;  // calls back into this: goes with it
};
