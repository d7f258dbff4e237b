#pragma once
// A throw-away certificate authority and a server certificate for the
// stand-in's HTTPS listener, made with the `openssl` command line tool into a
// folder of the caller's (never committed). The client trusts caFile through
// net::setCertificateAuthorityFile.

#include <string>
#include <vector>

namespace service {

struct TestCertificates {
    std::string dir;
    std::string caFile;    // CA certificate (PEM)
    std::string certFile;  // server certificate (PEM), names = the host names given
    std::string keyFile;   // server key (PEM)

    // Writes the files into dir (created when missing). Host names that are
    // not plain DNS names are skipped. False with a reason on failure.
    static bool make(const std::string& dir, const std::vector<std::string>& hostNames, TestCertificates& out,
                     std::string* error = nullptr);
};

}  // namespace service
