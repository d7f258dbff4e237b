/*
 * Unit tests for the device-name table, the input validators, the image-address filter, the time
 * formatter and the backup-exclusion marker, most of them driven by tables of inputs and expected
 * results. Tests that change shared state, such as the current device, the shared config, the
 * run-loop clock, the trace log or the sandbox home, reset it at the end so the next test starts
 * from defaults.
 */
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "Logging/TraceLog.h"
#include "base/Device.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "core/ExcludeBackUp.h"
#include "core/NSString_TimeReversal.h"
#include "core/ShareConfig.h"
#include "core/UIDeviceHardware.h"
#include "core/ValidateUtil.h"

namespace fs = std::filesystem;

namespace {

// Known identifiers map to model names, and both simulator architectures map to iPhone Simulator.
// Anything unlisted, such as iPhone5,1 or an empty string, comes back unchanged.
TEST(UIDeviceHardwareTest, NamesKnownModelsAndPassesOthersThrough) {
    struct Case {
        const char* raw;
        const char* name;
    };
    for (Case c : {Case{"iPhone1,1", "iPhone 1G"}, Case{"iPhone3,1", "iPhone 4"}, Case{"iPod3,1", "iPod Touch 3G"},
                   Case{"iPad1,1", "iPad"}, Case{"x86_64", "iPhone Simulator"}, Case{"i386", "iPhone Simulator"},
                   Case{"iPhone5,1", "iPhone5,1"}, Case{"", ""}})
        EXPECT_EQ(UIDeviceHardware::platformString(c.raw), c.name) << c.raw;
    // The no-argument forms read the machine string from the current device. So platform() returns
    // iPod4,1 raw and platformString() translates it, and reset restores the device for later
    // tests.
    base::Device::current().machine = "iPod4,1";
    EXPECT_EQ(UIDeviceHardware::platform(), "iPod4,1");
    EXPECT_EQ(UIDeviceHardware::platformString(), "iPod Touch 4G");
    base::Device::reset();
}

TEST(ValidateUtilTest, InputChecks) {
    struct Case {
        std::string text;
        bool email, mobile, operatorNumber, noChineseOrFullWidth;
    };
    for (const Case& c : std::vector<Case>{
             {"18600000000", false, true, true, true},
             {"18800000000", false, true, false, true},
             {"186 0000 0000", false, false, false, true},
             {"1860000000", false, false, false, true},
             {"15400000000", false, false, false, true},
             {"user.name@mail.example.com", true, false, false, true},
             {"USER@EXAMPLE.CN", true, false, false, true},
             {"user@localhost", false, false, false, true},
             {"a@b.c", false, false, false, true},
             {"密码abc", false, false, false, false},
             {"ａｂｃ", false, false, false, false},
             {"abcDEF123", false, false, false, true},
         }) {
        EXPECT_EQ(ValidateUtil::isValidateEmail(c.text), c.email) << c.text;
        EXPECT_EQ(ValidateUtil::isValidateMobileNumber(c.text), c.mobile) << c.text;
        EXPECT_EQ(ValidateUtil::isValidateTVMobileNumber(c.text), c.operatorNumber) << c.text;
        EXPECT_EQ(ValidateUtil::isValidateFullChineseChar(c.text), c.noChineseOrFullWidth) << c.text;
    }
    // These single-character cases pin down the current results of the two narrower checks as they
    // stand.
    EXPECT_FALSE(ValidateUtil::isValidateChineseChar("中"));
    EXPECT_TRUE(ValidateUtil::isValidateChineseChar("ａ"));
    EXPECT_FALSE(ValidateUtil::isValidateFullChar("ａ"));
    EXPECT_TRUE(ValidateUtil::validator("b", "abc"));
}

TEST(ValidateUtilTest, ImageAddressFromThePattern) {
    const std::string pattern = R"(img\.example\.com/[^&]+)";
    struct Case {
        std::optional<std::string> url;
        std::string pattern;
        std::optional<std::string> want;
    };
    for (const Case& c : std::vector<Case>{
             {"http://gw/p?u=img.example.com/a.jpg&x=1", pattern, "http://img.example.com/a.jpg"},
             {"https://img.example.com/b.jpg", R"(https?://img\.example\.com/\S+)", "https://img.example.com/b.jpg"},
             {"HTTP://IMG.EXAMPLE.COM/c.jpg", R"(http://img\.example\.com/\S+)", "HTTP://IMG.EXAMPLE.COM/c.jpg"},
             {"http://other/d.jpg", pattern, "http://other/d.jpg"},
             {"http://other/e.jpg", "x*", "http://other/e.jpg"},   // empty match
             {"http://other/f.jpg", "([", "http://other/f.jpg"},  // does not compile
             {"http://other/g.jpg", "", "http://other/g.jpg"},
             {std::nullopt, pattern, std::nullopt},
         })
        EXPECT_EQ(ValidateUtil::validateImageUrl(c.url, c.pattern), c.want) << c.url.value_or("nil");
    // The pattern the server gave at start-up, from the settings board.
    ShareConfig::resetForTests();
    // The one-argument form takes its pattern from ShareConfig. After a reset it returns the
    // address unchanged; once filterImageUrlStr holds the pattern, it extracts as the two-argument
    // form does.
    EXPECT_EQ(ValidateUtil::validateImageUrl(std::string("http://gw/p?u=img.example.com/a.jpg")),
              "http://gw/p?u=img.example.com/a.jpg");
    ShareConfig::getInstance().filterImageUrlStr = pattern;
    EXPECT_EQ(ValidateUtil::validateImageUrl(std::string("http://gw/p?u=img.example.com/a.jpg")),
              "http://img.example.com/a.jpg");
    ShareConfig::resetForTests();
}

TEST(TimeReversalTest, PatternsAndFields) {
    // The format switches to hours at exactly one hour: 3599 gives MM:SS, and 3600 gives HH:MM:SS.
    EXPECT_EQ(NSString_TimeReversal::timeFormat(3599), "MM:SS");
    EXPECT_EQ(NSString_TimeReversal::timeFormat(3600), "HH:MM:SS");
    struct Case {
        double seconds;
        std::string pattern, want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // 3725 seconds is 1 h 2 min 5 s, so HH:MM:SS gives 01:02:05, while MM:SS drops the hour
    // instead of folding it into the minutes. Fractions are truncated (125.9 gives 02:05), and
    // hours do not wrap at 24 (360000 gives 100). NaN, infinity and negative input give zeros.
    for (const Case& c : std::vector<Case>{{3725, "HH:MM:SS", "01:02:05"},
                                           {125, "MM:SS", "02:05"},
                                           {3725, "MM:SS", "02:05"},
                                           {125.9, "mm:ss", "02:05"},
                                           {360000, "HH:MM:SS", "100:00:00"},
                                           {5, "", ""},
                                           {nan, "MM:SS", "00:00"},
                                           {inf, "MM:SS", "00:00"},
                                           {-30, "HH:MM:SS", "00:00:00"}})
        EXPECT_EQ(NSString_TimeReversal::timeFormatted(c.seconds, c.pattern), c.want) << c.seconds;
    EXPECT_EQ(NSString_TimeReversal::timeFormat(nan), "MM:SS");
    // 90061 = 25*3600 + 60 + 1, and the components keep 25 hours rather than carrying them into
    // days.
    auto d = NSString_TimeReversal::dateComponents(90061);
    EXPECT_EQ(d.hour, 25);
    EXPECT_EQ(d.minute, 1);
    EXPECT_EQ(d.second, 1);
}

TEST(ExcludeBackUpTest, MarksTheItemByTheSystemVersion) {
    base::Sandbox::useTemporaryHome();
    base::RunLoop::main().useManualClock();
    std::string dir = base::Sandbox::documents() + "/DownLoad";
    fs::create_directories(dir);
    unsigned char probe = 1;
    // The test skips when the file system rejects user extended attributes, since every check
    // below reads them.
    if (::setxattr(dir.c_str(), "user.probe", &probe, 1, 0) != 0) GTEST_SKIP() << "no user attributes here";
    // Version 5.0.1 expects the mobile-backup attribute holding the byte 1, while 5.1 and 6.1
    // expect the resource attribute holding the character 1. In each case the other attribute must
    // be absent.
    for (const char* version : {"5.0.1", "5.1", "6.1"}) {
        std::string item = dir + "/" + version;
        fs::create_directories(item);
        base::Device::current().systemVersion = version;
        EXPECT_TRUE(ExcludeBackUp::excludeBackUpAtURL(item)) << version;
        char buf[8] = {};
        bool later = std::string(version) != "5.0.1";
        ssize_t n = ::getxattr(item.c_str(), later ? ExcludeBackUp::kResourceAttribute : ExcludeBackUp::kMobileBackupAttribute,
                               buf, sizeof buf);
        ASSERT_EQ(n, 1) << version;
        EXPECT_EQ(buf[0], later ? '1' : '\1') << version;
        EXPECT_LT(::getxattr(item.c_str(), later ? ExcludeBackUp::kMobileBackupAttribute : ExcludeBackUp::kResourceAttribute,
                             buf, sizeof buf),
                  0)
            << version;
    }
    TraceLog::log().setEnabled(true);
    // A missing item must fail and leave exactly one trace entry that names it.
    EXPECT_FALSE(ExcludeBackUp::addSkipBackupAttributeToItemAtURLLater(dir + "/missing"));
    TraceLog::log().flush();
    ASSERT_EQ(TraceLog::log().logEntries().size(), 1u);
    EXPECT_NE(TraceLog::log().logEntries()[0].find("Error excluding missing from backup"), std::string::npos);
    TraceLog::resetForTesting();
    base::Device::reset();
    base::RunLoop::main().reset();
    fs::remove_all(base::Sandbox::home());
}

}  // namespace
