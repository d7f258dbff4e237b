#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "base/Analytics.h"
#include "base/Bundle.h"
#include "base/Device.h"
#include "base/Files.h"
#include "base/NotificationCenter.h"
#include "base/Random.h"
#include "base/Reachability.h"
#include "base/Regex.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "krm_paths.h"
#include "support/EndedProcess.h"

using base::Value;

namespace {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = base::Sandbox::useTemporaryHome();
        base::RunLoop::main().reset();
        base::RunLoop::main().useManualClock();
    }
    void TearDown() override {
        base::RunLoop::main().reset();
        base::NotificationCenter::defaultCenter().reset();
        base::Reachability::reset();
        base::Device::reset();
        base::Analytics::reset();
        base::Bundle::setResourcesDir(KRM_RESOURCES_DIR);
        std::filesystem::remove_all(home_);
    }
    std::string home_;
};

}  // namespace

TEST_F(PlatformTest, BundleReadsXmlPlistsAndStaysInsideItsFolder) {
    std::string dir = home_ + "/bundle";
    std::filesystem::create_directories(dir + "/img");
    std::ofstream(dir + "/Config.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>ChannelId</key><dict><key>KoramiChannelId</key><integer>1201</integer><key>AnalyticsChannelId</key><string>渠道</string></dict>
  <key>Flag</key><true/><key>Ratio</key><real>0.5</real>
  <key>List</key><array><string>a</string><date>2013-01-01T00:00:00Z</date></array>
</dict></plist>)";
    std::ofstream(dir + "/img/x.txt") << "hello";
    std::ofstream(home_ + "/secret.txt") << "outside";
    base::Bundle::setResourcesDir(dir);

    Value config = base::Bundle::config();
    EXPECT_EQ(config["ChannelId"].intValue("KoramiChannelId"), 1201);
    EXPECT_EQ(config["ChannelId"].stringValue("AnalyticsChannelId"), "渠道");
    EXPECT_TRUE(config.boolValue("Flag"));
    EXPECT_DOUBLE_EQ(config.doubleValue("Ratio"), 0.5);
    EXPECT_DOUBLE_EQ(config["List"][1].dateValue(), 1356998400.0);
    config.set("Flag", false);  // callers get their own copy
    EXPECT_TRUE(base::Bundle::config().boolValue("Flag"));

    EXPECT_EQ(base::Bundle::read("img/x.txt"), "hello");
    EXPECT_EQ(base::Bundle::read("../secret.txt"), std::nullopt);
    EXPECT_EQ(base::Bundle::pathForResource("img/../../secret.txt"), "");
    EXPECT_EQ(base::Bundle::pathForResource(home_ + "/secret.txt"), "");
    EXPECT_TRUE(base::Bundle::plist("missing.plist").isNull());

    base::Bundle::setResourcesDir(home_ + "/nothing");
    EXPECT_TRUE(base::Bundle::config().isDict());
    EXPECT_TRUE(base::Bundle::config().empty());
}

TEST_F(PlatformTest, RegexFindsFirstMatchWithOptions) {
    base::Regex email(R"(^[_A-Za-z0-9-]+(\.[_A-Za-z0-9-]+)*@([A-Za-z0-9-])+(\.[A-Za-z0-9-]+)*((\.[A-Za-z0-9]{2,})|(\.[A-Za-z0-9]{2,}\.[A-Za-z0-9]{2,}))$)",
                      true);
    ASSERT_TRUE(email.isValid());
    EXPECT_TRUE(email.matches("Some.One@Example.COM"));
    EXPECT_FALSE(email.matches("someone@"));

    base::Regex chinese("[一-龥]");
    EXPECT_TRUE(chinese.matches("abc中d"));
    EXPECT_FALSE(chinese.matches("abcd"));

    base::Regex image("(img\\d\\.example\\.cn/[a-z/]+\\.JPG)", true);
    auto m = image.firstMatch("见 http://IMG1.example.cn/a/b.jpg and img2.example.cn/c.jpg");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->text, "IMG1.example.cn/a/b.jpg");
    EXPECT_EQ(m->start, std::string("见 http://").size());  // byte offsets in UTF-8
    EXPECT_EQ(m->length, m->text.size());
    ASSERT_EQ(m->groups.size(), 1u);
    EXPECT_EQ(m->groups[0], m->text);
    EXPECT_FALSE(base::Regex("x").matches("X"));

    base::Regex broken("(unclosed");
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(broken.error().empty());
    EXPECT_FALSE(broken.matches("(unclosed"));
}

TEST_F(PlatformTest, RunawayPatternAnswersNoMatchWithinItsLimit) {
    base::Regex::Options options;
    options.timeLimitSeconds = 0.2;
    base::Regex runaway("^(a+)+$", options);
    std::string input(40, 'a');
    input += '!';
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(runaway.matches(input));
    EXPECT_TRUE(runaway.timedOut());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 5.0);

    options.maxInputBytes = 10;
    base::Regex capped("a", options);
    EXPECT_FALSE(capped.matches(std::string(11, 'a')));
    EXPECT_TRUE(capped.timedOut());
    EXPECT_TRUE(capped.matches(std::string(10, 'a')));
    EXPECT_FALSE(capped.timedOut());
}

TEST_F(PlatformTest, DeviceIdentifierIsStableInItsSandboxAndFieldsAreSettable) {
    auto& device = base::Device::current();
    std::string id = device.identifier();
    EXPECT_EQ(id.size(), 32u);
    base::Device::reset();  // a restart
    EXPECT_EQ(base::Device::current().identifier(), id);

    std::string otherHome = base::Sandbox::useTemporaryHome();
    EXPECT_NE(base::Device::current().identifier(), id);  // another installation
    base::Device::current().setIdentifier("fixed-id");
    base::Device::reset();
    EXPECT_EQ(base::Device::current().identifier(), "fixed-id");
    std::filesystem::remove_all(otherHome);

    auto& d = base::Device::current();
    d.screenWidth = 320;
    d.screenHeight = 568;
    d.screenScale = 2;
    EXPECT_EQ(d.screenPixelWidth(), 640);
    EXPECT_EQ(d.screenPixelHeight(), 1136);
    d.screenHasMode = false;
    EXPECT_EQ(d.screenPixelWidth(), 0);
    d.freeDiskBytes = 123;
    EXPECT_EQ(d.freeDiskSpaceInBytes(), 123);
    d.freeDiskBytes = -1;
    EXPECT_GT(d.freeDiskSpaceInBytes(), 0);
}

TEST_F(PlatformTest, TheDeviceClockShowsItsZonesHourAndCanBeSetWithoutMovingTheLoop) {
    auto& d = base::Device::current();
    auto& loop = base::RunLoop::main();
    loop.useManualClock(1'700'000'000.0);  // 2023-11-14 22:13:20 UTC
    struct Case {
        const char* zone;
        int hour;
    };
    const Case zones[] = {
        {"Asia/Shanghai", 6}, {"UTC", 22}, {"America/New_York", 17}, {"Asia/Kolkata", 3}, {"No/Such_Zone", 22},
    };
    for (const Case& c : zones) {
        d.timeZone = c.zone;
        EXPECT_EQ(d.localHour(), c.hour) << c.zone;
    }
    // Summer time counts: New York is UTC-4 in July.
    d.timeZone = "America/New_York";
    EXPECT_EQ(d.utcOffsetAt(1'689'000'000.0), -4 * 3600);
    EXPECT_EQ(d.utcOffsetAt(1'700'000'000.0), -5 * 3600);

    d.timeZone = "Asia/Shanghai";
    bool ran = false;
    loop.after(60, [&] { ran = true; });
    ASSERT_TRUE(d.setLocalTime(12, 30));
    EXPECT_EQ(loop.now(), 1'700'000'000.0) << "the loop's own clock stays";
    const double local = loop.wallNow() + d.utcOffsetAt(loop.wallNow());
    EXPECT_EQ(static_cast<long long>(local) % 86400, 12 * 3600 + 30 * 60);
    loop.advance(59);
    EXPECT_FALSE(ran) << "nothing scheduled moves";
    loop.advance(1);
    EXPECT_TRUE(ran);
    loop.advance(1800);
    EXPECT_EQ(d.localHour(), 13) << "the set clock runs on";
    EXPECT_FALSE(d.setLocalTime(24));
    EXPECT_FALSE(d.setLocalTime(-1));
    EXPECT_FALSE(d.setLocalTime(8, 60));
    EXPECT_EQ(d.localHour(), 13);
    loop.useManualClock(1'700'000'000.0);
    EXPECT_EQ(loop.wallNow(), 1'700'000'000.0) << "choosing a clock ends the setting";
}

TEST_F(PlatformTest, ReachabilityPostsChangesOfStartedMonitorsOnTheLoop) {
    using base::NetworkStatus;
    using base::Reachability;
    auto wifi = Reachability::reachabilityForLocalWiFi();
    auto internet = Reachability::reachabilityForInternetConnection();
    auto quiet = Reachability::reachabilityForLocalWiFi();  // never started
    EXPECT_EQ(wifi->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
    wifi->startNotifier();
    internet->startNotifier();

    std::vector<const void*> senders;
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        base::kReachabilityChangedNotification, [&](const base::Notification& n) { senders.push_back(n.object); });

    Reachability::setNetwork(NetworkStatus::ReachableViaWWAN);
    EXPECT_TRUE(senders.empty());  // delivered by the loop, not inside the setter
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(senders, (std::vector<const void*>{wifi.get(), internet.get()}));
    EXPECT_EQ(wifi->currentReachabilityStatus(), NetworkStatus::NotReachable);
    EXPECT_EQ(internet->currentReachabilityStatus(), NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(quiet->currentReachabilityStatus(), NetworkStatus::NotReachable);

    senders.clear();
    Reachability::setNetwork(NetworkStatus::NotReachable);  // only the internet monitor changes
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(senders, (std::vector<const void*>{internet.get()}));

    senders.clear();
    Reachability::setStatuses(NetworkStatus::ReachableViaWiFi, NetworkStatus::NotReachable);  // Wi-Fi, no internet
    internet.reset();  // a monitor gone before delivery posts nothing
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(senders, (std::vector<const void*>{wifi.get()}));

    senders.clear();
    wifi->stopNotifier();
    Reachability::setNetwork(NetworkStatus::NotReachable);
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(senders.empty());
}

TEST_F(PlatformTest, SeededRandomRepeatsItsSequence) {
    base::Random::seed(42);
    std::vector<std::int64_t> first;
    for (int i = 0; i < 5; ++i) first.push_back(base::Random::uniform(1, 1000));
    base::Random::seed(42);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(base::Random::uniform(1, 1000), first[i]);
    for (int i = 0; i < 100; ++i) {
        auto v = base::Random::uniform(-3, 3);
        EXPECT_TRUE(v >= -3 && v <= 3);
        double u = base::Random::unit();
        EXPECT_TRUE(u >= 0 && u < 1);
    }
    EXPECT_EQ(base::Random::uniform(5, 1), 5);
    EXPECT_NE(base::Random::secureBytes(16), base::Random::secureBytes(16));
}

TEST_F(PlatformTest, AnalyticsRecordsInMemoryAndInItsLogFile) {
    auto& a = base::Analytics::shared();
    std::string log = home_ + "/analytics.log";
    a.setLogFile(log);
    a.start("appkey", 0, "channel");
    a.beginLogPageView("MVViewController");
    base::RunLoop::main().advance(2);
    a.event("To_MVDetail", "Q榜");
    a.event("DetailInfo_Click");
    a.endLogPageView("MVViewController");

    EXPECT_TRUE(a.isStarted());
    EXPECT_EQ(a.channelId(), "channel");
    auto events = a.recordsOfKind("event");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "To_MVDetail");
    EXPECT_EQ(events[0].label, "Q榜");
    EXPECT_DOUBLE_EQ(events[0].time - a.records()[1].time, 2.0);
    EXPECT_EQ(a.records().back().kind, "endPage");

    auto text = base::files::read(log);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 5);
    EXPECT_NE(text->find("\tevent\tTo_MVDetail\tQ榜\n"), std::string::npos);

    // A long session keeps only the newest records in memory; the file has them all.
    a.setLogFile({});
    for (int i = 0; i < 5000; ++i) a.event("E", std::to_string(i));
    EXPECT_GE(a.records().size(), base::Analytics::kRecordsKept);
    EXPECT_LE(a.records().size(), 2 * base::Analytics::kRecordsKept);
    EXPECT_EQ(a.records().back().label, "4999");
    EXPECT_EQ(a.records().front().label, std::to_string(5000 - a.records().size()));
}

TEST_F(PlatformTest, ClearingTmpKeepsOnlyWhatARunningProcessUses) {
    namespace fs = std::filesystem;
    const pid_t child = krmtest::endedProcessId();
    ASSERT_GT(child, 0);
    const std::string dead = std::to_string(child), alive = std::to_string(::getpid());

    const std::string tmp = base::Sandbox::tmp();
    const std::string outside = base::Sandbox::documents() + "/kept.txt";
    ASSERT_TRUE(base::files::write(outside, "kept"));
    struct Entry {
        std::string name;
        bool kept;
    };
    const std::vector<Entry> entries = {
        {"movie-" + dead + "-1.buffer", false},
        {"movie-" + alive + "-1.buffer", true},
        {"movie-" + dead + ".buffer", false},  // no id in the form "-ID-"
        {"notes.txt", false},
        {"folder", false},
        {"link", false},
        {"-" + alive + "-", true},
        {"movie--1.buffer", false},
    };
    for (const auto& e : entries) {
        const std::string path = tmp + "/" + e.name;
        if (e.name == "folder") {
            fs::create_directories(path + "/inner");
            ASSERT_TRUE(base::files::write(path + "/inner/deep.bin", "x"));
        } else if (e.name == "link") {
            fs::create_symlink(outside, path);
        } else {
            ASSERT_TRUE(base::files::write(path, std::string(1000, 'b')));
        }
    }
    EXPECT_EQ(base::Sandbox::clearTemporaryFolder(), 6);
    for (const auto& e : entries) EXPECT_EQ(fs::exists(fs::symlink_status(tmp + "/" + e.name)), e.kept) << e.name;
    EXPECT_TRUE(fs::exists(outside)) << "a link goes, not what it points at";
    EXPECT_EQ(base::Sandbox::clearTemporaryFolder(), 0);
}

TEST_F(PlatformTest, LeftoversOfAKilledRunsFileWritesGoAndThoseOfALiveOneStay) {
    namespace fs = std::filesystem;
    const pid_t child = krmtest::endedProcessId();
    ASSERT_GT(child, 0);
    const std::string dead = std::to_string(child), alive = std::to_string(::getpid());

    // The names a replacing write gives its temporary file, and no others.
    const std::pair<std::string, long> names[] = {
        {"krm.plist.tmp-" + dead + "-18446744073709551615", child},
        {"krm.plist.tmp-" + alive + "-0", ::getpid()},
        {"krm.plist", 0},
        {"krm.plist.tmp-" + dead, 0},
        {"krm.plist.tmp-" + dead + "-", 0},
        {"krm.plist.tmp--1", 0},
        {"krm.plist.tmp-" + dead + "-1-2", 0},
        {"krm.plist.tmp-x-1", 0},
        {"movie-" + dead + "-1.buffer", 0},
    };
    for (const auto& [name, pid] : names) EXPECT_EQ(base::files::atomicWriteProcess(name), pid) << name;

    ASSERT_TRUE(base::files::writeAtomically(base::Sandbox::preferences() + "/kept.plist", "x"));
    const std::string library = base::Sandbox::library();
    struct Entry {
        std::string path;
        bool kept;
    };
    const std::vector<Entry> entries = {
        {base::Sandbox::preferences() + "/krm.plist.tmp-" + dead + "-5", false},
        {library + "/Keychain/41.entry.tmp-" + dead + "-6", false},
        {library + "/device-identifier.tmp-" + dead + "-7", false},
        {base::Sandbox::preferences() + "/krm.plist.tmp-" + alive + "-8", true},
        {base::Sandbox::caches() + "/img.tmp-" + dead + "-9", true},  // the caches' own
        {base::Sandbox::preferences() + "/kept.plist", true},
    };
    for (const auto& e : entries) {
        fs::create_directories(fs::path(e.path).parent_path());
        if (!fs::exists(e.path)) {
            ASSERT_TRUE(base::files::write(e.path, "half"));
        }
    }
    EXPECT_EQ(base::Sandbox::removeLeftoverWrites(), 3);
    for (const auto& e : entries) EXPECT_EQ(fs::exists(e.path), e.kept) << e.path;
    EXPECT_EQ(base::Sandbox::removeLeftoverWrites(), 0);
}
