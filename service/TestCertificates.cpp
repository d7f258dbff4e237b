/*
 * Builds a short-lived certificate chain by running the openssl command line tool three times: a
 * self-signed CA, then a server key with its signing request, then a server certificate signed by
 * that CA whose subjectAltName lists the kept host names. run starts each step without a shell and
 * reports only whether it exited with status 0, and isDnsName filters the names before the
 * extension file is written. make fills the output paths before any step runs, so after a failure
 * they may name files that do not exist.
 */
#include "service/TestCertificates.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

// posix_spawnp takes the environment explicitly; passing environ gives each child this process's
// environment, including the PATH it searches for the program.
extern char** environ;

namespace service {

namespace {

// Runs a program with arguments (no shell), output discarded. True on exit status 0.
bool run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard input, output and error all go to /dev/null, so openssl can neither
    // prompt nor write into this process's console.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool isDnsName(const std::string& s) {
    if (s.empty() || s.size() > 253) return false;
    bool digitsAndDots = std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    if (digitsAndDots) return false;  // numeric addresses are never put in the certificate
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
}

}  // namespace

bool TestCertificates::make(const std::string& dir, const std::vector<std::string>& hostNames, TestCertificates& out,
                            std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::vector<std::string> names;
    for (const auto& n : hostNames) {
        if (isDnsName(n) && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    if (names.empty()) names.push_back("localhost");
    out.dir = dir;
    out.caFile = dir + "/ca.pem";
    out.certFile = dir + "/server.pem";
    out.keyFile = dir + "/server.key";
    std::string caKey = dir + "/ca.key", csr = dir + "/server.csr", ext = dir + "/server.ext";
    {
        std::ofstream f(ext);
        f << "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=";
        for (size_t i = 0; i < names.size(); ++i) f << (i ? "," : "") << "DNS:" << names[i];
        f << "\n";
    }
    auto fail = [&](const char* what) {
        if (error) *error = std::string("openssl failed: ") + what;
        return false;
    };
    // Each step runs only after the previous one succeeded, since the third signs with the CA key
    // and certificate made here; the first failure names its step in error.
    if (!run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
              "-keyout", caKey, "-out", out.caFile, "-days", "30", "-subj", "/CN=krm stand-in test CA", "-addext",
              "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}))
        return fail("CA");
    if (!run({"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
              "-keyout", out.keyFile, "-out", csr, "-subj", "/CN=" + names.front()}))
        return fail("server key");
    if (!run({"openssl", "x509", "-req", "-in", csr, "-CA", out.caFile, "-CAkey", caKey, "-CAcreateserial", "-out",
              out.certFile, "-days", "30", "-extfile", ext}))
        return fail("server certificate");
    fs::remove(caKey, ec);  // nothing more is signed with it
    fs::remove(csr, ec);
    return true;
}

}  // namespace service
