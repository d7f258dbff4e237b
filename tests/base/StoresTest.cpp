/*
 * Exercises the on-disk stores of the base library inside a throwaway home folder: the sandbox
 * folders, the user defaults with their save, reload and registration rules, binary and XML
 * property lists, keyed archives fed good and damaged bytes, and the credential store's file
 * permissions. SetUp gives each test a fresh temporary home, and the defaults singleton is reset
 * on both ends, so no cached state carries from one test to the next. Tests call the stores in the
 * order real use would, for example set, synchronize, then reload or reset, and check both the
 * answers in memory and the files left on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/CredentialStore.h"
#include "base/Files.h"
#include "base/KeyedArchive.h"
#include "base/Plist.h"
#include "base/Random.h"
#include "base/Sandbox.h"
#include "base/UserDefaults.h"

using base::KeyedArchive;
using base::UserDefaults;
using base::Value;

namespace {

class StoresTest : public ::testing::Test {
protected:
    // The reset comes after the home switch, so any defaults object left by an earlier test is
    // dropped and the next standard() starts from the new home.
    void SetUp() override {
        home_ = base::Sandbox::useTemporaryHome();
        UserDefaults::reset();
    }
    // The defaults are reset before the home tree is deleted, so no cached object outlives the
    // folder its file lives in.
    void TearDown() override {
        UserDefaults::reset();
        std::filesystem::remove_all(home_);
    }
    // Keeps only the permission bits, so 0600 means readable and writable by the owner alone. The
    // stat result is not checked, so a missing path reads as 0 from the zeroed struct.
    static unsigned modeOf(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 0777;
    }
    std::string home_;
};

// Holds one value of each kind the stores must keep: a bool, a negative int, 9007199254740993
// (2^53 + 1, which has no exact double, so a trip through double would change it), a fraction,
// non-ASCII text with quotes, bytes with NUL and 0xff, a date with half a second, and a nested
// dictionary whose only entry is null.
Value sampleValue() {
    return Value::dict({{"flag", true},
                        {"count", -42},
                        {"big", 9007199254740993LL},
                        {"ratio", 0.25},
                        {"title", "澜单 \"x\""},
                        {"bytes", Value::data(std::string("\0\x01\xff", 3))},
                        {"when", Value::date(1700000000.5)},
                        {"list", Value::array({1, "two", Value::dict({{"k", Value()}})})}});
}

}  // namespace

TEST_F(StoresTest, SandboxFoldersLiveUnderTheHome) {
    // Sandbox::home() must answer the canonical form of the path useTemporaryHome returned.
    EXPECT_EQ(base::Sandbox::home(), std::filesystem::canonical(home_).string());
    for (const std::string& dir : {base::Sandbox::documents(), base::Sandbox::caches(), base::Sandbox::preferences(),
                                   base::Sandbox::tmp()}) {
        // rfind from position 0 is a prefix test: it answers 0 only when dir starts with the home
        // plus a slash.
        EXPECT_EQ(dir.rfind(base::Sandbox::home() + "/", 0), 0u) << dir;
        EXPECT_TRUE(std::filesystem::is_directory(dir)) << dir;
    }
    // The path sits two levels below Documents, and createDirectory must leave it as a real
    // directory.
    std::string nested = base::Sandbox::path("Documents/DownLoad/temp");
    EXPECT_TRUE(base::Sandbox::createDirectory(nested));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
}

TEST_F(StoresTest, DefaultsOfEveryTypeSurviveARestart) {
    auto& d = UserDefaults::standard();
    // Every kind goes through its typed setter, then synchronize, reload and later a full reset,
    // so the values must survive the file format and not just the memory of one object.
    d.setObject("all", sampleValue());
    d.setBool("everLaunched", true);
    d.setInteger("n", 7);
    d.setString("oldNetworkType", "WAP");
    EXPECT_TRUE(d.synchronize());
    d.reload();
    auto& again = UserDefaults::standard();
    EXPECT_TRUE(again.boolForKey("everLaunched"));
    EXPECT_EQ(again.integerForKey("n"), 7);
    EXPECT_EQ(again.stringForKey("oldNetworkType"), "WAP");
    Value all = again.dictionaryForKey("all");
    EXPECT_TRUE(all.isEqual(sampleValue())) << all.toJSON();
    // isEqual already tells data from text, and these checks also pin the kinds themselves, so
    // bytes and dates may not come back as strings or numbers.
    EXPECT_TRUE(all["bytes"].isData());
    EXPECT_TRUE(all["when"].isDate());
    EXPECT_EQ(all["big"].longLongValue(), 9007199254740993LL);
    // has, not isNull, is the test here: a null inside a container must come back as a present
    // key, not be dropped.
    EXPECT_TRUE(all["list"][2].has("k"));

    // A fresh object on the same home reads the same file.
    UserDefaults::reset();
    EXPECT_TRUE(UserDefaults::standard().boolForKey("everLaunched"));
    // No temp files are left beside the defaults.
    for (const auto& entry : std::filesystem::directory_iterator(base::Sandbox::preferences()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(StoresTest, RegisteredDefaultsAnswerButAreNeverWritten) {
    auto& d = UserDefaults::standard();
    // Registered values answer reads but are kept apart from set ones: removing a set key falls
    // back to the registered value, synchronize leaves them out of the file, and reload drops them
    // until they are registered again.
    d.registerDefaults(Value::dict({{"ChannelId", Value::dict({{"AnalyticsChannelId", "ch"}})}, {"on", true}}));
    EXPECT_EQ(d.dictionaryForKey("ChannelId").stringValue("AnalyticsChannelId"), "ch");
    EXPECT_TRUE(d.exists("on"));
    d.setBool("on", false);  // a set value wins over the registered one
    EXPECT_FALSE(d.boolForKey("on"));
    d.removeObjectForKey("on");
    EXPECT_TRUE(d.boolForKey("on"));
    d.setString("kept", "yes");
    ASSERT_TRUE(d.synchronize());

    // The dereference relies on the file existing; the ASSERT on synchronize above stops the test
    // before this line otherwise.
    std::string file = *base::files::read(d.filePath());
    EXPECT_EQ(file.find("ChannelId"), std::string::npos);
    d.reload();
    EXPECT_FALSE(d.exists("ChannelId"));
    EXPECT_FALSE(d.exists("on"));
    EXPECT_EQ(d.stringForKey("kept"), "yes");
}

TEST_F(StoresTest, DefaultsHandOutCopiesAndNullRemoves) {
    auto& d = UserDefaults::standard();
    Value info = Value::dict({{"run_times", 1}});
    d.setObject("APP_INFO", info);
    info.set("run_times", 99);  // the caller's object is not the stored one
    Value read = d.dictionaryForKey("APP_INFO");
    // A change to the value that was read must not reach the store either, so isGrade is absent in
    // the check below.
    read.set("isGrade", true);
    EXPECT_TRUE(d.objectForKey("APP_INFO").isEqual(Value::dict({{"run_times", 1}})));
    EXPECT_TRUE(d.arrayForKey("APP_INFO").isNull());  // wrong type answers null
    // Setting a null value removes the key instead of storing a null.
    d.setObject("APP_INFO", Value());
    EXPECT_FALSE(d.exists("APP_INFO"));
}

// A reload with no argument saves pending changes first, as a clean restart would; reload with
// discardUnsaved=true rereads the file and loses them, as a crash would.
TEST_F(StoresTest, UnsavedChangesAreWrittenAtACleanRestartAndLostAtACrash) {
    auto& d = UserDefaults::standard();
    d.setBool("a", true);
    d.reload();
    EXPECT_TRUE(d.boolForKey("a"));
    d.setBool("b", true);
    d.reload(/*discardUnsaved=*/true);
    EXPECT_FALSE(d.exists("b"));
    EXPECT_TRUE(d.boolForKey("a"));
}

TEST_F(StoresTest, CorruptDefaultsFileYieldsEmptyDefaultsAndIsReplaced) {
    std::string path = UserDefaults::standard().filePath();
    // The four inputs are a cut binary plist, unfinished XML, an empty file and JSON text that is
    // no plist. Each must read as empty defaults and then be overwritten by a good save.
    for (const std::string& junk : {std::string("bplist00\x01\x02garbage", 18), std::string("<plist><dict><key>"),
                                    std::string(), std::string("[1,2,3]")}) {
        {
            // The temporary stream is closed at the end of its block, so the bytes are on disk
            // before the reset defaults read the file.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << junk;
        }
        UserDefaults::reset();
        auto& d = UserDefaults::standard();
        EXPECT_FALSE(d.exists("anything"));
        d.setInteger("recovered", 1);
        EXPECT_TRUE(d.synchronize());
        d.reload();
        EXPECT_EQ(d.integerForKey("recovered"), 1);
    }
}

TEST_F(StoresTest, ANewHomeHasItsOwnDefaults) {
    UserDefaults::standard().setBool("x", true);
    UserDefaults::standard().synchronize();
    // Only the home changes here, with no reset, yet standard() must answer from the new home's
    // file. This second home is removed here because TearDown removes only the first.
    std::string other = base::Sandbox::useTemporaryHome();
    EXPECT_FALSE(UserDefaults::standard().exists("x"));
    std::filesystem::remove_all(other);
}

TEST_F(StoresTest, KeyedArchiveRoundTripsPlainValues) {
    for (const Value& v : {sampleValue(), Value::array({Value(), 1}), Value("PUSH_DATA_MVLIST"), Value(3.5),
                           Value::dict()}) {
        Value back = KeyedArchive::unarchive(KeyedArchive::archive(v));
        // Both equality and kind are checked, so an int that comes back as a double, or an empty
        // dictionary that comes back as null, fails.
        EXPECT_TRUE(back.isEqual(v)) << v.toJSON() << " -> " << back.toJSON();
        EXPECT_EQ(back.type(), v.type());
    }
    // Null survives archiving as null, the same answer that damaged input gives.
    EXPECT_TRUE(KeyedArchive::unarchive(KeyedArchive::archive(Value())).isNull());

    // XML plists (the bundle's form) read back the same.
    Value plain = Value::dict({{"n", -3}, {"s", "中文 <&>"}, {"d", Value::data("\x01\x02")}, {"t", Value::date(1356998400)},
                               {"a", Value::array({1.5, true})}});
    EXPECT_TRUE(base::plist::parse(base::plist::toXML(plain)).isEqual(plain)) << base::plist::toXML(plain);
    // A null inside a container too, though XML writes it as a reference.
    Value holes = Value::dict({{"a", Value::array({Value(), 2})}, {"n", Value()}});
    EXPECT_TRUE(base::plist::parse(base::plist::toXML(holes)).isEqual(holes)) << base::plist::toXML(holes);
}

TEST_F(StoresTest, TextThatIsNoUtf8ReadsWithReplacementCharactersAndWritesBackTheSame) {
    // One ASCII string object "are" + 0x85: damage that a writer never makes.
    const std::string bytes = std::string("bplist00") + std::string("\x54" "are\x85", 5) + "\x08" +
                              std::string(6, '\0') + "\x01\x01" + std::string("\0\0\0\0\0\0\0\x01", 8) +
                              std::string(8, '\0') + std::string("\0\0\0\0\0\0\0\x0D", 8);
    // The bad byte must read as a replacement character, and writing the text to binary and
    // reading it again must give the same value, so the replacement happens once, at read time.
    const Value read = base::plist::parse(bytes);
    EXPECT_EQ(read.stringValue(), "are\xEF\xBF\xBD");  // the replacement character
    EXPECT_TRUE(base::plist::parse(base::plist::toBinary(read)).isEqual(read));
    // So does XML text whose bytes are no UTF-8, in values and keys.
    const Value xml = base::plist::parse("<plist><dict><key>k\xff</key><string>a\xc3\xa9\xff\xc3</string></dict></plist>");
    // The key's lone bad byte becomes one replacement character; in the value, the valid two-byte
    // sequence is kept and each of the two bad bytes becomes its own replacement.
    EXPECT_EQ(xml.stringValue("k\xEF\xBF\xBD"), "a\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(base::plist::parse(base::plist::toXML(xml)).isEqual(xml));
}

TEST_F(StoresTest, DamagedArchivesAnswerNullOrPlainValues) {
    std::string good = KeyedArchive::archive(sampleValue());
    EXPECT_TRUE(KeyedArchive::unarchive("").isNull());
    EXPECT_TRUE(KeyedArchive::unarchive("not an archive at all").isNull());
    // An array that holds itself.
    std::string cycle = std::string("bplist00\xA1\x00\x08", 11) + std::string(6, '\0') + "\x01\x01" +
                        std::string("\0\0\0\0\0\0\0\x01", 8) + std::string(8, '\0') +
                        std::string("\0\0\0\0\0\0\0\x0A", 8);
    // The self-reference is refused with null instead of looping or recursing without end.
    EXPECT_TRUE(base::plist::parse(cycle).isNull());
    // A well-formed plist without the archive's structure unarchives to null.
    EXPECT_TRUE(KeyedArchive::unarchive("<?xml version=\"1.0\"?><plist><dict></dict></plist>").isNull());
    // Cutting the good archive at every length, from empty up to one byte short, may only give
    // null or a dictionary, never a wrong kind or a crash.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        Value v = KeyedArchive::unarchive(std::string_view(good).substr(0, cut));
        EXPECT_TRUE(v.isNull() || v.isDict()) << "cut at " << cut;
    }
    // Random damage: whatever comes back is an ordinary value we can walk and copy.
    base::Random::seed(7);
    for (int round = 0; round < 3000; ++round) {
        std::string bad = good;
        for (int flips = 1 + round % 4; flips > 0; --flips) {
            size_t at = static_cast<size_t>(base::Random::uniform(0, static_cast<int64_t>(bad.size()) - 1));
            bad[at] = static_cast<char>(base::Random::uniform(0, 255));
        }
        Value v = KeyedArchive::unarchive(bad);
        // Comparing the result with its deep copy walks every part of it, so whatever unarchive
        // returns must be an ordinary value with no cycles.
        EXPECT_TRUE(v.isEqual(v.deepCopy()));
    }
}

TEST_F(StoresTest, CredentialsArePrivateFilesInsideTheirFolder) {
    using base::CredentialStore;
    EXPECT_FALSE(CredentialStore::get("NEWACCOUNT_INFO").has_value());
    // The secret holds a NUL byte inside its six bytes, and get must return all six.
    std::string secret("tok\0en", 6);
    ASSERT_TRUE(CredentialStore::set("NEWACCOUNT_INFO", secret));
    EXPECT_EQ(CredentialStore::get("NEWACCOUNT_INFO"), secret);
    // A second set under the same name replaces the first; the count below shows it leaves one
    // file, not two.
    ASSERT_TRUE(CredentialStore::set("NEWACCOUNT_INFO", "second"));
    EXPECT_EQ(CredentialStore::get("NEWACCOUNT_INFO"), "second");

    std::string folder = CredentialStore::folder();
    // The folder must be private to its owner (0700), and every file in it 0600.
    EXPECT_EQ(modeOf(folder), 0700u);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        EXPECT_EQ(modeOf(entry.path().string()), 0600u);
    }
    EXPECT_EQ(files, 1u);

    // A name cannot reach outside the folder.
    ASSERT_TRUE(CredentialStore::set("../../Documents/evil", "x"));
    EXPECT_FALSE(std::filesystem::exists(base::Sandbox::documents() + "/evil"));
    EXPECT_EQ(CredentialStore::get("../../Documents/evil"), "x");

    EXPECT_TRUE(CredentialStore::remove("NEWACCOUNT_INFO"));
    EXPECT_FALSE(CredentialStore::exists("NEWACCOUNT_INFO"));
    // Removing a name that is already gone answers false.
    EXPECT_FALSE(CredentialStore::remove("NEWACCOUNT_INFO"));
}
