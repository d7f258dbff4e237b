#pragma once
// The account screens' rule for a transfer that failed: it is sent again up
// to three times; after the third resend, or at once for a cancelled
// transfer, the loading view goes, the count starts again and the message
// shows. The count is the screen class's own; the caller sets it to 0 when
// the user starts a new attempt, so what a screen left while resending does
// not shorten the next screen's resends.

#include <memory>
#include <string>

#include "core/WriteRequest.h"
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

    // The failure operation of a screen's write (WriteRequest) that outlives
    // the screen. While the screen is there and the write is still its
    // `current` one, the screen's `error` operation decides, by the rule
    // above. Once it has gone, the write is sent again as it was, up to the
    // resends the screen had left it (`resentBefore` made already), and then
    // the message is told all the same.
    template <class Screen, class Count>
    static WriteRequest::Failed outlivingScreen(std::weak_ptr<Screen> screen,
                                                std::shared_ptr<WriteRequest> Screen::*current,
                                                void (Screen::*error)(const std::shared_ptr<net::Request>&),
                                                Count resentBefore, std::string message) {
        return [screen, current, error, resentBefore, message](WriteRequest& write,
                                                               const std::shared_ptr<net::Request>& failed) {
            auto self = screen.lock();
            if (self && ((*self).*current).get() == &write) {
                ((*self).*current).reset();
                ((*self).*error)(failed);
                return;
            }
            logFailure(failed);
            if (static_cast<int>(resentBefore) + write.resends() < kResends) {
                write.resend();
                return;
            }
            AlertErrorObj::alertErrorInfo(message);
        };
    }
    // Resends after a first failed transfer.
    static constexpr int kResends = 3;
};
