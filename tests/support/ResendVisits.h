#pragma once
// Resends of a screen's request across visits: a visit left while its
// request was being resent must leave nothing counted for the next visit's
// request, which is sent once and resent three times like any other. And what
// the tests of failed requests share: waiting for the network to settle,
// closing what a failure said.

#include <functional>
#include <memory>
#include <string>

#include "net/Queue.h"
#include "support/Harness.h"
#include "uikit/Finger.h"
#include "uikit/ScreenReader.h"

namespace krmtest {

// Until no transfer is queued or running and its callback has run.
inline void settleNetwork(Harness& harness) {
    for (int i = 0; i < 50; ++i) {
        harness.runUntil([] { return net::Queue::shared().operationCount() == 0; }, 10.0);
        if (harness.drain() == 0 && net::Queue::shared().operationCount() == 0) return;
    }
}

// Closes what a failure said, as the user would: a tip goes by itself, an alert by its button.
inline void closeFailureMessages(Harness& harness) {
    harness.advance(3);
    for (const auto& v : uikit::ScreenReader::viewsOfClass("CueBackground"))
        if (auto button = v->viewWithTag(1)) uikit::Finger::tap(button);
    harness.advance(1);
}

// A visit left (back button) while its request was being resent, then a new
// visit whose request fails as well: answers how often the new visit sent it
// (0 when the first visit could not be left while resending). Every request of
// the path fails before the stand-in acts on it (a redirect to another host,
// which the server client does not follow). Nothing resets the screens'
// counts of resends between the visits. `visit` opens the screen and starts
// its request; the screen is let go once left. `between` runs once the first
// visit's request has ended (a write of the user's, which outlives its screen,
// is resent to its end and says so: the test closes what it said).
template <class Screen>
size_t sendsOfAVisitAfterOneLeftWhileResending(Harness& harness, const std::string& path,
                                               const std::function<std::shared_ptr<Screen>()>& visit,
                                               const std::function<void()>& between = nullptr) {
    auto& service = harness.service();
    service.clearRequests();
    service.setFault(path, service::Fault::redirect("https://elsewhere.krm.test/", 307));
    auto left = visit();
    if (!left || !harness.waitForServiceRequests(path, 2)) return 0;  // the request and a resend
    if (service.requestCount(path) >= 4) return 0;                     // all sent before it could be left
    uikit::Finger::tap(left->backButton());
    harness.advance(1);
    left.reset();
    settleNetwork(harness);
    // A send dropped as its screen went may still reach the stand-in.
    harness.runUntil([] { return false; }, 0.3);
    if (between) between();
    service.clearRequests();
    auto again = visit();
    settleNetwork(harness);
    harness.advance(0.1);
    service.clearFaults();
    return again ? service.requestCount(path) : 0;
}

}  // namespace krmtest
