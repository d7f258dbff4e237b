// krm-service as a program of its own.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "net/Request.h"
#include "support/Harness.h"
#include "krm_paths.h"

// Passed to posix_spawn so that the child inherits this process's environment.
extern char** environ;

using krmtest::HarnessTest;
using net::Request;

TEST_F(HarnessTest, ProgramPrintsItsPortFirstAndAnswers) {
    int out[2];
    // The child's standard output goes to out[1]; the test reads out[0].
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // In the child, the pipe's write end becomes fd 1 and the read end is closed.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string program = KRM_SERVICE_PROGRAM;
    // The program gets port 0, and the port it really uses is read from its first output line.
    std::vector<char*> argv = {program.data(), const_cast<char*>("--port"), const_cast<char*>("0"),
                               const_cast<char*>("--network-type"), const_cast<char*>("3G"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    // The parent closes its write end, so the read loop meets end of file if the child exits
    // without printing a newline, instead of blocking forever.
    close(out[1]);

    // The first line says where it listens (reading blocks until it is printed).
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    // atoi stops at the first non-digit, so anything after the port number is ignored.
    int port = std::atoi(line.c_str() + prefix.size());
    ASSERT_GT(port, 0);

    // Any path prefix works; only the API path at the end selects the route.
    auto r = Request::create("http://127.0.0.1:" + std::to_string(port) + "/any/prefix/video/list.json");
    r->addPostValue("area", "US");
    r->startAsynchronous();
    // The result is kept rather than asserted, so the child is killed and reaped before any ASSERT
    // can end the test.
    bool done = harness.waitFor(r);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(done);
    // The Network-Type header follows the --network-type flag.
    EXPECT_EQ(r->responseHeader("Network-Type"), "3G");
    EXPECT_EQ(r->responseHeader("Content-Encoding"), "gzip");
    auto reply = base::Value::parseJSON(r->responseString());
    EXPECT_EQ(reply.arrayValue("videos").size(), 20u);
    EXPECT_GT(reply.intValue("totalCount"), 20);
    // After SIGTERM the program must exit normally with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
