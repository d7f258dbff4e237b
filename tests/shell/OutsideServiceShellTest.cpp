// The shell against a service outside the process: its plain and TLS ports,
// and the CA its certificate comes from, are given at start.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "InProcessShell.h"
#include "service/Service.h"

using krmtest::Harness;
using krmtest::InProcessShellTest;

// The shell is built here from its own Options, so its api and caFile name the outside service,
// which the test starts before the shell and stops after it.
TEST_F(InProcessShellTest, AnOutsideServiceWithItsOwnCertificateServesTheLaunch) {
    // The harness's throw-away certificate carries the names the embedded stand-in's does.
    service::Options so;
    // The TLS port is read back through tlsPort() after start, so the address handed to the shell
    // names the port the service actually bound.
    so.tlsPort = 0;
    so.certFile = Harness::certificates().certFile;
    so.keyFile = Harness::certificates().keyFile;
    service::Service outside(so);
    std::string err;
    ASSERT_TRUE(outside.start(&err)) << err;

    shell::Options options;
    options.home = harness.homePath("krm");
    options.fresh = true;
    options.manualClock = true;
    options.api = "127.0.0.1:" + std::to_string(outside.port()) + "," + std::to_string(outside.tlsPort());
    options.caFile = Harness::certificates().caFile;
    sh = std::make_unique<shell::Shell>(options, out);
    ASSERT_TRUE(sh->start()) << out.str();

    const auto seen = outside.requests();
    // At least one https request must arrive, which requires the shell to verify the harness
    // certificate against the given CA file.
    const auto https = std::count_if(seen.begin(), seen.end(), [](const auto& r) { return r.scheme == "https"; });
    EXPECT_GT(https, 0) << "the launch's calls over TLS did not reach the outside service";
    sh.reset();  // closes its idle connections
    outside.stop();
}

TEST(OutsideServiceOptions, BadAddressesAndCAFilesStopTheStart) {
    const std::string pem = Harness::certificates().caFile;
    struct Case {
        std::string api, caFile;
        const char* says;  // "" = accepted
    } cases[] = {
        {"127.0.0.1:8080", "", ""},
        {"127.0.0.1:8080,8443", pem, ""},
        {"127.0.0.1", "", "--api"},
        {":8080", "", "--api"},
        {"127.0.0.1:0", "", "--api"},
        {"127.0.0.1:8080,", "", "--api"},
        {"127.0.0.1:8080,70000", "", "--api"},
        {"", "/nonexistent/ca.pem", "--ca-file"},
        {"", Harness::certificates().dir, "--ca-file"},  // a folder
    };
    // An empty api passes on to the CA check, so the last two cases fail only on their CA file.
    for (const auto& c : cases) {
        shell::Options o;
        o.api = c.api;
        o.caFile = c.caFile;
        std::string why = shell::checkOptions(o);
        if (*c.says) EXPECT_EQ(why.rfind(c.says, 0), 0u) << c.api << " " << c.caFile << ": " << why;
        else EXPECT_EQ(why, "") << c.api << " " << c.caFile;
    }
}
