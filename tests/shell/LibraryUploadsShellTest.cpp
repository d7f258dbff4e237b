// The favourites and own 澜单 an earlier version kept, uploaded once as a
// person watches in the device shell (`krm --fresh --legacy-store`), one MV
// the service no longer has skipped without blocking the rest, then the
// favourite lists paged, edited and played, and an MV added to a new 澜单.
// And the client program ended while the service answers its batch of old
// 澜单, then started again on the same home against the same service, under
// the same login or first under another.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "net/FormEncoding.h"
#include "service/Service.h"
#include "support/Harness.h"

#include "FirstLaunchGuide.h"
#include "InProcessShell.h"
#include "ShellProgram.h"
#include "krm_paths.h"

extern char** environ;

namespace {

class LibraryUploadsShellTest : public krmtest::InProcessShellTest {};

TEST_F(LibraryUploadsShellTest, LocalFavouritesGoUpOnceThenTheListsPageEditAndPlay) {
    startShell(true);
    passGuide();
    script({"wait 1.5", "tab 更多", "back", "wait 1", "login 13012345678 secret123"});
    auto* service = sh->service();

    std::string favourites = script({"row 4", "wait 2"});
    EXPECT_TRUE(shows(favourites, "FavMVViewController")) << favourites;
    ASSERT_EQ(service->requestCount("video/favorites/create_batch.json"), 1u);
    std::string ids;
    for (long long id = 100060; id < 100085; ++id) {
        ids += (ids.empty() ? "" : ",") + std::to_string(id);
        if (id == 100072) ids += ",100999";  // gone from the catalogue
    }
    EXPECT_EQ(service->lastRequest("video/favorites/create_batch.json").field("ids"), ids);
    EXPECT_EQ(service->userStore().favourites(1001, service::UserStore::FavKind::Mv).size(), 25u);
    EXPECT_TRUE(shows(script({"requests"}), "video/favorites/create_batch.json")) << out.str();
    EXPECT_EQ(service->lastRequest("video/favorites.json").field("offset"), "0");
    script({"more", "wait 2"});
    EXPECT_EQ(service->lastRequest("video/favorites.json").field("offset"), "20");

    script({"edit", "delete 1", "wait 1", "edit"});
    EXPECT_EQ(service->requestCount("video/favorites/delete.json"), 1u);
    EXPECT_EQ(service->userStore().favourites(1001, service::UserStore::FavKind::Mv).size(), 24u);

    std::string lists = script({"back", "wait 1", "row 5", "wait 2"});
    EXPECT_TRUE(shows(lists, "FavMVListViewController")) << lists;
    EXPECT_EQ(service->lastRequest("playlist/favorites/create_batch.json").field("ids"), "9010,9011,9012");
    std::string playing = script({"thumb 1", "wait 1"});
    EXPECT_TRUE(shows(playing, "KRMMoviePlayerViewController")) << playing;
    script({"back", "wait 1"});

    // Back at the library a second time: nothing goes up again.
    script({"back", "wait 1", "row 4", "wait 2", "back", "wait 1"});
    EXPECT_EQ(service->requestCount("video/favorites/create_batch.json"), 1u);

    std::string sheet = script({"tab MV", "wait 1", "tap addVideo", "wait 1"});
    EXPECT_TRUE(shows(sheet, "添加MV到")) << sheet;
    EXPECT_EQ(service->requestCount("playlist/create_batch.json"), 1u) << "the local 澜单 went up first";
    EXPECT_TRUE(shows(sheet, "旧时光")) << sheet;
    std::vector<std::vector<long long>> old;
    for (const auto& own : service->userStore().ownPlaylists(1001))
        if (own.title == "旧时光") old.push_back(own.videoIds);
    EXPECT_EQ(old, (std::vector<std::vector<long long>>{{100090, 100091, 100092}})) << "once, without the MV gone";
    // The prompt opens 0.4 s after the choice and its field takes the keyboard
    // 0.6 s later; the create goes 0.5 s after the return, when the prompt has
    // closed. Its reply is let in before time moves on: the tip lives 0.2 s to
    // 1 s after the reply, whenever that comes.
    script({"tap 新建澜单", "wait 1.5", "type 路上 听", "return", "wait 0.6", "idle"});
    EXPECT_EQ(service->requestCount("playlist/create.json"), 1u);
    std::string done = script({"wait 0.3"});
    EXPECT_TRUE(shows(done, "添加MV到澜单成功")) << done;
    EXPECT_EQ(service->lastRequest("playlist/create.json").field("title"), net::percentEncode("路上 听"));
    EXPECT_TRUE(shows(script({"requests"}), "playlist/create.json")) << out.str();
}

}  // namespace

namespace {

// A program of its own, its output (stderr too) read through a pipe while it runs.
class Program {
public:
    explicit Program(std::vector<std::string> argv) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, out[1], 2);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        fd_ = out[0];
    }
    ~Program() {
        end(SIGKILL);
        if (fd_ >= 0) ::close(fd_);
    }
    // Reads until the output holds `text` (true), or it ends or the time is up.
    bool readUntil(const std::string& text, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (out_.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || fd_ < 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) return false;
            out_.append(buf, static_cast<size_t>(n));
        }
        return true;
    }
    // Ends it with the signal and waits for it.
    void end(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool started() const { return pid_ > 0; }
    const std::string& out() const { return out_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string out_;
};

size_t occurrences(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (auto p = text.find(word); p != std::string::npos; p = text.find(word, p + word.size())) ++n;
    return n;
}

// A krm-service of its own, which outlives the clients, and krm programs
// started on one home against it.
class UploadAcrossLaunchesTest : public krmtest::ShellProgramTest {
protected:
    // The service makes a batch of own 澜单 at once and answers it 20 s later.
    void startService() {
        const auto& certs = krmtest::Harness::certificates();
        service_ = std::make_unique<Program>(std::vector<std::string>{
            KRM_SERVICE_PROGRAM, "--port", "0", "--tls-port", "0", "--cert", certs.certFile, "--key", certs.keyFile,
            "--fault", "playlist/create_batch.json", "late 20"});
        ASSERT_TRUE(service_->started());
        ASSERT_TRUE(service_->readUntil("https listening on", 10)) << service_->out();
        ASSERT_TRUE(service_->readUntil("\n", 1));
        auto portAfter = [&](const std::string& prefix) {
            const auto p = service_->out().find(prefix);
            return p == std::string::npos ? 0 : std::atoi(service_->out().c_str() + p + prefix.size());
        };
        port_ = portAfter("listening on 127.0.0.1:");
        tlsPort_ = portAfter("https listening on 127.0.0.1:");
        ASSERT_GT(port_, 0);
        ASSERT_GT(tlsPort_, 0);
        api_ = "--api " + ports() + " --ca-file " + certs.caFile;
    }
    std::string ports() const { return "127.0.0.1:" + std::to_string(port_) + "," + std::to_string(tlsPort_); }

    // First launch: the old 澜单 go up as the own 澜单 list opens under the
    // first account; the client is killed while it waits for the answer.
    void killedWhileTheBatchIsAnswered() {
        const auto& certs = krmtest::Harness::certificates();
        const std::string script = (dir_ / "first.txt").string();
        std::ofstream(script) << KRM_PASS_GUIDE
                              << "wait 1.5\ntab 更多\nback\nwait 1\nlogin 13012345678 secret123\nrow 3\nidle\n";
        Program client({KRM_BINARY, "--home", (dir_ / "home").string(), "--manual-clock", "--fresh", "--legacy-store",
                        "--api", ports(), "--ca-file", certs.caFile, "--script", script});
        ASSERT_TRUE(client.started());
        ASSERT_TRUE(client.readUntil("同步数据中", 30)) << client.out();
        client.end(SIGKILL);
    }
    void TearDown() override {
        if (service_) service_->end(SIGTERM);
        krmtest::ShellProgramTest::TearDown();
    }

    std::unique_ptr<Program> service_;
    int port_ = 0, tlsPort_ = 0;
    std::string api_;
};

// The own 澜单 of the first account as the list shows them.
const char* const kFirstAccountsPlaylists[] = {"旧时光", "空的澜单", "我的空澜单", "上班路上"};

TEST_F(UploadAcrossLaunchesTest, AClientEndedWhileItsBatchWasAnsweredListsEachOldPlaylistOnceWhenStartedAgain) {
    ASSERT_NO_FATAL_FAILURE(startService());
    ASSERT_NO_FATAL_FAILURE(killedWhileTheBatchIsAnswered());

    // Started again on the same home: the list shows each 澜单 once.
    const auto again = krm("wait 1.5\ntab 更多\nback\nwait 1\nrow 3\nidle\nscreen\n", api_);
    const std::string shown = after(again.out, "screen");
    EXPECT_TRUE(shown.find("UserMusicListViewController") != std::string::npos) << again.out;
    for (const char* title : kFirstAccountsPlaylists)
        EXPECT_EQ(occurrences(shown, title), 1u) << title << "\n" << again.out;
}

TEST_F(UploadAcrossLaunchesTest, StartedAgainUnderAnotherLoginTheOldPlaylistsWaitForTheirAccount) {
    ASSERT_NO_FATAL_FAILURE(startService());
    ASSERT_NO_FATAL_FAILURE(killedWhileTheBatchIsAnswered());

    // Started again, another user logs in and opens the own 澜单: none of the
    // old ones goes to that account, nor is it told of them. Back
    // under the first account, each is there once.
    const auto again = krm("wait 1.5\ntab 更多\nback\nwait 1\nlogout\nlogin 18600000045 favs1234\nrow 3\nidle\n"
                           "screen\nwait 3\nback\nwait 1\nlogout\nlogin 13012345678 secret123\n"
                           "row 3\nidle\nscreen\n",
                           api_);
    const std::string other = after(again.out, "screen", 1), first = after(again.out, "screen", 2);
    EXPECT_TRUE(other.find("通勤路上") != std::string::npos) << again.out;
    EXPECT_EQ(other.find("本机澜单尚未同步"), std::string::npos) << "nothing of the first account's" << again.out;
    for (const char* title : {"旧时光", "空的澜单"}) EXPECT_EQ(occurrences(other, title), 0u) << title << "\n" << again.out;
    EXPECT_TRUE(first.find("UserMusicListViewController") != std::string::npos) << again.out;
    for (const char* title : kFirstAccountsPlaylists)
        EXPECT_EQ(occurrences(first, title), 1u) << title << "\n" << again.out;
}

}  // namespace
