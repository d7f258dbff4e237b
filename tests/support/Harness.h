#pragma once
// The test harness. One Harness per test (HarnessTest does it for a fixture):
//  - a fresh temporary sandbox home (base::Sandbox), removed afterwards;
//  - the main run loop reset and on the manual clock (advance(seconds));
//  - the state of the whole process back to a first launch, before and after
//    each test: every product singleton that registered its reset
//    (base/SharedState.h), the view layer, notification observers, user
//    defaults, device profile, reachability (Wi-Fi), the analytics recorder,
//    the device services (push, WeChat, composers), the movie player's
//    settings and the network limits;
//  - the stand-in service on free loopback ports, HTTP and HTTPS, with every
//    host the product addresses on port 80 and 443 routed to it through the
//    connect-to table (so URLs keep the real hosts and the Host header names
//    them), the stand-in's test CA trusted, and any connection that would
//    leave loopback refused; as on the phone, every transfer fails at once
//    while the device reports no network (keepServiceReachableOffline());
//    the stand-in's wall clock starts at the run loop's, so the times it
//    hands out compare with the client's;
//  - helpers that wait for network work by running the loop, never by sleeping.
//
//   TEST_F(HarnessTest, Something) {
//       auto r = net::Request::create("http://api.krm.test/video/list.json");
//       r->addPostValue("area", "HT");
//       r->startAsynchronous();
//       ASSERT_TRUE(harness.waitFor(r));
//       EXPECT_EQ(harness.service().lastRequest("video/list.json").field("area"), "HT");
//   }

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/RunLoop.h"
#include "net/Request.h"
#include "service/Service.h"
#include "service/TestCertificates.h"

namespace krmtest {

// Host names the stand-in's certificate carries (with every host found in
// resources/Config.plist, the social networks' hosts among them). Any host
// name works over plain HTTP.
inline constexpr const char* kApiHost = "api.krm.test";
inline constexpr const char* kContentHost = "content.krm.test";
inline constexpr const char* kImageHost = "img.krm.test";
inline constexpr const char* kMediaHost = "media.krm.test";

struct HarnessOptions {
    bool startService = true;
    bool manualClock = true;
    // Settings of the stand-in (ports, certificate files are filled in by the harness).
    service::Options service;

    // No stand-in: the test starts none, or the code under test starts its own.
    static HarnessOptions withoutService() {
        HarnessOptions o;
        o.startService = false;
        return o;
    }
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // ---- Sandbox home ----
    const std::string& home() const { return home_; }
    // home()/relative; folders on the way are created.
    std::string homePath(const std::string& relative) const;

    // ---- Run loop ----
    base::RunLoop& loop() { return base::RunLoop::main(); }
    // Manual clock: moves time and runs what falls due.
    void advance(double seconds) { loop().advance(seconds); }
    // Runs posted work and work due now.
    size_t drain() { return loop().runUntilIdle(); }
    // Runs the loop (time stands still on the manual clock) until pred holds
    // or the real-time bound passes. Answers pred().
    bool runUntil(const std::function<bool()>& pred, double realSeconds = 10.0);
    // Lets real time pass while the loop runs, moving the manual clock along
    // with it, so that the HTTP layer's transfer time-outs (real clock) and the
    // run loop's timers (manual clock) meet in the order they would on a
    // device. Stops early, answering true, once `stop` holds.
    bool advanceInRealTime(double seconds, const std::function<bool()>& stop = {});
    // Until the request has finished, failed or been cancelled.
    bool waitFor(const net::Request::Ptr& request, double realSeconds = 10.0);
    bool waitForAll(const std::vector<net::Request::Ptr>& requests, double realSeconds = 10.0);
    // Until the stand-in has logged `count` requests of a path (API path or URL path).
    bool waitForServiceRequests(const std::string& path, size_t count, double realSeconds = 10.0);
    // Until the stand-in holds `count` requests (Fault::hold). A request it has
    // logged is not held yet, and a release before then would miss it.
    bool waitForHeld(size_t count = 1, double realSeconds = 10.0);

    // ---- The stand-in ----
    service::Service& service() { return *service_; }
    // For the rest of the test the stand-in answers whatever network the
    // device reports (base::Reachability), for a test of what the client does
    // itself offline that still needs the stand-in's replies. Without it,
    // every transfer fails at once as not connected while the device reports
    // none, as on the phone.
    void keepServiceReachableOffline();
    int httpPort() const;
    int httpsPort() const;
    // http(s)://host/path with the product's real host; routed to the stand-in.
    static std::string url(const std::string& host, const std::string& path, bool https = false);
    static const service::TestCertificates& certificates();

    // ---- The social networks on the stand-in (service/SocialNetworks.h) ----
    // Queues what a network's next request of a step meets, as `sns NETWORK
    // next STEP OUTCOME [ARG]` does: nextSocialOutcome("sina", "login", "refuse").
    // A name the stand-in does not know fails the test.
    void nextSocialOutcome(const std::string& network, const std::string& step, const std::string& outcome,
                           const std::vector<std::string>& arguments = {});
    // The network's login page for the configured application.
    std::string socialLoginPage(const std::string& network);
    // The network's fixture account `index` (social_accounts.json): "user", "password", "uid", "name".
    base::Value socialAccount(const std::string& network, size_t index = 0);

private:
    std::string home_;
    std::unique_ptr<service::Service> service_;
};

// A whole file's bytes ("" when it cannot be read).
std::string readFile(const std::string& path);
// Writes the bytes as the whole file; folders on the way are created.
void writeFile(const std::string& path, const std::string& bytes);

// Fixture: `harness` is ready in every TEST_F.
class HarnessTest : public ::testing::Test {
protected:
    Harness harness;
};

}  // namespace krmtest
