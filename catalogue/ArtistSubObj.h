#pragma once
// The one way the catalogue subscribes the user to an artist or cancels the
// subscription. A screen with subscribe buttons owns one action, makes itself
// its delegate and hands it the artist dictionary of the button pressed (its
// own row object: the reply cache's patches flip that object's "sub" and
// "subCount" in place, so the row shows the change). The action chooses
// create or delete from "sub", sends, resends a failed transfer, patches the
// reply cache after a success and reports the outcome. It shows nothing.
//
// A call for an artist whose write, sent from another screen (a single
// subscription or cancellation, or a batch holding the artist), is still on
// its way waits for that one and is built on what it left: the change it made
// is taken as this call's success when both are the same login's, and only
// otherwise is this one sent. A call whose login has ended while it waited
// sends nothing and ends with nothing to tell.
//
// Each call is the user's own write (WriteRequest): neither a new call nor
// the action going with its screen drops it on the client, since the server
// may apply it all the same. Whenever it is answered, a success patches the
// reply cache and the artist's dictionary and tells the screens that show
// artists ("refreshCell"). Only the last call's outcome is reported, and only
// while the action is there. Each call counts its own transfer failures from
// 0, so that a call left resending (replaced, or gone with its screen)
// shortens no other call's resends.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Value.h"
#include "core/DataRequest.h"
#include "core/WriteRequest.h"

namespace net {
class Request;
}

class SubResultDelegate {
public:
    virtual ~SubResultDelegate() = default;
    // The reply's "success" dictionary with "subState": the artist's "sub" when
    // the request was sent (true: the subscription has just been cancelled).
    virtual void subSuccess(const base::Value& success) = 0;
    // A dictionary with "error", "error_code" and "display_message".
    virtual void subError(const base::Value& error) = 0;
    // The call ended with nothing to tell: the service may have made the
    // change (a resend was refused after a lost answer). What shows the
    // artist has been told to ask the service again.
    virtual void subOutcomeUnknown() = 0;
};

class ArtistSubObj : public std::enable_shared_from_this<ArtistSubObj> {
public:
    static constexpr const char* kCreatePath = "artist/subscribe/create.json";
    static constexpr const char* kDeletePath = "artist/subscribe/delete.json";
    // Subscribes several artists at once (the recommended artists).
    static constexpr const char* kBatchPath = "artist/subscribe/create_batch.json";
    static constexpr const char* kEmptyInfoText = "订购信息为空!";
    static constexpr const char* kNetworkErrorText = "网络好像不给力,请稍后重试!";
    static constexpr long long kNetworkErrorCode = 300000;
    // Resends of a failed transfer before the user is told.
    static constexpr int kMaxRetries = 3;

    ArtistSubObj();

    std::shared_ptr<SubResultDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SubResultDelegate>& delegate) { delegate_ = delegate; }

    // Subscribes when the artist's "sub" is false or absent, cancels when it is
    // true. A null (or non-dictionary) artist sends nothing and reports "订购信息为空!".
    // A new call, with its own resends.
    void subArtist(const base::Value& artist);
    // After a success: the reply cache's subscription patches, which flip the
    // artist's "sub" and adjust its "subCount" (cancelled: the subscription the
    // call cancelled), then the screens showing artists are told.
    static void changeSubState(const base::Value& artist, bool cancelled);
    // After a write given up with its outcome unknown (the server may have
    // applied it): the subscribed artists and these artists' pages are
    // forgotten, so that what shows them asks the server, then the screens
    // showing artists are told, and those that hold artists' states of their
    // own hear kStateUnknownNotification (the ids under "ids").
    static void subStateUnknown(const std::vector<long long>& artistIds);
    static constexpr const char* kStateUnknownNotification = "artistSubStateUnknown";
    // The outcome of the last call, told to the delegate (an answer to a
    // former login as a refusal: it changed nothing).
    void requestSuccessSub(const base::Value& reply, bool cancelled, bool sameLogin);
    void requestErrorSub();
    // The key of a write of the artist's subscription (WriteRequest::inFlight).
    static std::string writeKey(const base::Value& artist);
    // What an ended write of subscriptions (WriteRequest::kEndedNotification's
    // user info) left of each artist it held: subscribed (true) or not
    // (false); nothing when it did not end done.
    static std::optional<bool> subscribedBy(const base::Value& endedInfo);
    // The rows (an array of artists) of a screen that shows artists take
    // what an ended write of their subscriptions made, whichever screen sent
    // it, under the login now there. Answers whether a row changed.
    static bool followEndedWrite(base::Value& rows, const base::Value& endedInfo);

    // The artist dictionary last handed to subArtist (the caller's own object).
    const base::Value& artistInfoData() const { return artistInfoData_; }

    // The last call is on the way (or waits for a write of its artist).
    bool writing() const { return (write_ && write_->inFlight()) || otherWrite_.waiting(); }
    // Failed transfers of the last call resent so far (0 once it has ended).
    int retryCount() const { return write_ && write_->inFlight() ? write_->resends() : 0; }

private:
    void report(const base::Value& error) const;
    void send(const base::Value& artist);
    // The write of the artist this call, made under `login`, waited for has
    // ended as the user info tells.
    void afterOtherWrite(const base::Value& artist, bool cancel, unsigned long login, const base::Value& ended);
    static std::string specFor(bool cancel);

    base::Value artistInfoData_;
    // The last call's write.
    std::shared_ptr<WriteRequest> write_;
    // The wait of the last call for a write of its artist sent elsewhere.
    WriteWait otherWrite_;
    std::weak_ptr<SubResultDelegate> delegate_;
};
