// krm-service: the stand-in of the music-video service on its own.
//
//   krm-service [--port N] [--tls-port N] [--tls-dir DIR] [--cert-host NAME]...
//               [--network-type TYPE] [--data DIR] [--app-key KEY --app-secret SECRET]
//
// --port 0 (the default) picks a free port. The first line printed is
// "listening on 127.0.0.1:PORT". With --tls-port, a test CA and a certificate
// for the --cert-host names are made with `openssl` in --tls-dir (a new
// temporary folder by default) and the CA file's path is printed.
// Runs until interrupted.

#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "service/Service.h"
#include "service/TestCertificates.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: krm-service [--port N] [--tls-port N] [--tls-dir DIR] [--cert-host NAME]...\n"
                 "                   [--network-type TYPE] [--data DIR] [--app-key KEY --app-secret SECRET]\n");
}

bool parseInt(const char* s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!end || *end || v < 0 || v > 65535) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    service::Options opt;
    std::string tlsDir;
    std::vector<std::string> certHosts;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--port") {
            if (!parseInt(next(), opt.port)) return usage(), 2;
        } else if (a == "--tls-port") {
            if (!parseInt(next(), opt.tlsPort)) return usage(), 2;
        } else if (a == "--tls-dir") {
            tlsDir = next();
        } else if (a == "--cert-host") {
            certHosts.push_back(next());
        } else if (a == "--network-type") {
            opt.networkType = next();
        } else if (a == "--data") {
            opt.dataDir = next();
        } else if (a == "--app-key") {
            opt.appKey = next();
        } else if (a == "--app-secret") {
            opt.appSecret = next();
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            usage();
            return 2;
        }
    }

    // Block the stop signals before any thread starts, so sigwait gets them.
    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGINT);
    sigaddset(&sigs, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sigs, nullptr);
    signal(SIGPIPE, SIG_IGN);

    if (opt.tlsPort >= 0) {
        if (tlsDir.empty()) {
            std::string tmpl = (std::filesystem::temp_directory_path() / "krm-service-tls-XXXXXX").string();
            if (!mkdtemp(tmpl.data())) {
                std::perror("mkdtemp");
                return 1;
            }
            tlsDir = tmpl;
        }
        if (certHosts.empty()) certHosts.push_back("localhost");
        service::TestCertificates certs;
        std::string err;
        if (!service::TestCertificates::make(tlsDir, certHosts, certs, &err)) {
            std::fprintf(stderr, "krm-service: %s\n", err.c_str());
            return 1;
        }
        opt.certFile = certs.certFile;
        opt.keyFile = certs.keyFile;
    }

    service::Service svc(opt);
    std::string err;
    if (!svc.start(&err)) {
        std::fprintf(stderr, "krm-service: %s\n", err.c_str());
        return 1;
    }
    std::printf("listening on %s:%d\n", opt.bindAddress.c_str(), svc.port());
    if (svc.tlsPort() > 0) {
        std::printf("https listening on %s:%d\n", opt.bindAddress.c_str(), svc.tlsPort());
        std::printf("ca file: %s/ca.pem\n", tlsDir.c_str());
    }
    std::fflush(stdout);

    int sig = 0;
    sigwait(&sigs, &sig);
    svc.stop();
    return 0;
}
