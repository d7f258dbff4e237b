// krm-service: the stand-in of the music-video service on its own.
//
//   krm-service [--port N] [--tls-port N] [--tls-dir DIR] [--cert-host NAME]... [--cert FILE --key FILE]
//               [--network-type TYPE] [--data DIR] [--app-key KEY --app-secret SECRET]
//               [--fault PATH FAULT]...
//
// --port 0 (the default) picks a free port. The first line printed is
// "listening on 127.0.0.1:PORT". With --tls-port, a test CA and a certificate
// for the --cert-host names are made with `openssl` in --tls-dir (a new
// temporary folder by default) and the CA file's path is printed; --cert and
// --key give a certificate and its key of the caller's instead.
// --fault scripts what PATH answers, as the device shell's `fault` command
// does, until the service stops: FAULT is one argument, "[as TYPE] KIND [ARGS]".
// Runs until interrupted.

#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "service/FaultText.h"
#include "service/Service.h"
#include "service/TestCertificates.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: krm-service [--port N] [--tls-port N] [--tls-dir DIR] [--cert-host NAME]... [--cert FILE --key FILE]\n"
                 "                   [--network-type TYPE] [--data DIR] [--app-key KEY --app-secret SECRET]\n"
                 "                   [--fault PATH FAULT]...   FAULT: [as TYPE] KIND [ARGS]; KIND: %s\n",
                 service::kFaultKinds);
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
    std::vector<std::pair<std::string, service::Fault>> faults;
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
        } else if (a == "--cert") {
            opt.certFile = next();
        } else if (a == "--key") {
            opt.keyFile = next();
        } else if (a == "--network-type") {
            opt.networkType = next();
        } else if (a == "--data") {
            opt.dataDir = next();
        } else if (a == "--app-key") {
            opt.appKey = next();
        } else if (a == "--app-secret") {
            opt.appSecret = next();
        } else if (a == "--fault") {
            std::string path = next();
            auto fault = service::parseFault(next());
            if (!fault) return usage(), 2;
            faults.emplace_back(std::move(path), std::move(*fault));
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

    if (opt.certFile.empty() != opt.keyFile.empty()) return usage(), 2;
    if (opt.tlsPort >= 0 && opt.certFile.empty()) {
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
    for (auto& [path, fault] : faults) svc.setFault(path, std::move(fault));
    std::printf("listening on %s:%d\n", opt.bindAddress.c_str(), svc.port());
    if (svc.tlsPort() > 0) {
        std::printf("https listening on %s:%d\n", opt.bindAddress.c_str(), svc.tlsPort());
        if (!tlsDir.empty()) std::printf("ca file: %s/ca.pem\n", tlsDir.c_str());
    }
    std::fflush(stdout);

    int sig = 0;
    sigwait(&sigs, &sig);
    svc.stop();
    return 0;
}
