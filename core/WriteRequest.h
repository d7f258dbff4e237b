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
// A write holds the key of each item it changes, named by the item, never by
// the request (an MV's favourite and its delete share one key, a batch holds
// the key of each of its items), so that at most one write of an item is on
// its way in the process: a later write of it waits for the first and is
// built on what that one left (its parameters may be composed only when it
// goes out). A screen opened meanwhile can see that a write of its item is
// still on the way (inFlight(key)), and hear when it has ended
// (kEndedNotification) to read what the write left; the end tells the login
// it was sent under, since another write's result is a call's own only under
// the same login.
//
// Main run loop only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/NotificationCenter.h"
#include "base/Value.h"
#include "core/DataRequest.h"

class WriteRequest : public std::enable_shared_from_this<WriteRequest> {
public:
    // Posted when a write has ended (answered, given up, or called off), after
    // its own callbacks, with its keys under "keys" (an array), its request
    // string under "spec", how it ended under "outcome" (one of the kOutcome
    // texts) and the login it was sent under under "login" (a
    // UserAccountInfo::loginChanges() value) in the user info.
    static constexpr const char* kEndedNotification = "writeRequestEnded";
    static constexpr const char* kKeysInfo = "keys";
    static constexpr const char* kSpecInfo = "spec";
    static constexpr const char* kOutcomeInfo = "outcome";
    static constexpr const char* kLoginInfo = "login";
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

    using Keys = std::vector<std::string>;
    using Answered = std::function<void(WriteRequest& write, const base::Value& reply)>;
    using Failed = std::function<void(WriteRequest& write, const std::shared_ptr<net::Request>& failed)>;
    // Completes the parameters as the write goes out for the first time:
    // from what the writes of its items that went before it left.
    using Compose = std::function<void(base::Value& params)>;

    // Sends the request (a RequestSpec string with the caller's parameters)
    // as a write of the items keyed (at least one key). At most one write of
    // an item is on its way in the process: while another one holding any of
    // these keys is (or waits), this one waits, and goes out once every
    // write of its items that came before it has ended, so that it is
    // applied on what they left. `compose`, when given, runs just before the
    // first send (at once when nothing is waited for).
    //
    // A refusal of a resend after a send whose answer was lost may be the
    // service meeting its own first send (already subscribed, no longer
    // there): it is not answered as a refusal but ends through the failure
    // callback with no resends left, outcomeUnknown() and refusedAfterLoss().
    static std::shared_ptr<WriteRequest> send(Keys keys, std::string spec, base::Value params, Answered answered,
                                              Failed failed, Compose compose = {});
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
    const Keys& keys() const { return keys_; }
    bool holds(const std::string& key) const;
    // The login it was sent under (UserAccountInfo::loginChanges()).
    unsigned long login() const { return login_; }

    // Whether the service may have applied a write that did not end with its
    // answer: some send of it may have reached the service and its answer
    // was not read. False when every send failed before leaving the device
    // (not connected, refused unsent): a plain failure, nothing changed.
    bool outcomeUnknown() const { return mayHaveReached_; }
    // The write ended on a refusal of a resend after a lost answer: nothing
    // is to be told as its failure, since the service may well have done it.
    bool refusedAfterLoss() const { return refusedAfterLoss_; }

    // Whether a write holding this key is on the way (sent or waiting).
    static bool inFlight(const std::string& key);
    // Whether the ended write a kEndedNotification tells of held the key.
    static bool endedHeld(const base::Value& endedInfo, const std::string& key);
    // Tests: every write is cancelled and forgotten.
    static void resetForTests();

private:
    WriteRequest(Keys keys, std::string spec, base::Value params, Answered answered, Failed failed, Compose compose);
    void start();
    void answered(const base::Value& reply);
    void failed(const std::shared_ptr<net::Request>& request);
    void ended(const char* outcome);
    // Hands the outcome to a callback; a former login's outcome is told to nobody.
    void handOn(const std::function<void()>& callback);
    // Not sent under a login other than its own: ends through the failure
    // callback with no resends left.
    void giveUpUnderAnotherLogin();
    // Sends each waiting write whose items no write before it holds any more.
    static void startWaiting();
    bool sharesAKeyWith(const WriteRequest& other) const;

    Keys keys_;
    std::string spec_;
    base::Value params_;
    Answered answered_;
    Failed failed_;
    Compose compose_;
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
    // With a write holding the key on the way: `ended` runs once one holding
    // it has ended, and true is answered. Otherwise nothing is waited for.
    bool waitFor(const std::string& key, std::function<void()> ended);
    // The same, `ended` receiving the ended write's user info (its spec, outcome and login).
    bool waitFor(const std::string& key, std::function<void(const base::Value& endedInfo)> ended);
    bool waiting() const { return static_cast<bool>(ended_); }
    // No longer waited for: `ended` does not run.
    void stop() { ended_ = nullptr; }

private:
    std::string key_;
    std::function<void(const base::Value&)> ended_;
    base::NotificationCenter::ObserverToken observer_;  // calls back into this: goes with it
};
