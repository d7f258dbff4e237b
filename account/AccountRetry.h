#pragma once
// The account screens' rule for a transfer that failed: it is sent again up
// to three times; after the third resend, or at once for a cancelled
// transfer, the loading view goes, the count starts again and the message
// shows. The count is the screen class's own; the caller sets it to 0 when
// the user starts a new attempt, so what a screen left while resending does
// not shorten the next screen's resends.

#include <memory>
#include <string>

#include "net/NetError.h"
#include "net/Request.h"
#include "ui/AlertErrorObj.h"
#include "ui/BaseViewController.h"

class AccountRetry {
public:
    // Answers whether the caller sends again; the count has then been counted.
    template <class Count>
    static bool sendAgain(BaseViewController& screen, Count& retryCount, const std::shared_ptr<net::Request>& failed,
                          const std::string& message) {
        if (retryCount > 2 || (failed && failed->errorCode() == net::Cancelled)) {
            screen.hideLoadingView();
            retryCount = 0;
            AlertErrorObj::alertErrorInfo(message);
            return false;
        }
        ++retryCount;
        return true;
    }
    // "Failed <kind> with code <n> and with userInfo <message>" to the log.
    static void logFailure(const std::shared_ptr<net::Request>& failed);
};
