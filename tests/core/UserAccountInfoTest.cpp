/*
 * Tests the stored login record: how a login reply becomes a stored login, what survives a
 * simulated restart, and what a logout or a change of user drops from the reply cache, the board
 * and the defaults. The test class resets the sandbox home, the defaults and three process-wide
 * instances around every test, and restart() stands in for a new process by reloading from the
 * stored files only. Further tests cover the once-only count of login changes, moving a login
 * archive left in the defaults into the credential store, unreadable records giving a logged-out
 * user, and copies that do not share state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "base/CredentialStore.h"
#include "base/KeyedArchive.h"
#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "core/FreeTrafficBootstrap.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"

using base::Value;

namespace {

// Builds a reply for user 42 with the bearer type, a 3600 expiry and refresh token "r-1"; the
// access_token key is added only for a non-null token, so passing Value() gives a reply with no
// token at all.
Value loginReply(Value token) {
    Value reply = Value::dict({{"user", Value::dict({{"uid", 42}, {"bindStatus", 1}})},
                               {"token_type", "bearer"},
                               {"expires_in", 3600},
                               {"refresh_token", "r-1"}});
    if (!token.isNull()) reply.set("access_token", token);
    return reply;
}

class UserAccountInfoTest : public ::testing::Test {
protected:
    // The temporary home is set before anything is reset, so the defaults and the account are read
    // from an empty home rather than from an earlier test's files.
    void SetUp() override {
        base::Sandbox::useTemporaryHome();
        base::UserDefaults::reset();
        UserAccountInfo::resetForTests();
        ShareMemCache::resetForTests();
        ShareConfig::resetForTests();
    }
    void TearDown() override {
        UserAccountInfo::resetForTests();
        ShareMemCache::resetForTests();
        ShareConfig::resetForTests();
    }
    // What a new process sees: the stored files only.
    static void restart() {
        // Pending defaults are written first; resetting without that would lose changes not yet on
        // disk, and the account would then be rebuilt from stale files.
        base::UserDefaults::standard().synchronize();
        base::UserDefaults::reset();
        // Dropping the account instance makes the next getInstance load it again from storage.
        UserAccountInfo::resetForTests();
    }
};

// Each restart checks that the login, the user type and finally the logout are all written
// through, not only held in memory.
TEST_F(UserAccountInfoTest, LoginSurvivesARestartAndLogoutDoesToo) {
    EXPECT_FALSE(UserAccountInfo::getInstance()->isLogin());

    UserAccountInfo::getInstance()->storeDataWithLoginDict(loginReply("tok-1"));
    restart();
    auto info = UserAccountInfo::getInstance();
    ASSERT_TRUE(info->isLogin());
    EXPECT_EQ(*info->access_token, "tok-1");
    EXPECT_EQ(info->userInfo.intValue("uid"), 42);
    EXPECT_EQ(info->token_type.value_or(""), "bearer");
    EXPECT_EQ(info->expires_in.intValue(), 3600);
    EXPECT_EQ(info->refresh_token.value_or(""), "r-1");

    info->storeUserType(2);
    restart();
    EXPECT_EQ(UserAccountInfo::getInstance()->getUserType(), 2);

    UserAccountInfo::getInstance()->delStoreData();
    EXPECT_FALSE(UserAccountInfo::getInstance()->isLogin());
    // Logging out removes the credential-store entry itself, so a later process has nothing to
    // load.
    EXPECT_FALSE(base::CredentialStore::exists(UserAccountInfo::kStoreKey));
    restart();
    EXPECT_FALSE(UserAccountInfo::getInstance()->isLogin());
}

// Only a text token, even an empty one, or a number read as its text makes a login; a missing
// token or a dictionary leaves the user logged out, even right after a case that logged in.
TEST_F(UserAccountInfoTest, WhatALoginReplyHoldsDecidesTheLoggedInState) {
    struct Case {
        const char* name;
        Value token;
        bool loggedIn;
        const char* stored;
    } cases[] = {
        {"text", "abc", true, "abc"},
        {"empty text still counts", "", true, ""},
        {"number read as its text", 123, true, "123"},
        {"missing", Value(), false, nullptr},
        {"a dictionary is no token", Value::dict({{"a", 1}}), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the previous one's login, and the restart checks what reached
        // storage.
        UserAccountInfo::getInstance()->storeDataWithLoginDict(loginReply(c.token));
        restart();
        auto info = UserAccountInfo::getInstance();
        EXPECT_EQ(info->isLogin(), c.loggedIn);
        // Cases with no stored token skip the token check, since only the logged-out state is
        // defined for them.
        if (c.stored) {
            EXPECT_EQ(info->access_token.value_or("<nil>"), c.stored);
        }
    }
}

TEST_F(UserAccountInfoTest, LoginDictionaryRules) {
    auto info = UserAccountInfo::getInstance();
    info->storeDataWithLoginDict(loginReply("t"));
    // A null reply is ignored and the login stored just before stays.
    info->storeDataWithLoginDict(Value());  // nil changes nothing
    EXPECT_EQ(info->access_token.value_or(""), "t");

    Value noRefresh = loginReply("t2");
    noRefresh.remove("refresh_token");
    // The whole record is replaced: the refresh token from the earlier reply is not kept when the
    // new reply has none.
    info->storeDataWithLoginDict(noRefresh);
    restart();
    EXPECT_FALSE(UserAccountInfo::getInstance()->refresh_token.has_value());
    EXPECT_EQ(UserAccountInfo::getInstance()->access_token.value_or(""), "t2");
}

// Logging out clears both favourite lists but not the catalogue list, and replaces the shared
// instance with a new logged-out one.
TEST_F(UserAccountInfoTest, LogoutDropsTheFavouriteListsAndStaleObjects) {
    ShareMemCache& cache = ShareMemCache::getInstance();
    auto before = UserAccountInfo::getInstance();
    before->storeDataWithLoginDict(loginReply("t"));
    cache.setFavMvModuleCacheData(Value::dict({{"videos", Value::array()}}));
    cache.setFavMusicListModuleCacheData(Value::dict({{"playLists", Value::array()}}));
    cache.setMusicModuleCacheData(Value::dict({{"playLists", Value::array()}}));

    before->delStoreData();

    auto after = UserAccountInfo::getInstance();
    // Holders of the old pointer keep a stale object that getInstance no longer returns.
    EXPECT_NE(after.get(), before.get());
    EXPECT_FALSE(after->isLogin());
    EXPECT_TRUE(cache.favMvModuleCacheData().isNull());
    EXPECT_TRUE(cache.favMusicListModuleCacheData().isNull());
    EXPECT_FALSE(cache.musicListModuleCacheData().isNull());

    // A store sent to the stale object archives the current, logged-out one.
    before->storeData();
    // The restart shows the stale object's store did not bring back the old login.
    restart();
    EXPECT_FALSE(UserAccountInfo::getInstance()->isLogin());
}

// What the process keeps of a login (its lists in the reply cache, its unread
// counts and subscription message) goes when another login, or none, takes
// its place; the catalogue's own replies stay.
TEST_F(UserAccountInfoTest, AChangeOfLoginDropsWhatBelongedToTheFormerLogin) {
    // Each change starts from login t1 with per-user state filled in, then checks that storing the
    // same login keeps it all, while another uid or a logout drops all of it; the music list stays
    // in every case.
    ShareMemCache& cache = ShareMemCache::getInstance();
    ShareConfig& board = ShareConfig::getInstance();
    base::UserDefaults& defaults = base::UserDefaults::standard();
    const Value message = Value::dict({{"unreadCount", 3}});
    struct Change {
        const char* what;
        std::function<void()> make;
        bool drops;
    };
    const Change changes[] = {
        {"the same login stored again", [] { UserAccountInfo::getInstance()->storeDataWithLoginDict(loginReply("t1")); },
         false},
        {"another user",
         [] {
             Value reply = loginReply("t2");
             reply.set("user", Value::dict({{"uid", 7}}));
             UserAccountInfo::getInstance()->storeDataWithLoginDict(reply);
         },
         true},
        {"logged out", [] { UserAccountInfo::getInstance()->delStoreData(); }, true},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        // Logging in again comes before the state is filled, so anything this login drops does not
        // affect what the change is checked against.
        UserAccountInfo::getInstance()->storeDataWithLoginDict(loginReply("t1"));
        cache.setFavMvModuleCacheData(Value::dict({{"videos", Value::array()}}));
        cache.setArtistManageModuleCacheData(Value::dict({{"artist", Value::array({Value::dict({{"id", 503}})})}}));
        // The subscribed artist's detail counts as the user's, so it goes with the artist list.
        cache.setDetailArtistCache(Value::dict({{"artist", Value::dict({{"id", 503}, {"sub", true}})}}), 503);
        cache.setMusicModuleCacheData(Value::dict({{"playLists", Value::array()}}));
        board.messageData = message;
        board.messageNotifyData = Value::dict({{"sub_artist", 3}, {"system", 1}});
        defaults.setData(FreeTrafficBootstrap::kSubMessageDefaultsKey, base::KeyedArchive::archive(message));

        change.make();
        EXPECT_EQ(cache.favMvModuleCacheData().isNull(), change.drops);
        EXPECT_EQ(cache.artistManageModuleCacheData().isNull(), change.drops);
        EXPECT_EQ(cache.detailArtistInfoArtistId(503).isNull(), change.drops);
        EXPECT_EQ(board.messageData.isNull(), change.drops);
        // The notify data is expected empty rather than null after a drop.
        EXPECT_EQ(board.messageNotifyData.empty(), change.drops);
        // The archived subscription message in the defaults is removed on a drop and kept
        // otherwise.
        EXPECT_EQ(defaults.exists(FreeTrafficBootstrap::kSubMessageDefaultsKey), !change.drops);
        EXPECT_FALSE(cache.musicListModuleCacheData().isNull()) << "the catalogue's replies are nobody's";
    }
}

// Counts are taken relative to the value at the start, so the test does not rely on the counter
// being reset between tests; each step gives the running total expected.
TEST_F(UserAccountInfoTest, EveryChangeOfWhoIsLoggedInIsCountedOnce) {
    const auto changes = [] { return UserAccountInfo::loginChanges(); };
    const unsigned long start = changes();
    const auto another = [](long long uid, const char* token) {
        Value reply = loginReply(token);
        reply.set("user", Value::dict({{"uid", uid}}));
        return reply;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        unsigned long counted;
    };
    const Step steps[] = {
        {"logged in", [] { UserAccountInfo::getInstance()->storeDataWithLoginDict(loginReply("t1")); }, 1},
        {"the same login stored again", [] { UserAccountInfo::getInstance()->storeDataWithLoginDict(loginReply("t1")); }, 1},
        {"a field beside the login", [] { UserAccountInfo::getInstance()->storeUserType(3); }, 1},
        {"a restart", [] { restart(); UserAccountInfo::getInstance(); }, 1},
        {"another user", [&] { UserAccountInfo::getInstance()->storeDataWithLoginDict(another(7, "t1")); }, 2},
        {"a new token", [] { UserAccountInfo::getInstance()->storeAccessToken("t2"); }, 3},
        {"logged out", [] { UserAccountInfo::getInstance()->delStoreData(); }, 4},
        {"logged out again", [] { UserAccountInfo::getInstance()->delStoreData(); }, 4},
        {"a login without a token", [] { UserAccountInfo::getInstance()->storeDataWithLoginDict(loginReply(Value())); }, 4},
        {"logged in again", [] { UserAccountInfo::getInstance()->storeDataWithLoginDict(loginReply("t1")); }, 5},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(changes() - start, step.counted) << step.what;
    }
}

// A login archived in the defaults under the store key is read on first load, copied into the
// credential store and removed from the defaults.
TEST_F(UserAccountInfoTest, ALoginLeftInTheUserDefaultsMovesOnce) {
    Value legacy = Value::dict({{"access_token", "old-token"}, {"user", Value::dict({{"uid", 7}})}, {"productId", 3}});
    base::UserDefaults::standard().setData(UserAccountInfo::kStoreKey, base::KeyedArchive::archive(legacy));
    base::UserDefaults::standard().synchronize();
    base::UserDefaults::reset();

    auto info = UserAccountInfo::getInstance();
    EXPECT_EQ(info->access_token.value_or(""), "old-token");
    // Fields beyond the token, such as productId 3, come across with the move.
    EXPECT_EQ(info->productId, 3);
    EXPECT_TRUE(base::CredentialStore::exists(UserAccountInfo::kStoreKey));
    base::UserDefaults::reset();  // the removal was written to disk at once
    EXPECT_FALSE(base::UserDefaults::standard().exists(UserAccountInfo::kStoreKey));

    // After the move a logout leaves no defaults copy, so the restart finds no login to move
    // again.
    info->delStoreData();
    restart();
    EXPECT_FALSE(UserAccountInfo::getInstance()->isLogin());
}

// When the credential store cannot be written, the login is still read from the defaults and left
// there for a later launch.
TEST_F(UserAccountInfoTest, ALoginTheProtectedStoreRefusesStaysInTheDefaults) {
    Value legacy = Value::dict({{"access_token", "old-token"}, {"user", Value::dict({{"uid", 7}})}});
    base::UserDefaults::standard().setData(UserAccountInfo::kStoreKey, base::KeyedArchive::archive(legacy));
    base::UserDefaults::standard().synchronize();
    // The protected store's folder cannot be made: a file stands in its place.
    const std::string blocker = base::Sandbox::library() + "/Keychain";
    // The library folder is made first so the blocking file can be created at the store's folder
    // path.
    std::filesystem::create_directories(base::Sandbox::library());
    std::ofstream(blocker) << "x";

    EXPECT_EQ(UserAccountInfo::getInstance()->access_token.value_or(""), "old-token");
    // Reloading the defaults from disk confirms the key was not removed by the failed move.
    base::UserDefaults::reset();
    EXPECT_TRUE(base::UserDefaults::standard().exists(UserAccountInfo::kStoreKey));

    // The next launch, with the store usable again, moves it.
    std::filesystem::remove(blocker);
    restart();
    // With the blocking file gone, the restarted process completes the move that failed before.
    EXPECT_EQ(UserAccountInfo::getInstance()->access_token.value_or(""), "old-token");
    EXPECT_TRUE(base::CredentialStore::exists(UserAccountInfo::kStoreKey));
    base::UserDefaults::reset();
    EXPECT_FALSE(base::UserDefaults::standard().exists(UserAccountInfo::kStoreKey));
}

// A credential entry that is not an archive yields a logged-out instance rather than no instance.
TEST_F(UserAccountInfoTest, UnreadableRecordsAnswerALoggedOutUser) {
    base::CredentialStore::set(UserAccountInfo::kStoreKey, "not an archive");
    auto info = UserAccountInfo::getInstance();
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->isLogin());

    // A broken leftover in the defaults is dropped without touching a good login.
    UserAccountInfo::getInstance()->storeDataWithLoginDict(loginReply("good"));
    // Garbage bytes under the store key in the defaults are written while a good login sits in the
    // credential store.
    base::UserDefaults::standard().setData(UserAccountInfo::kStoreKey, "\x01\x02garbage");
    // Only the account is reset, so the next load meets the garbage still held by the defaults.
    UserAccountInfo::resetForTests();
    EXPECT_EQ(UserAccountInfo::getInstance()->access_token.value_or(""), "good");
    // The next load drops the unreadable defaults entry while keeping the login from the
    // credential store.
    EXPECT_FALSE(base::UserDefaults::standard().exists(UserAccountInfo::kStoreKey));
}

// copy() gives a separate object: changing its user dictionary leaves the original's uid at 42,
// while productId and the token carry over.
TEST_F(UserAccountInfoTest, CopyIsIndependent) {
    auto info = UserAccountInfo::getInstance();
    info->storeDataWithLoginDict(loginReply("t"));
    info->productId = 9;
    auto other = info->copy();
    other->userInfo.set("uid", 1);
    EXPECT_EQ(info->userInfo.intValue("uid"), 42);
    EXPECT_EQ(other->productId, 9);
    EXPECT_EQ(other->access_token, info->access_token);
}

}  // namespace
