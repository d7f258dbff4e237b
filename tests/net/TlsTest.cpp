// TLS over real loopback connections: every connection is verified against the
// trust store, and a kept-alive connection serves only requests that would
// have verified and routed it alike.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "net/NetSettings.h"
#include "net/Request.h"
#include "service/Service.h"
#include "support/Harness.h"

using krmtest::Harness;
using krmtest::HarnessTest;
using net::Request;

namespace {

// One day in seconds, the unit that the from/to offsets below use.
constexpr long kDay = 24 * 3600;
// Addressed by IP. Each test routes port 443 with setConnectTo, and the certificate name comes
// from the expected host passed to call().
const char* const kGateway = "https://127.0.0.2/test/echo.json";

// A CA of our own and a server certificate it signs for the API host, valid
// from `from` to `to` seconds from now, as PEM files in dir.
struct MadeCertificates {
    // Paths of the CA certificate, the server certificate and the server's private key, as PEM
    // files.
    std::string caFile, certFile, keyFile;
};

// Writes the certificate if one is given, or else the key, with no passphrase. The file is always
// closed, and the result is true only if the open, the write and the close all succeed.
bool writePem(const std::string& path, X509* cert, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    bool ok = cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    return std::fclose(f) == 0 && ok;
}

// With no issuer, the certificate is self-signed: both the issuer name and the extension context's
// issuer are the certificate itself. The static serial gives each certificate made in the process
// a new number.
X509* makeCertificate(EVP_PKEY* key, EVP_PKEY* signer, X509* issuer, const std::string& cn, bool ca, long from, long to) {
    static long serial = 1;
    X509* x = X509_new();
    // Version fields count from 0, so 2 is an X.509 v3 certificate, which the extensions below
    // require.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    // The validity dates are offsets in seconds from now, so a negative `from` starts in the past.
    X509_gmtime_adj(X509_getm_notBefore(x), from);
    X509_gmtime_adj(X509_getm_notAfter(x), to);
    X509_set_pubkey(x, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    X509_set_issuer_name(x, X509_get_subject_name(issuer ? issuer : x));
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer ? issuer : x, x, nullptr, nullptr, 0);
    auto add = [&](int nid, const char* value) {
        X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(x, e, -1);
        X509_EXTENSION_free(e);
    };
    // A CA gets the critical CA:TRUE and keyCertSign needed to sign. A server certificate gets
    // serverAuth and a subjectAltName naming the CN as a DNS name.
    if (ca) {
        add(NID_basic_constraints, "critical,CA:TRUE");
        add(NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        add(NID_basic_constraints, "CA:FALSE");
        add(NID_ext_key_usage, "serverAuth");
        add(NID_subject_alt_name, ("DNS:" + cn).c_str());
    }
    X509_sign(x, signer, EVP_sha256());
    return x;
}

MadeCertificates makeCertificates(const std::string& dir, long from, long to) {
    std::filesystem::create_directories(dir);
    MadeCertificates out{dir + "/ca.pem", dir + "/server.pem", dir + "/server.key"};
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* key = EVP_EC_gen("P-256");
    // The CA is valid from a day ago for 30 days whatever the case, so only the server
    // certificate's dates differ between cases.
    X509* ca = makeCertificate(caKey, caKey, nullptr, "other test CA", true, -kDay, 30 * kDay);
    X509* cert = makeCertificate(key, caKey, ca, krmtest::kApiHost, false, from, to);
    bool ok = writePem(out.caFile, ca, nullptr) && writePem(out.certFile, cert, nullptr) &&
              writePem(out.keyFile, nullptr, key);
    X509_free(cert);
    X509_free(ca);
    EVP_PKEY_free(key);
    EVP_PKEY_free(caKey);
    // A write failure is recorded as a test failure, but the paths are still returned.
    if (!ok) ADD_FAILURE() << "cannot write certificates into " << dir;
    return out;
}

// Passes loopback TCP connections on to a port, counting them: what the
// client opens, seen from outside it.
class CountingForwarder {
public:
    // Listens on a free loopback port (port 0 is bound, then the port is read back) and serves
    // from its own thread from then on.
    explicit CountingForwarder(int toPort) : toPort_(toPort) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "forwarder cannot listen";
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // Sets stop_ and joins before closing the sockets, since only the thread touches fds_ while it
    // runs. Within one 20 ms poll round it notices the flag.
    ~CountingForwarder() {
        stop_ = true;
        thread_.join();
        for (int fd : fds_) ::close(fd);
        ::close(listener_);
    }
    int port() const { return port_; }
    // Counts only connections that also reached the target port.
    int connections() const { return accepted_; }

private:
    // Polls the listener and every side that has not ended. Ended sides get fd -1, which poll
    // skips. Entry i of the poll list is fds_[i - 1], so for i = 3 that is fds_[2], and its peer
    // is fds_[2 ^ 1] = fds_[3].
    void run() {
        while (!stop_) {
            std::vector<pollfd> p{{listener_, POLLIN, 0}};
            for (size_t k = 0; k < fds_.size(); ++k) p.push_back({ended_[k] ? -1 : fds_[k], POLLIN, 0});
            if (::poll(p.data(), p.size(), 20) <= 0) continue;
            if (p[0].revents & POLLIN) accept();
            for (size_t i = 1; i < p.size(); ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
                char buf[16384];
                ssize_t n = ::read(p[i].fd, buf, sizeof buf);
                // Pairs sit side by side: 0-1, 2-3, ...; a closed side closes the pair's other side for writing.
                int peer = fds_[(i - 1) ^ 1];
                if (n > 0) {
                    // Loops because write may take only part of the buffer. On a write error, the
                    // rest of that read is dropped.
                    for (ssize_t off = 0; off < n;) {
                        ssize_t w = ::write(peer, buf + off, static_cast<size_t>(n - off));
                        if (w <= 0) break;
                        off += w;
                    }
                } else {
                    ::shutdown(peer, SHUT_WR);
                    ended_[i - 1] = true;
                }
            }
        }
    }
    // Connects to the target before counting. If that connect fails, both sockets are closed and
    // nothing is counted or forwarded.
    void accept() {
        int in = ::accept(listener_, nullptr, nullptr);
        if (in < 0) return;
        int out = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(toPort_));
        if (::connect(out, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(in);
            ::close(out);
            return;
        }
        fds_.push_back(in);
        fds_.push_back(out);
        // The new pair starts as not ended, which keeps ended_ the same length as fds_.
        ended_.resize(fds_.size(), false);
        ++accepted_;
    }

    int toPort_, port_ = 0, listener_ = -1;
    // Pairs sit side by side: each accepted socket is followed by its upstream socket.
    std::vector<int> fds_;      // the forwarder's thread only, until it ends
    std::vector<bool> ended_;   // the side has sent all it will
    std::atomic<int> accepted_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A second stand-in on its own ports, serving TLS with the given certificate.
std::unique_ptr<service::Service> startService(const std::string& certFile, const std::string& keyFile) {
    // A TLS port of 0 here. The port it really listens on is read back through tlsPort().
    service::Options o;
    o.tlsPort = 0;
    o.certFile = certFile;
    o.keyFile = keyFile;
    auto s = std::make_unique<service::Service>(o);
    std::string err;
    if (!s->start(&err)) ADD_FAILURE() << "second stand-in: " << err;
    return s;
}

// Sends a small POST with the given expected certificate name and waits for it. EXPECT_TRUE is
// used because gtest's ASSERT_ macros cannot be used in a function that returns a value.
Request::Ptr call(Harness& harness, const std::string& url, const std::string& expectedName) {
    auto r = Request::create(url);
    r->setExpectedCertificateHost(expectedName);
    r->addPostValue("k", "v");
    r->startAsynchronous();
    EXPECT_TRUE(harness.waitFor(r));
    return r;
}

}  // namespace

TEST_F(HarnessTest, CertificatesOutsideTheirDatesOrFromAnotherCAAreRefused) {
    struct Case {
        const char* what;
        long from, to;
        bool trustTheirCA;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"valid", -kDay, kDay, true, true},
        {"expired", -2 * kDay, -kDay, true, false},
        {"not yet valid", kDay, 2 * kDay, true, false},
        {"unknown CA", -kDay, kDay, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto made = makeCertificates(harness.homePath(std::string("certs-") + std::to_string(&c - cases.data())), c.from, c.to);
        auto other = startService(made.certFile, made.keyFile);
        net::setConnectTo("127.0.0.3", 443, "127.0.0.1", other->tlsPort());
        // For the unknown-CA case, the store trusts only the harness's own CA, which did not sign
        // this server certificate.
        net::setCertificateAuthorityFile(c.trustTheirCA ? made.caFile : Harness::certificates().caFile);
        auto r = call(harness, "https://127.0.0.3/test/echo.json", krmtest::kApiHost);
        if (c.ok) {
            EXPECT_EQ(r->state(), Request::State::Finished) << r->error().message;
            EXPECT_EQ(other->requests("test/echo.json").size(), 1u);
        } else {
            EXPECT_EQ(r->errorCode(), net::SecurityFailure) << r->error().message;
            EXPECT_TRUE(other->requests("test/echo.json").empty());
        }
        net::closeIdleConnections();
        other->stop();
    }
}

TEST_F(HarnessTest, AKeptConnectionServesOnlyItsOwnExpectedName) {
    // The stand-in's certificate carries both names; each is checked on a connection of its own.
    CountingForwarder forwarder(harness.httpsPort());
    net::setConnectTo("", 443, "127.0.0.1", forwarder.port());
    struct Step {
        const char* name;
        int connectionsAfter;
    };
    // Expected connection count after each call. A name reuses its own kept connection, and a
    // different name opens a new one even to the same address. Each name then goes back to its own
    // connection, so the count stays at 2.
    const std::vector<Step> steps = {
        {krmtest::kApiHost, 1},
        {krmtest::kApiHost, 1},      // kept for the same name
        {krmtest::kContentHost, 2},  // never lent to another name
        {krmtest::kApiHost, 2},
        {krmtest::kContentHost, 2},
    };
    for (const auto& step : steps) {
        auto r = call(harness, kGateway, step.name);
        ASSERT_EQ(r->state(), Request::State::Finished) << step.name << ": " << r->error().message;
        EXPECT_EQ(forwarder.connections(), step.connectionsAfter) << step.name;
    }
    // A name the certificate lacks is refused even right after good calls to the same address.
    EXPECT_EQ(call(harness, kGateway, "wrong.krm.test")->errorCode(), net::SecurityFailure);
    // Only the five good calls reached the service; the refused one never did.
    EXPECT_EQ(harness.service().requests("test/echo.json").size(), steps.size());
}

TEST_F(HarnessTest, AChangeOfRouteOpensANewConnection) {
    ASSERT_EQ(call(harness, kGateway, krmtest::kApiHost)->state(), Request::State::Finished);
    auto other = startService(Harness::certificates().certFile, Harness::certificates().keyFile);
    net::setConnectTo("", 443, "127.0.0.1", other->tlsPort());
    auto r = call(harness, kGateway, krmtest::kApiHost);
    EXPECT_EQ(r->state(), Request::State::Finished) << r->error().message;
    EXPECT_EQ(harness.service().requests("test/echo.json").size(), 1u);
    EXPECT_EQ(other->requests("test/echo.json").size(), 1u);
    net::closeIdleConnections();
    other->stop();
}
