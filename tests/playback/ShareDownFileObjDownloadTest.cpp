// The download engine's transfers against the stand-in's media host: two at a
// time into byte-identical files, restarts after failures, resuming, and the
// replies that must never become a finished file.

#include <sys/resource.h>

#include <csignal>
#include <functional>

#include "DownloadEngineFixture.h"

using namespace downloadtest;
using service::Fault;

namespace {
// A full volume, as far as this process can tell: no file grows past 4 KB,
// the partial file of a download and the store's journal alike, and a write
// past that fails instead of raising its signal.
class FullVolume {
public:
    // Only the soft limit is lowered, so the hard limit stays where it was and the destructor can
    // raise the soft limit back. Ignoring SIGXFSZ turns a write past 4096 bytes into a failed
    // write (EFBIG) instead of a signal that would end the test process.
    FullVolume() {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit full = old_;
        full.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &full);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    // Restores the saved limit and then the saved handler, so writes after the scope ends, such as
    // the resume later in the same test, are unlimited again.
    ~FullVolume() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};
}  // namespace

TEST_F(DownloadEngineTest, ThreeDownloadsRunTwoAtATimeInOrderIntoByteIdenticalFiles) {
    constexpr std::int64_t kSize = 300000;
    const std::string paths[] = {"/mv/dl-a.mp4", "/mv/dl-b.mp4", "/mv/dl-c.mp4"};
    std::shared_ptr<DownVideo> rows[3];
    for (int i = 0; i < 3; ++i) {
        rows[i] = addRow(301 + i, media(paths[i], kSize));
        // Each request is held at the service, so none of the three can finish before the checks
        // on concurrency below.
        harness.service().setFault(paths[i], Fault::hold());
    }
    // Clears the service's high-water mark so that the later maxInFlight check counts only this
    // test's transfers.
    harness.service().resetMaxInFlight();
    for (auto& row : rows) engine().downfileWithVideoInfo(row);

    // The first two are under way and told; the third waits its turn.
    ASSERT_TRUE(harness.runUntil([&] {
        return rows[0]->downState() == DownVideo::Running && rows[1]->downState() == DownVideo::Running;
    }));
    // Waits until two requests have reached the service, so a zero count for the third path means
    // it was queued, not merely slow.
    ASSERT_TRUE(harness.waitForServiceRequests("", 2));
    EXPECT_EQ(harness.service().requestCount(paths[2]), 0u);
    EXPECT_EQ(rows[2]->downState(), DownVideo::Waiting);
    // One notice for each of the two started transfers; the waiting third has not been told yet.
    EXPECT_EQ(refreshes, 2);
    EXPECT_FALSE(store().context->hasChanges());

    // The faults are cleared before release, so the third request, sent once a slot frees, is not
    // held as well.
    harness.service().clearFaults();
    harness.service().releaseHeld();
    ASSERT_TRUE(idle());
    EXPECT_LE(harness.service().maxInFlight(), 2);
    auto log = harness.service().requests();
    ASSERT_EQ(log.size(), 3u);
    // The third path is the last of three logged requests: it started only after one of the first
    // two had ended.
    EXPECT_EQ(log[2].path, paths[2]);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(paths[i]);
        const long long id = 301 + i;
        EXPECT_EQ(krmtest::readFile(finished(id)), bytes(paths[i], kSize));
        EXPECT_FALSE(fs::exists(partial(id)));
        EXPECT_EQ(rows[i]->downState(), DownVideo::Finished);
        EXPECT_GT(rows[i]->finishDate(), 0);
        EXPECT_EQ(rows[i]->fileSize(), kSize);
        EXPECT_EQ(rows[i]->downedSize(), kSize);
        EXPECT_EQ(progress(id), nullptr);
        EXPECT_EQ(engine().downFileVolume(id), kSize);
    }
    // Three starts plus three finishes gives 6.
    EXPECT_EQ(refreshes, 6);  // each start and each finish
    EXPECT_FALSE(store().context->hasChanges());
}

TEST_F(DownloadEngineTest, AFailingTransferIsStartedFourTimesThenPausedOrPausedAtOnceWithoutANetwork) {
    const std::string path = "/mv/dl-failing.mp4";
    auto failing = addRow(401, media(path, 200000));
    // Every attempt ends with no body bytes. The 4 requests are the first start and three
    // restarts, after which the row is paused and its retry count goes back to 0.
    harness.service().setFault(path, Fault::drop(0));
    engine().downfileWithVideoInfo(failing);
    ASSERT_TRUE(idle());
    EXPECT_EQ(harness.service().requestCount(path), 4u);
    EXPECT_EQ(failing->downState(), DownVideo::Paused);
    EXPECT_EQ(failing->retryCount(), 0);
    EXPECT_NE(progress(401), nullptr);  // kept for a later start
    EXPECT_FALSE(fs::exists(finished(401)));
    // 4 start notices + 1 pause notice = 5.
    EXPECT_EQ(refreshes, 5);  // four starts, then the pause
    EXPECT_FALSE(store().context->hasChanges());

    // Without a network: paused at once, nothing sent, the count left alone.
    const std::string other = "/mv/dl-offline.mp4";
    auto offline = addRow(402, media(other, 200000));
    // A non-zero count shows that a start without a network leaves the count untouched rather than
    // resetting or raising it.
    offline->setRetryCount(2);
    refreshes = 0;
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    engine().downfileWithVideoInfo(offline);
    ASSERT_TRUE(idle());
    EXPECT_EQ(offline->downState(), DownVideo::Paused);
    EXPECT_EQ(offline->retryCount(), 2);
    EXPECT_EQ(harness.service().requestCount(other), 0u);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(DownloadEngineTest, LosingTheNetworkPausesARunningDownloadWhichLaterResumesFromItsPartialFile) {
    constexpr std::int64_t kSize = 200000, kSent = 50000;
    const std::string path = "/mv/dl-cut.mp4";
    auto row = addRow(403, media(path, kSize));
    // The first reply sends 50000 bytes and then holds; once() leaves any later request for this
    // path unaffected.
    harness.service().setFault(path, Fault::stall(kSent).once());
    engine().downfileWithVideoInfo(row);
    ASSERT_TRUE(harness.runUntil([&] { return row->downedSize() == kSent; }));

    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    ASSERT_TRUE(idle());
    EXPECT_EQ(row->downState(), DownVideo::Paused);
    EXPECT_EQ(harness.service().requestCount(path), 1u);  // no restart without a network
    // The held reply is let go, and the 0.3-second run (its predicate is always false) gives it
    // time to arrive. The partial file staying at 50000 bytes shows that the paused transfer
    // writes nothing more.
    harness.service().releaseHeld();
    harness.runUntil([] { return false; }, 0.3);
    EXPECT_EQ(engine().downedFileSize(403), kSent);

    // The downloads screen resumes it once the network is back.
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    row->setDownState(DownVideo::Waiting);
    // Waiting plus isAfresh is how a start is marked as a resume of an existing partial file.
    row->setIsAfresh(true);
    engine().downfileWithVideoInfo(row);
    ASSERT_TRUE(idle());
    // The first request has no Range header; the resume asks from byte 50000, the size of the
    // partial file.
    EXPECT_EQ(ranges(path), (std::vector<std::string>{"", "bytes=50000-"}));
    EXPECT_EQ(krmtest::readFile(finished(403)), bytes(path, kSize));
    EXPECT_EQ(row->downState(), DownVideo::Finished);
    EXPECT_EQ(row->downedSize(), kSize);
}

TEST_F(DownloadEngineTest, AVolumeThatFillsUpPausesTheDownloadWhichLaterResumesFromItsPartialFile) {
    constexpr std::int64_t kSize = 300000, kSent = 100000;
    const std::string path = "/mv/dl-full.mp4";
    auto row = addRow(406, media(path, kSize));
    harness.service().setFault(path, Fault::stall(kSent).once());
    engine().downfileWithVideoInfo(row);
    ASSERT_TRUE(harness.runUntil([&] { return row->downedSize() == kSent; }));
    // Notices counted before the volume fills, so exactly one more can be checked afterwards.
    const int told = refreshes;
    {
        // The rest of the file finds no room, and neither does the store.
        FullVolume full;
        harness.service().releaseHeld();
        // The loop's result is not asserted here; the outcome is checked after the block, once the
        // old limit is back.
        harness.runUntil([&] {
            return row->downState() == DownVideo::Paused && engine().downQueue().operationCount() == 0;
        });
    }
    EXPECT_EQ(row->downState(), DownVideo::Paused);
    EXPECT_EQ(row->retryCount(), 0);
    EXPECT_EQ(engine().downQueue().operationCount(), 0u);
    // A restart would add another start notice, so told + 1 shows that the download paused without
    // restarting.
    EXPECT_EQ(refreshes, told + 1) << "the pause is told";
    EXPECT_FALSE(fs::exists(finished(406)));
    // The partial file holds exactly the first 100000 bytes; nothing from the failed writes is
    // left in it.
    EXPECT_TRUE(krmtest::readFile(partial(406)) == bytes(path, kSent)) << "what came is kept";

    // With room again, the next start resumes it.
    row->setDownState(DownVideo::Waiting);
    row->setIsAfresh(true);
    engine().downfileWithVideoInfo(row);
    ASSERT_TRUE(idle());
    EXPECT_EQ(ranges(path), (std::vector<std::string>{"", "bytes=100000-"}));
    EXPECT_TRUE(krmtest::readFile(finished(406)) == bytes(path, kSize));
    EXPECT_EQ(row->downState(), DownVideo::Finished);
    EXPECT_FALSE(store().context->hasChanges());
}

TEST_F(DownloadEngineTest, NothingIsWrittenOrReportedOnceACancelReturnsAndADeletedRowIsLeftAlone) {
    constexpr std::int64_t kSize = 4 * 1024 * 1024;
    const std::string path = "/mv/dl-cancel.mp4";
    auto row = addRow(404, media(path, kSize));
    // Throttled so that the 4 MB transfer is still under way when it is cancelled.
    harness.service().setMediaRate(path, 400000);
    engine().downfileWithVideoInfo(row);
    ASSERT_TRUE(harness.runUntil([&] { return row->downedSize() > 0; }));

    // As the downloads screen deletes a running row: pause, cancel, remove the files.
    row->setDownState(DownVideo::Paused);
    engine().cancelDownload(404);
    fs::remove(partial(404));
    // Snapshots taken after the cancel. The 0.5-second run must then leave the files absent,
    // downedSize and state unchanged, and the notice count unchanged.
    const int told = refreshes;
    const std::int64_t downed = row->downedSize();
    harness.runUntil([] { return false; }, 0.5);
    EXPECT_FALSE(fs::exists(partial(404)));
    EXPECT_FALSE(fs::exists(finished(404)));
    EXPECT_EQ(row->downedSize(), downed);
    EXPECT_EQ(row->downState(), DownVideo::Paused);
    EXPECT_EQ(refreshes, told);
    EXPECT_EQ(engine().downQueue().operationCount(), 0u);

    // A transfer whose row is gone from the store changes nothing when it ends.
    harness.service().clearFault(path);
    const std::string other = "/mv/dl-deleted.mp4";
    auto deleted = addRow(405, media(other, 100000));
    harness.service().setFault(other, Fault::hold());
    engine().downfileWithVideoInfo(deleted);
    // The request must reach the service and the pending work must be drained before the row is
    // deleted, so that the delete happens in the middle of a transfer.
    ASSERT_TRUE(harness.waitForServiceRequests(other, 1));
    harness.drain();
    store().deleteEntityByObjectAndField(deleted, "downVideo");
    const int before = refreshes;
    harness.service().releaseHeld();
    ASSERT_TRUE(idle());
    EXPECT_EQ(refreshes, before);
    // Once the held reply ends, no notice is sent and nothing recreates the deleted row.
    EXPECT_EQ(ShareDownFileObj::downVideoForId(405), nullptr);
    EXPECT_FALSE(store().context->hasChanges());
}

// What the server answers, and what becomes of the download.
TEST_F(DownloadEngineTest, OnlyTheWholeFileIsEverFinishedAndNothingOnDiskIsSpliced) {
    constexpr std::int64_t kSize = 200000;
    struct Case {
        const char* name;
        std::int64_t onDisk;        // bytes of the served file already in the partial file (-1: none)
        std::string extraOnDisk;    // bytes after them
        std::int64_t knownSize;     // the row's fileSize before the start
        std::function<void(service::Service&, const std::string& path)> serve;
        bool fileSource;            // the MV's address is a file: URL
        std::vector<std::string> ranges;  // of the requests that reached the media host
        bool finishes;
    };
    auto normal = [](service::Service&, const std::string&) {};
    // This is the range asked for when the partial file already holds all 200000 bytes; the host
    // answers 416.
    const std::string whole = "bytes=" + std::to_string(kSize) + "-";
    // Worked cases. A drop at 60000 leads to a resume from 60000. A 200 answer to a range leads to
    // a single rewrite from the start. A known size of 201000 against a served total of 200000
    // discards the partial file and sends a fresh request. A partial file of 200004 bytes asks
    // from 200004 and then starts over. Failing replies are tried 4 times. A file: source sends
    // nothing.
    const Case cases[] = {
        {"a dropped connection resumes from the partial file", -1, "", 0,
         [](service::Service& s, const std::string& p) { s.setFault(p, Fault::drop(60000).once()); }, false,
         {"", "bytes=60000-"}, true},
        {"a server ignoring the range sends the file anew", 50000, "", kSize,
         [](service::Service& s, const std::string& p) { s.setFault(p, Fault::ignoreRange()); }, false,
         {"bytes=50000-"}, true},
        {"a range of another total is another file", 50000, "", kSize + 1000, normal, false, {"bytes=50000-", ""}, true},
        {"a complete partial file answered 416 finishes", kSize, "", kSize, normal, false, {whole}, true},
        {"a partial file longer than the file starts over once", kSize, "junk", 0, normal, false,
         {"bytes=" + std::to_string(kSize + 4) + "-", ""}, true},
        {"an error page", -1, "", 0, [](service::Service& s, const std::string& p) { s.setFault(p, Fault::html(404)); },
         false, {"", "", "", ""}, false},
        {"a short body every time", -1, "", 0,
         [](service::Service& s, const std::string& p) { s.setFault(p, Fault::drop(0)); }, false, {"", "", "", ""},
         false},
        {"a redirect to a file: address", -1, "", 0,
         [](service::Service& s, const std::string& p) { s.setFault(p, Fault::redirect("file:///etc/passwd")); },
         false, {"", "", "", ""}, false},
        {"a file: address", -1, "", 0, normal, true, {}, false},
    };
    long long id = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ids start at 501, so each case gets its own path, partial file and finished file.
        ++id;
        const std::string path = "/mv/dl-" + std::to_string(id) + ".mp4";
        std::string source = media(path, kSize);
        if (c.fileSource) {
            // The row's source is a file: URL of a real file in Documents; the case expects no
            // request and no finished file.
            source = "file://" + harness.homePath("Documents/secret.mp4");
            krmtest::writeFile(harness.homePath("Documents/secret.mp4"), "not for the downloads folder");
        }
        auto row = addRow(id, source);
        if (c.onDisk >= 0) {
            krmtest::writeFile(partial(id).string(), bytes(path, c.onDisk) + c.extraOnDisk);
            // downedSize comes from the real file, so the junk case records 200004 rather than
            // 200000.
            row->setDownedSize(static_cast<std::int64_t>(fs::file_size(partial(id))));
        }
        row->setFileSize(c.knownSize);
        // isAfresh is set only when a partial file exists, matching how a resume is started.
        row->setIsAfresh(c.onDisk >= 0);
        c.serve(harness.service(), path);
        engine().downfileWithVideoInfo(row);
        ASSERT_TRUE(idle());
        EXPECT_EQ(ranges(path), c.ranges);
        if (c.finishes) {
            // The finished file must equal the served bytes exactly, so no stale partial bytes can
            // be spliced into it.
            EXPECT_EQ(krmtest::readFile(finished(id)), bytes(path, kSize));
            EXPECT_EQ(row->downState(), DownVideo::Finished);
            EXPECT_EQ(row->fileSize(), kSize);
            EXPECT_EQ(row->downedSize(), kSize);
        } else {
            EXPECT_FALSE(fs::exists(finished(id)));
            EXPECT_EQ(row->downState(), DownVideo::Paused);
            // After giving up, the retry count is back to 0 for a later start.
            EXPECT_EQ(row->retryCount(), 0);
        }
        harness.service().clearFault(path);
    }
}

TEST_F(DownloadEngineTest, TheFileSizeComesFromTheWholeFilesLengthAndAnUnknownOneLeavesTheFractionAlone) {
    constexpr std::int64_t kSize = 200000;
    struct Case {
        const char* name;
        std::int64_t onDisk;
        std::function<void(service::Service&, const std::string& path)> serve;
        std::int64_t fileSize;  // after the download
        std::int64_t downed;
        float fraction;         // of the bar that stood at a quarter
    } cases[] = {
        {"a 206 gives the whole file's size, not the rest's", 50000, [](service::Service&, const std::string&) {},
         kSize, kSize, 1.0f},
        {"a 200 with Content-Length 0", -1,
         [](service::Service& s, const std::string& p) { s.setFault(p, Fault::withBody("", "video/mp4")); }, 0, 0,
         0.25f},
        {"a 200 without a length", -1,
         [](service::Service& s, const std::string& p) { s.setFault(p, Fault::stream(90000, 30000)); }, 0, 90000,
         0.25f},
    };
    long long id = 600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        const std::string path = "/mv/dl-" + std::to_string(id) + ".mp4";
        auto row = addRow(id, media(path, kSize));
        if (c.onDisk >= 0) {
            krmtest::writeFile(partial(id).string(), bytes(path, c.onDisk));
            row->setDownedSize(c.onDisk);
            row->setIsAfresh(true);
        }
        c.serve(harness.service(), path);
        engine().downfileWithVideoInfo(row);
        auto bar = progress(id);
        ASSERT_TRUE(bar);
        // Set after the start but before idle() runs the transfer. A fraction still at 0.25
        // afterwards shows that the engine wrote no fraction when the length was unknown or zero.
        bar->downPrgress = 0.25f;  // where the bar stood
        ASSERT_TRUE(idle());
        EXPECT_EQ(row->fileSize(), c.fileSize);
        EXPECT_EQ(row->downedSize(), c.downed);
        EXPECT_FLOAT_EQ(bar->downPrgress, c.fraction);
        harness.service().clearFault(path);
    }
}
