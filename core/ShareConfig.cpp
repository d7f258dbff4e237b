/*
 * Holds the process-wide settings board and the static readers of the bundle's configuration. The
 * board is created lazily under gLock; resetForTests deletes it and also forgets the cached
 * "Settings" dictionary and both download hooks. Most readers go through settings(), which loads
 * the "Settings" dictionary once, or through the user defaults that registerDefaults fills from
 * the configuration's "ChannelId" and "AppId". Address checks parse dotted quads strictly.
 * clearNotFreeFlowData walks the stored downloads and history and calls the hooks the download
 * engine installed.
 */
#include "core/ShareConfig.h"

#include <array>
#include <cstdio>
#include <mutex>

#include "base/Analytics.h"
#include "base/Bundle.h"
#include "base/Crypto.h"
#include "base/Device.h"
#include "base/Reachability.h"
#include "base/SharedState.h"
#include "base/TokenCheck.h"
#include "base/UserDefaults.h"
#include "core/CoreDataObject.h"
#include "core/DownVideo.h"
#include "core/RecentlyVideo.h"
#include "core/UIDeviceHardware.h"
#include "core/VideoInfo.h"
#include "net/FormEncoding.h"
#include "net/Request.h"

namespace {

// Guards the creation and deletion of the board in getInstance and resetForTests.
std::mutex gLock;
ShareConfig* gBoard = nullptr;
// Set by the download engine; while it is empty, cancelQueuedDownload does nothing.
std::function<void(std::optional<long long>)> gDownloadCancelHook;
std::function<void()> gDownloadsChangedHook;

// The "Settings" dictionary of Config.plist, read once per process.
base::Value gSettings;
// Set before the read, so the file is read at most once until resetForTests, even when it has no
// "Settings" entry.
bool gSettingsRead = false;

base::Value readConfigPlist() { return base::Bundle::config(); }

const base::Value& settings() {
    if (!gSettingsRead) {
        gSettingsRead = true;
        gSettings = readConfigPlist().dictValue("Settings");
    }
    return gSettings;
}

// Each read first makes sure the configuration's dictionaries are registered, so a key is found
// even before any other setup has run.
std::string channelMember(const char* key) {
    ShareConfig::registerDefaults();
    return base::UserDefaults::standard().objectForKey("ChannelId").stringValue(key);
}

std::string appIdMember(const char* key) {
    ShareConfig::registerDefaults();
    return base::UserDefaults::standard().objectForKey("AppId").stringValue(key);
}

}  // namespace

ShareConfig& ShareConfig::getInstance() {
    std::lock_guard<std::mutex> lock(gLock);
    // Created on first use and freed only by resetForTests; every other call returns the same
    // object.
    if (!gBoard) gBoard = new ShareConfig();
    return *gBoard;
}

void ShareConfig::resetForTests() {
    std::lock_guard<std::mutex> lock(gLock);
    // A reference taken from getInstance before this call must not be used after it, because the
    // board it names is deleted here.
    delete gBoard;
    gBoard = nullptr;
    gSettings = {};
    gSettingsRead = false;
    gDownloadCancelHook = nullptr;
    gDownloadsChangedHook = nullptr;
}

namespace {

// The four parts of a canonical dotted quad, or nullopt.
std::optional<std::array<int, 4>> dottedQuadParts(const std::string& text) {
    std::array<int, 4> parts{};
    int count = 0;
    size_t i = 0;
    while (true) {
        size_t start = i;
        int value = 0;
        // At most three digits per part, so "1234" reads 123 and is then refused because '4' is no
        // dot.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) {
            value = value * 10 + (text[i] - '0');
            ++i;
        }
        // A leading zero would make some readers take the part as octal.
        if (i == start || value > 255 || (text[start] == '0' && i - start > 1)) return std::nullopt;
        parts[static_cast<size_t>(count++)] = value;
        if (i == text.size()) return count == 4 ? std::optional(parts) : std::nullopt;
        if (text[i] != '.' || count == 4) return std::nullopt;
        ++i;
    }
}

}  // namespace

bool ShareConfig::isDottedQuad(const std::string& text) { return dottedQuadParts(text).has_value(); }

bool ShareConfig::isGatewayAddress(const std::string& text) {
    auto p = dottedQuadParts(text);
    if (!p) return false;
    const auto& a = *p;
    if (a[0] == 0 || a[0] == 127 || a[0] >= 224) return false;  // this network, loopback, multicast and reserved
    if (a[0] == 169 && a[1] == 254) return false;               // link-local
    return true;
}

bool ShareConfig::onCellular() {
    // Cellular is inferred: no local Wi-Fi, but some route to the internet.
    return base::Reachability::localWiFiStatus() == base::NetworkStatus::NotReachable &&
           base::Reachability::internetStatus() != base::NetworkStatus::NotReachable;
}

bool ShareConfig::setFreeFlowIp(const std::string& address) {
    // An empty string is refused too, since it is no dotted quad; clearFreeFlowIp is the way to
    // empty the address.
    if (!isGatewayAddress(address)) return false;
    freeFlowIp_ = address;
    return true;
}

void ShareConfig::registerDefaults() {
    auto& defaults = base::UserDefaults::standard();
    // Registers only while the defaults hold no "ChannelId" dictionary. If the configuration has
    // none either, registration is tried again on every call.
    if (!defaults.objectForKey("ChannelId").isDict()) {
        base::Value config = readConfigPlist();
        base::Value reg = base::Value::dict();
        if (config.dictValue("ChannelId").isDict()) reg.set("ChannelId", config.dictValue("ChannelId"));
        if (config.dictValue("AppId").isDict()) reg.set("AppId", config.dictValue("AppId"));
        defaults.registerDefaults(reg);
    }
    defaults.synchronize();
}

std::string ShareConfig::AnalyticsChannelId() { return channelMember("AnalyticsChannelId"); }
std::string ShareConfig::AnalyticsAppKeyId() { return channelMember("AnalyticsAppKeyId"); }

std::string ShareConfig::KoramiChannelId() {
    std::string id = channelMember("KoramiChannelId");
    // Written unquoted into JSON: anything but an optional minus and digits is refused.
    size_t start = (!id.empty() && id[0] == '-') ? 1 : 0;
    // At most 18 digits after the sign, so the number always fits a signed 64-bit integer. "" and
    // "-" alone are refused. Example: "-42" passes, and "4a2" fails at 'a'.
    if (id.size() == start || id.size() - start > 18) return {};
    for (size_t i = start; i < id.size(); ++i)
        if (id[i] < '0' || id[i] > '9') return {};
    return id;
}

std::string ShareConfig::App_Secret() { return appIdMember("App_Secret"); }
std::string ShareConfig::App_Key() { return appIdMember("App_Key"); }
std::string ShareConfig::App_Id() { return appIdMember("App_Id"); }

std::string ShareConfig::setting(const std::string& key) { return settings().stringValue(key); }

base::Value ShareConfig::snsSettings(const std::string& network) {
    base::Value d = settings().dictValue("SNS").dictValue(network);
    // An absent or non-dictionary entry yields an empty dictionary, so callers can look up keys
    // without a type check.
    return d.isDict() ? d : base::Value::dict();
}

std::string ShareConfig::contentBase() { return setting("ContentBase"); }
std::string ShareConfig::apiHost() { return setting("ApiHost"); }
std::string ShareConfig::apiBasePlain() { return "http://" + apiHost() + "/"; }
std::string ShareConfig::apiBaseSecure() { return "https://" + apiHost() + "/"; }

std::string ShareConfig::apiBase() {
    // The operator's plain-HTTP route exists only on its cellular network: on
    // Wi-Fi a reported "WAP" is not believed.
    const auto& type = getInstance().networkType;
    // Creates the board if nothing has yet. While networkType is still nullopt, the secure base is
    // chosen.
    return (type && *type == "WAP" && onCellular()) ? apiBasePlain() : apiBaseSecure();
}

std::string ShareConfig::defaultGateway() {
    std::string gw = setting("DefaultGateway");
    return isGatewayAddress(gw) ? gw : std::string();
}

bool ShareConfig::gatewayLearnedOnCellular() {
    return base::UserDefaults::standard().boolForKey(kGatewayOnCellularKey);
}

std::string ShareConfig::weixinAppId() { return setting("WeixinAppId"); }
std::string ShareConfig::weixinInstallUrl() { return setting("WeixinInstallUrl"); }
std::string ShareConfig::urlScheme() { return setting("UrlScheme"); }
std::string ShareConfig::appStoreId() { return setting("AppStoreId"); }

std::string ShareConfig::appReviewUrl() {
    std::string url = setting("AppReviewUrl");
    const auto mark = url.find("%@");
    // Only the first "%@" is replaced; a URL without one is returned as configured. Example:
    // "a/%@/b" with identifier 123 gives "a/123/b".
    if (mark != std::string::npos) url.replace(mark, 2, appStoreId());
    return url;
}
std::string ShareConfig::webSite() { return setting("WebSite"); }
std::string ShareConfig::playerBase() { return setting("PlayerBase"); }

std::string ShareConfig::snsSetting(const std::string& network, const std::string& key) {
    return settings().dictValue("SNS").dictValue(network).stringValue(key);
}
std::string ShareConfig::sinaHost() { return snsSetting("Sina", "Host"); }
std::string ShareConfig::sinaAppKey() { return snsSetting("Sina", "AppKey"); }
std::string ShareConfig::sinaAppSecret() { return snsSetting("Sina", "AppSecret"); }
std::string ShareConfig::sinaRedirectUri() { return snsSetting("Sina", "RedirectUri"); }
std::string ShareConfig::sinaOfficialUserId() { return snsSetting("Sina", "OfficialUserId"); }
std::string ShareConfig::qqHost() { return snsSetting("QQ", "Host"); }
std::string ShareConfig::qqAppId() { return snsSetting("QQ", "AppId"); }
std::string ShareConfig::qqAppKey() { return snsSetting("QQ", "AppKey"); }
std::string ShareConfig::qqRedirectUri() { return snsSetting("QQ", "RedirectUri"); }
std::string ShareConfig::tencentHost() { return snsSetting("Tencent", "Host"); }
std::string ShareConfig::tencentAppKey() { return snsSetting("Tencent", "AppKey"); }
std::string ShareConfig::tencentAppSecret() { return snsSetting("Tencent", "AppSecret"); }
std::string ShareConfig::tencentRedirectUri() { return snsSetting("Tencent", "RedirectUri"); }
std::string ShareConfig::tencentClientIp() { return snsSetting("Tencent", "ClientIp"); }
std::string ShareConfig::renrenHost() { return snsSetting("Renren", "Host"); }
std::string ShareConfig::renrenApiKey() { return snsSetting("Renren", "ApiKey"); }
std::string ShareConfig::renrenSecret() { return snsSetting("Renren", "Secret"); }
std::string ShareConfig::renrenAppId() { return snsSetting("Renren", "AppId"); }
std::string ShareConfig::renrenRedirectUri() { return snsSetting("Renren", "RedirectUri"); }

std::size_t ShareConfig::maxTokenBytes() {
    const long long bytes = settings().longLongValue("MaxTokenBytes");
    // Only a positive value is used; 0 or -1 fall back to base::kDefaultMaxTokenBytes.
    return bytes > 0 ? static_cast<std::size_t>(bytes) : base::kDefaultMaxTokenBytes;
}


void ShareConfig::setDownloadCancelHook(std::function<void(std::optional<long long>)> hook) {
    gDownloadCancelHook = std::move(hook);
}

void ShareConfig::cancelQueuedDownload(std::optional<long long> videoId) {
    if (gDownloadCancelHook) gDownloadCancelHook(videoId);
}

void ShareConfig::setDownloadsChangedHook(std::function<void()> hook) { gDownloadsChangedHook = std::move(hook); }

namespace {

// Addresses fetched over the old route are no good on the new one: empty the
// standard address, and the high-definition ones where they are set.
void emptyAddresses(const std::shared_ptr<VideoInfo>& video) {
    // A download or history entry may have no video, and nothing is done then.
    if (!video) return;
    video->setVideoUrl("");
    // High-definition addresses are emptied only where a value exists, so an absent one is not
    // turned into an empty field.
    if (video->hasValue("videoHdUrl")) video->setVideoHdUrl("");
    if (video->hasValue("videoUhdUrl")) video->setVideoUhdUrl("");
}

}  // namespace

void ShareConfig::clearNotFreeFlowData() {
    CoreDataObject* store = CoreDataObject::getInstance();
    if (!store) {
        cancelQueuedDownload(std::nullopt);  // no records to go by: stop every download
        return;
    }
    if (auto downloads = store->queryResultsByEntityName(DownVideo::kEntityName, std::nullopt, "downDate", false)) {
        for (const auto& object : *downloads) {
            auto download = std::dynamic_pointer_cast<DownVideo>(object);
            if (!download) continue;
            auto video = download->downVideo();
            // A row is paused before its transfer is cancelled. The cancel is skipped when the row
            // has no video, since the engine is told a video id.
            if (download->downState() == DownVideo::Waiting || download->downState() == DownVideo::Running) {
                download->setIsAfresh(false);
                download->setDownState(DownVideo::Paused);
                if (video) cancelQueuedDownload(video->videoId());
            }
            // The address a partial file was begun from is the old route's too.
            download->setSourceUrl("");
            emptyAddresses(video);
        }
        // Saved before the hook fires, so screens that read the store see the paused states.
        store->saveData();
        // A row shown as running is paused now: a tap must act on what it shows.
        if (gDownloadsChangedHook) gDownloadsChangedHook();
    }
    // History entries keep everything but their video addresses.
    if (auto history = store->queryResultsByEntityName(RecentlyVideo::kEntityName, std::nullopt, "recentlyDate", false)) {
        for (const auto& object : *history)
            if (auto entry = std::dynamic_pointer_cast<RecentlyVideo>(object)) emptyAddresses(entry->recentlyVideo());
    }
    // Saved again after the history, even when neither query returned results.
    store->saveData();
}

std::optional<std::string> ShareConfig::s2kString(const std::optional<std::string>& input) {
    // A missing and an empty input both give nullopt, so no token is built from the constant
    // alone.
    if (!input || input->empty()) return std::nullopt;
    const std::string text = setting("PlayStatsConstant") + *input;
    const std::string digest = base::crypto::md5(text);  // 16 raw bytes
    std::string out;
    char buf[4];
    for (unsigned char b : digest) {
        // Each byte is printed in hex without padding, so a byte 0x0a adds "a" and the hex part is
        // 16 to 32 characters long.
        std::snprintf(buf, sizeof buf, "%x", b);
        out += buf;
    }
    // First six characters of the input (by code point, as the platform's strings count).
    size_t cut = 0;
    int chars = 0;
    while (cut < input->size() && chars < 6) {
        unsigned char c = static_cast<unsigned char>((*input)[cut]);
        // The lead byte gives the sequence length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4,
        // and any other byte counts as one. Example: two three-byte characters followed by
        // "abcdef" stop after 10 bytes, at six characters.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        cut += len;
        ++chars;
    }
    // min keeps the cut inside the text when the last sequence is truncated.
    out += input->substr(0, std::min(cut, input->size()));
    return out;
}

std::int64_t ShareConfig::freeDiskSpaceInBytes() {
    return base::Device::current().freeDiskSpaceInBytes();
}

bool ShareConfig::isAdvancedDevice(const std::string& model) {
    static const char* old[] = {"iPhone 1G",     "iPhone 3G",     "iPhone 3GS", "iPod Touch 1G",
                                "iPod Touch 2G", "iPod Touch 3G", "iPad"};
    // Only exact names match, so a name that merely begins with a listed one counts as advanced,
    // as does an empty name.
    for (const char* m : old)
        if (model == m) return false;
    return true;
}

bool ShareConfig::isAdvancedDevice() { return isAdvancedDevice(UIDeviceHardware::platformString()); }

void ShareConfig::analyticsSetConfig() {
    auto& analytics = base::Analytics::shared();
    const std::string channel = AnalyticsChannelId();
    // With no channel configured, analytics start with the key alone.
    if (channel.empty())
        analytics.start(AnalyticsAppKeyId());
    else
        analytics.start(AnalyticsAppKeyId(), 0, channel);
    analytics.checkUpdate();

    auto& defaults = base::UserDefaults::standard();
    // Analytics start on every call, but the ping is sent at most once, because this flag is
    // checked afterwards.
    if (defaults.boolForKey("AnalyticsTrackSystemHasActivated")) return;
    // Marked first, so that a failed ping is never repeated.
    defaults.setBool("AnalyticsTrackSystemHasActivated", true);
    defaults.synchronize();

    const std::string host = setting("AnalyticsInstallHost");
    const std::string key = setting("AnalyticsInstallKey");
    // Without a host or a key the flag stays set, so no ping is ever sent for this installation.
    if (host.empty() || key.empty()) return;
    auto& device = base::Device::current();
    // The key, device name and identifier are percent-encoded, so a space or '&' in a device name
    // cannot break the query.
    const std::string url = "http://" + host + "/ping/" + net::percentEncode(key) +
                            "/?devicename=" + net::percentEncode(device.name) +
                            "&udid=" + net::percentEncode(device.identifier());
    auto ping = net::Request::create(url);
    ping->setMethod("GET");
    ping->startAsynchronous();  // the reply is not read
}

namespace {
// Registered during static initialisation, so the shared-state reset also resets this board.
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&ShareConfig::resetForTests);
}  // namespace
