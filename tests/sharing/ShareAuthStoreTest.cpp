// Where the Qzone and Tencent Weibo logins are kept: the protected store,
// with values an earlier version left in the user defaults moved over.

#include <gtest/gtest.h>

#include "base/CredentialStore.h"
#include "base/UserDefaults.h"
#include "sharing/ShareAuthStore.h"
#include "support/Harness.h"

namespace {

class ShareAuthStoreTest : public ::testing::Test {
protected:
    ShareAuthStoreTest() : harness(krmtest::HarnessOptions::withoutService()) {}
    krmtest::Harness harness;
};

TEST_F(ShareAuthStoreTest, ALegacyValueMovesIntoTheProtectedStoreOnItsFirstRead) {
    auto& defaults = base::UserDefaults::standard();
    defaults.setString("SNS_SET_QWEIBO_TOKEN", "legacy-token");
    defaults.setDate("SNS_SET_QZONE_DATE", 1'800'000'000.5);
    defaults.setInteger("SNS_SET_QWEIBO_EXPIREIN", 604800);
    defaults.synchronize();

    auto tencent = ShareAuthStore::tencent();
    auto qzone = ShareAuthStore::qzone();
    struct Case {
        ShareAuthStore& store;
        const char* name;
        const char* key;
        std::string value;
    } cases[] = {
        {*tencent, "TOKEN", "SNS_SET_QWEIBO_TOKEN", "legacy-token"},
        {*qzone, "DATE", "SNS_SET_QZONE_DATE", "1800000000.500"},
        {*tencent, "EXPIREIN", "SNS_SET_QWEIBO_EXPIREIN", "604800"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.store.get(c.name), c.value);
        EXPECT_FALSE(defaults.exists(c.key));
        EXPECT_EQ(base::CredentialStore::get(c.key), c.value);
        EXPECT_EQ(c.store.get(c.name), c.value);  // found again where it now lives
    }
    // What was written to disk holds no token any more.
    EXPECT_EQ(krmtest::readFile(defaults.filePath()).find("legacy-token"), std::string::npos);
}

TEST_F(ShareAuthStoreTest, SettingRemovingAndUnreadableValues) {
    auto& defaults = base::UserDefaults::standard();
    auto store = ShareAuthStore::tencent();
    store->set("OPENID", "open-1");
    EXPECT_EQ(base::CredentialStore::get("SNS_SET_QWEIBO_OPENID"), "open-1");
    EXPECT_FALSE(defaults.exists("SNS_SET_QWEIBO_OPENID"));

    // An absent value removes the name, here and in the defaults.
    defaults.setString("SNS_SET_QWEIBO_SECRET", "old");
    store->set("SECRET", "");
    EXPECT_FALSE(store->get("SECRET"));
    EXPECT_FALSE(defaults.exists("SNS_SET_QWEIBO_SECRET"));

    // Removing removes both copies.
    defaults.setString("SNS_SET_QWEIBO_OPENID", "plain");
    store->remove("OPENID");
    EXPECT_FALSE(base::CredentialStore::exists("SNS_SET_QWEIBO_OPENID"));
    EXPECT_FALSE(defaults.exists("SNS_SET_QWEIBO_OPENID"));
    EXPECT_FALSE(store->get("OPENID"));

    // A legacy value of no readable kind counts as none and is left alone, as is everything else.
    defaults.setObject("SNS_SET_QWEIBO_OPENKEY", base::Value::dict({{"x", 1}}));
    defaults.setString("SNS_SET_QZONE", "1");
    EXPECT_FALSE(store->get("OPENKEY"));
    EXPECT_TRUE(defaults.exists("SNS_SET_QWEIBO_OPENKEY"));
    EXPECT_TRUE(defaults.exists("SNS_SET_QZONE"));
}

}  // namespace
