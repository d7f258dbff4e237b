#include "core/UserAccountInfo.h"

#include <mutex>

#include "core/FreeTrafficBootstrap.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "base/CredentialStore.h"
#include "base/KeyedArchive.h"
#include "base/SharedState.h"
#include "base/UserDefaults.h"

using base::Value;

namespace {

std::mutex& instanceLock() {
    static std::mutex m;
    return m;
}
std::shared_ptr<UserAccountInfo>& instanceSlot() {
    static std::shared_ptr<UserAccountInfo> instance;
    return instance;
}

// Text fields come from a server reply: numbers are taken as their text, any
// other type counts as absent.
std::optional<std::string> textField(const Value& dict, const char* key) {
    Value v = dict[key];
    if (v.isString() || v.isInt() || v.isDouble()) return v.stringValue();
    return std::nullopt;
}

void putText(Value& dict, const char* key, const std::optional<std::string>& text) {
    if (text) dict.set(key, Value(*text));
}

std::optional<std::string> protectedRead() { return base::CredentialStore::get(UserAccountInfo::kStoreKey); }
bool protectedWrite(const std::string& bytes) { return base::CredentialStore::set(UserAccountInfo::kStoreKey, bytes); }
void protectedRemove() { base::CredentialStore::remove(UserAccountInfo::kStoreKey); }

// A login that an earlier version left in the user defaults moves into the
// protected store once; an unreadable leftover is dropped. A login the
// protected store did not take stays where it is for the next launch, and is
// answered so that it serves this one.
std::optional<std::string> migrateLegacyLogin() {
    base::UserDefaults& defaults = base::UserDefaults::standard();
    Value legacy = defaults.objectForKey(UserAccountInfo::kStoreKey);
    if (legacy.isNull()) return std::nullopt;
    if (legacy.isData() && base::KeyedArchive::unarchive(legacy.dataValue()).isDict() &&
        !protectedWrite(legacy.dataValue()))
        return legacy.dataValue();
    defaults.removeObjectForKey(UserAccountInfo::kStoreKey);
    defaults.synchronize();
    return std::nullopt;
}

// Changes of login in this process, and the login they were last counted
// against (taken when the login object is first read: a launch is no change).
unsigned long gLoginChanges = 0;
std::optional<std::string> gCountedIdentity;

// What the process keeps of a login that is no longer the one on the device:
// its lists in the reply cache, and its unread counts with the subscription
// message (the badges of the library page and the tabs' library buttons).
void forgetFormerLogin() {
    ShareMemCache::getInstance().delLoginCacheData();
    ShareConfig& board = ShareConfig::getInstance();
    board.messageData = Value();
    board.messageNotifyData = Value::dict();
    base::UserDefaults& defaults = base::UserDefaults::standard();
    if (defaults.exists(FreeTrafficBootstrap::kSubMessageDefaultsKey)) {
        defaults.removeObjectForKey(FreeTrafficBootstrap::kSubMessageDefaultsKey);
        defaults.synchronize();
    }
}

}  // namespace

unsigned long UserAccountInfo::loginChanges() { return gLoginChanges; }

long long UserAccountInfo::userId() const {
    if (!isLogin()) return 0;
    const long long uid = userInfo.longLongValue("uid");
    return uid > 0 ? uid : 0;
}

std::string UserAccountInfo::loginIdentity() const {
    if (!isLogin()) return {};
    return "uid " + userInfo.stringValue("uid") + " token " + *access_token;
}

void UserAccountInfo::noteLogin(const std::string& identity) {
    const bool changed = gCountedIdentity && *gCountedIdentity != identity;
    gCountedIdentity = identity;
    if (!changed) return;
    ++gLoginChanges;
    forgetFormerLogin();
}

std::shared_ptr<UserAccountInfo> UserAccountInfo::getInstance() {
    std::lock_guard<std::mutex> lock(instanceLock());
    auto& slot = instanceSlot();
    if (!slot) {
        std::optional<std::string> bytes = migrateLegacyLogin();
        if (!bytes) bytes = protectedRead();
        slot = bytes ? decode(base::KeyedArchive::unarchive(*bytes)) : std::make_shared<UserAccountInfo>(Private{});
        if (!gCountedIdentity) gCountedIdentity = slot->loginIdentity();
    }
    return slot;
}

void UserAccountInfo::resetForTests() {
    std::lock_guard<std::mutex> lock(instanceLock());
    instanceSlot().reset();
    gCountedIdentity.reset();  // the next read is a launch
}

void UserAccountInfo::storeData() {
    // The one login object is archived, whichever object the call reached.
    std::shared_ptr<UserAccountInfo> current = getInstance();
    protectedWrite(base::KeyedArchive::archive(current->encode()));
    noteLogin(current->loginIdentity());
}

void UserAccountInfo::storeDataWithLoginDict(const Value& loginDict) {
    if (loginDict.isNull()) return;
    Value user = loginDict.dictValue("user");
    userInfo = user;
    access_token = textField(loginDict, "access_token");
    token_type = textField(loginDict, "token_type");
    expires_in = loginDict["expires_in"];
    refresh_token = textField(loginDict, "refresh_token");
    storeData();
}

void UserAccountInfo::delStoreData() {
    protectedRemove();
    {
        std::lock_guard<std::mutex> lock(instanceLock());
        instanceSlot().reset();
    }
    noteLogin({});
    ShareMemCache::getInstance().delFavMvModuleCacheData();
    ShareMemCache::getInstance().delFavMusicListModuleCacheData();
}

int UserAccountInfo::getUserType() const { return userInfo.intValue("bindStatus"); }

void UserAccountInfo::storeUserType(int type) {
    if (!userInfo.isDict()) userInfo = Value::dict();
    userInfo.set("bindStatus", Value(type));
    storeData();
}

void UserAccountInfo::storeUserInfo(Value info) {
    userInfo = info.isDict() ? info : Value();
    storeData();
}

void UserAccountInfo::storeAccessToken(std::optional<std::string> token) {
    access_token = std::move(token);
    storeData();
}

void UserAccountInfo::storeToken_type(std::optional<std::string> type) {
    token_type = std::move(type);
    storeData();
}

void UserAccountInfo::storeExpires_in(Value expiresIn) {
    expires_in = std::move(expiresIn);
    storeData();
}

void UserAccountInfo::storeRefresh_token(std::optional<std::string> token) {
    refresh_token = std::move(token);
    storeData();
}

Value UserAccountInfo::encode() const {
    Value out = Value::dict();
    if (userInfo.isDict()) out.set("user", userInfo);
    putText(out, "access_token", access_token);
    out.set("productId", Value(productId));
    putText(out, "token_type", token_type);
    if (!expires_in.isNull()) out.set("expires_in", expires_in);
    putText(out, "refresh_token", refresh_token);
    return out;
}

std::shared_ptr<UserAccountInfo> UserAccountInfo::decode(const Value& archived) {
    auto info = std::make_shared<UserAccountInfo>(Private{});
    if (!archived.isDict()) return info;
    info->userInfo = archived.dictValue("user");
    info->access_token = textField(archived, "access_token");
    info->productId = archived.longLongValue("productId");
    info->token_type = textField(archived, "token_type");
    info->expires_in = archived["expires_in"];
    info->refresh_token = textField(archived, "refresh_token");
    return info;
}

std::shared_ptr<UserAccountInfo> UserAccountInfo::copy() const {
    auto other = std::make_shared<UserAccountInfo>(Private{});
    other->userInfo = userInfo.deepCopy();
    other->access_token = access_token;
    other->productId = productId;
    other->token_type = token_type;
    other->expires_in = expires_in.deepCopy();
    other->refresh_token = refresh_token;
    return other;
}

namespace {
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&UserAccountInfo::resetForTests);
}  // namespace
