#pragma once
// The settings board: shared state that lives only while the process runs, and
// the class operations that read the bundle's configuration.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Value.h"

namespace uikit {
class ViewController;
}

class ShareConfig {
public:
    static ShareConfig& getInstance();
    // Tests: forget the board and the configuration read so far.
    static void resetForTests();

    // Fields, in the order of the board. Plain fields are public members.
    base::Value messageData;                 // {"unreadCount": n} or pushed data; null when none
    std::string filterImageUrlStr;           // image-address pattern
    int downDefinition = 0;                  // VideoDefinition chosen for downloads
    int movieDefinition = 0;                 // VideoDefinition last chosen in the player
    bool isWeixinLaunch = false;
    std::weak_ptr<uikit::ViewController> shareMovieController;  // the open player, not retained
    base::Value countTimeInBack = base::Value::dict();  // countdown key -> whole seconds in background
    base::Value countTimeNumber = base::Value::dict();  // countdown key -> remaining seconds
    base::Value countTime = base::Value::dict();        // countdown key -> start state
    base::Value countDownArray = base::Value::array();  // keys of running countdowns
    std::optional<std::string> networkType;  // "Network-Type" of the last successful reply; nullopt = nil
    bool freeTrafficWap = true;
    bool freeTrafficNet = true;
    base::Value messageNotifyData = base::Value::dict();  // unread counts by source
    std::weak_ptr<uikit::ViewController> sharePopViewController;  // not retained

    // The gateway address in use. Only a gateway address (isGatewayAddress) is
    // accepted; any other value leaves the previous one in place (answers whether it was taken).
    const std::string& freeFlowIp() const { return freeFlowIp_; }
    bool setFreeFlowIp(const std::string& address);
    // No gateway known: requests go to the built-in default.
    void clearFreeFlowIp() { freeFlowIp_.clear(); }

    void setShareMovieController(const std::shared_ptr<uikit::ViewController>& c) { shareMovieController = c; }
    void setSharePopViewController(const std::shared_ptr<uikit::ViewController>& c) { sharePopViewController = c; }

    // ---- Class operations ----

    // Registers "ChannelId" and "AppId" of Config.plist in the volatile defaults
    // (once per process; nothing is written to disk).
    static void registerDefaults();
    static std::string AnalyticsChannelId();
    // The service's channel id: only an integer text is answered ("" otherwise),
    // since it is written unquoted into the device information.
    static std::string KoramiChannelId();
    static std::string AnalyticsAppKeyId();
    static std::string App_Secret();
    static std::string App_Key();
    static std::string App_Id();

    // Other settings of Config.plist ("Settings" dictionary): hosts, the default
    // gateway, the WeChat identifier and install page, analytics install ping,
    // play-statistics constant.
    static std::string setting(const std::string& key);
    // One social network's settings: "Settings" > "SNS" > "Sina" | "QQ" |
    // "Tencent" | "Renren" (host, keys, secrets, redirect address...); an empty
    // dictionary when absent.
    static base::Value snsSettings(const std::string& network);
    static std::string contentBase();   // "http://host/" of the catalogue reads
    static std::string apiHost();       // host name of the API
    static std::string apiBasePlain();  // "http://<apiHost>/"
    static std::string apiBaseSecure(); // "https://<apiHost>/"
    // The API base a caller uses: plain HTTP while the server reports "WAP"
    // and the device is on the cellular network, HTTPS otherwise.
    static std::string apiBase();
    // The device reaches the internet through the cellular network, not Wi-Fi.
    static bool onCellular();
    static std::string defaultGateway();  // built-in gateway address (dotted quad)
    static std::string weixinAppId();
    static std::string weixinInstallUrl();  // the page from which WeChat can be installed
    static std::string urlScheme();         // the scheme of the URLs that open an MV or a 澜单 here
    // The application's identifier in the store, and the address of its user
    // reviews in the store application: "AppReviewUrl" (the store host, path
    // and query) with "%@" standing for the identifier. The More menu and the
    // home page's rating prompt both open it.
    static std::string appStoreId();
    static std::string appReviewUrl();
    static std::string webSite();           // "http://host/" of the service's web pages (share links)
    static std::string playerBase();        // "http://host/" of the service's players (Qzone's player links)

    // The social networks' settings ("SNS" > "Sina" | "QQ" | "Tencent" |
    // "Renren" > key): each network's host, application key, secret or
    // identifier and redirect address. They are handed to the client libraries
    // and never written to the user defaults or the log.
    static std::string snsSetting(const std::string& network, const std::string& key);
    static std::string sinaHost();
    static std::string sinaAppKey();
    static std::string sinaAppSecret();
    static std::string sinaRedirectUri();
    static std::string sinaOfficialUserId();  // the numeric id of the official account to follow
    static std::string qqHost();
    static std::string qqAppId();
    static std::string qqAppKey();
    static std::string qqRedirectUri();
    static std::string tencentHost();
    static std::string tencentAppKey();
    static std::string tencentAppSecret();
    static std::string tencentRedirectUri();
    static std::string tencentClientIp();  // the client IPv4 sent with every post
    static std::string renrenHost();
    static std::string renrenApiKey();
    static std::string renrenSecret();
    static std::string renrenAppId();
    static std::string renrenRedirectUri();
    // The longest login token, code or id the client takes ("MaxTokenBytes";
    // base::kDefaultMaxTokenBytes when unset).
    static std::size_t maxTokenBytes();

    // Clears what was fetched outside the free-traffic route: pauses waiting and
    // running downloads (stopping their transfers) and empties the stored media
    // addresses of every download and history entry, then saves the store and
    // tells whoever shows the downloads (the downloads-changed hook). Without a
    // store every queued download is stopped.
    static void clearNotFreeFlowData();
    // The download engine installs how a queued download is stopped without
    // report: one MV's (by id) or, with nullopt, every one.
    static void setDownloadCancelHook(std::function<void(std::optional<long long> videoId)> hook);
    static void cancelQueuedDownload(std::optional<long long> videoId);
    // The download engine installs how the screens hear that the download
    // records were changed here, so that they show the stored states.
    static void setDownloadsChangedHook(std::function<void()> hook);

    // Play-statistics token; nullopt for nil or empty input.
    static std::optional<std::string> s2kString(const std::optional<std::string>& input);
    // Free bytes of the file system holding the sandbox; -1 when unreadable.
    static std::int64_t freeDiskSpaceInBytes();
    static bool isAdvancedDevice();
    static bool isAdvancedDevice(const std::string& platformString);
    // Starts usage analytics and sends the install ping once per installation.
    static void analyticsSetConfig();

    // True for a canonical dotted-quad IPv4 text ("10.0.0.172"): four parts
    // 0..255, without leading zeros.
    static bool isDottedQuad(const std::string& text);
    // A dotted quad that may be the gateway: a unicast address outside 0/8,
    // 127/8, 169.254/16 and 224/3.
    static bool isGatewayAddress(const std::string& text);
    // The user default (a boolean) telling whether the stored gateway address
    // "freeFlowIp" was learned while the device was on the cellular network,
    // the only network the operator's plain-HTTP route exists on.
    static constexpr const char* kGatewayOnCellularKey = "freeFlowIpOnCellular";
    static bool gatewayLearnedOnCellular();

private:
    ShareConfig() = default;
    std::string freeFlowIp_;
};
