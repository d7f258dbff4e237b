#pragma once
// One share to one social network (ShareType 0 Sina Weibo, 1 Qzone, 2 Tencent
// Weibo, 3 Renren, 4 WeChat, 5 text message). A screen makes a fresh share
// object for each tap, with itself as delegate (not retained), asks
// isAuthorize and then publishes; a network that is not linked yet makes the
// share object call the delegate's shareNoAuthorize.
//
// A network counts as linked by its link markers in the user defaults. The
// three social-network publish operations let the user edit the text in the
// composer (Renren posts at once) and hand the post to the network's client
// library; its one answer shows as a tip.
// WeChat messages go to the WeChat client library.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/RunLoop.h"
#include "sdk/QQLogin.h"
#include "sdk/RenrenClient.h"
#include "sdk/SinaWeiboEngine.h"
#include "sdk/TencentWeiboApi.h"
#include "sdk/TencentWeiboAuth.h"
#include "ui/CueAlertView.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/Image.h"
#include "uikit/ViewController.h"

// The share object's delegate. Both operations are optional: the share object
// sends one only to a delegate that answers it (respondsToShareOperation).
class ShareDelegate {
public:
    enum class Operation { ShareNoAuthorize, DismissWithClickedButtonIndex };

    virtual ~ShareDelegate() = default;
    virtual bool respondsToShareOperation(Operation operation) const {
        (void)operation;
        return false;
    }
    // The network of this type is not linked.
    virtual void shareNoAuthorize(int type) { (void)type; }
    // The composer closed with this button (0 cancel, 1 confirm).
    virtual void dismissWithClickedButtonIndex(int index) { (void)index; }
};

class ShareUtil : public CueTextViewDelegate,
                  public sdk::SinaWeiboEngineDelegate,
                  public sdk::QQLoginDelegate,
                  public sdk::RenrenDelegate,
                  public sdk::RenrenRequestDelegate,
                  public sdk::TencentWeiboPublishDelegate,
                  public std::enable_shared_from_this<ShareUtil> {
public:
    enum Type { kSina = 0, kQzone = 1, kTencent = 2, kRenren = 3, kWeixin = 4, kMessage = 5 };
    static constexpr const char* kNoNetworkText = "网络无连接,请刷新重试!";
    static constexpr const char* kSharingText = "分享中";
    static constexpr const char* kTimeoutText = "网络连接超时, 分享失败!";
    // A share gives up this long after its indicator showed.
    static constexpr double kTimeoutSeconds = 30;
    static constexpr const char* kWeixinLinkSuffix = "&isXue=1";
    // Posted whenever a link or an unlink has ended, however it ended.
    static constexpr const char* kChangeSwitchStatusNotification = "changeSwitchStatus";

    // "sina", "qzone", "tencent", "renren"; "" for other types.
    static std::string networkName(int type);
    // The type of such a name; -1 for anything else.
    static int typeOfNetwork(const std::string& name);
    // Writes (linked) or removes a network's link markers, as a completed link
    // or an unlink does.
    static void setLinkMarkers(int type, bool linked);

    static std::shared_ptr<ShareUtil> initWithDelegate(const std::shared_ptr<uikit::ViewController>& delegate, int type);
    ShareUtil() = default;
    ~ShareUtil() override;

    std::shared_ptr<uikit::ViewController> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<uikit::ViewController>& d) { delegate_ = d; }
    int type() const { return type_; }
    void setType(int t) { type_ = t; }
    const std::shared_ptr<KRMLoadingHUD>& loadingView() const { return loadingView_; }

    // Whether the network is linked on this device: its markers, and a login
    // that has not expired. Renren's expiry test runs first, whatever the type.
    bool isAuthorize();
    // The networks' expiry tests (true: expired, or no login where that counts).
    bool isSinaAuthorizeExpired();
    bool isQzoneAuthorizeExpired();
    bool isTencentAuthorizeExpired();
    bool isRenRenAuthorizeExpired();

    // The networks' applications as the settings give them.
    static sdk::SocialAppConfig sinaApp();
    static sdk::SocialAppConfig qqApp();
    static sdk::SocialAppConfig tencentApp();
    static sdk::SocialAppConfig renrenApp();

    // Sina Weibo (type 0): text, an image or none, the link.
    void publishWeiBoTextWithImage(const std::string& text, const uikit::ImagePtr& image, const std::string& videoUrl);
    // Qzone (type 1): text, title, description, image address, link.
    void publishWeiBoTextWithImage(const std::string& text, const std::string& mvTitle,
                                   const std::string& mvDescription, const std::string& imageUrl,
                                   const std::string& videoUrl);
    // Tencent Weibo (type 2: the address is the image's) and Renren (type 3: the address is the page link).
    void publishWeiBoTextWithImage(const std::string& text, const std::string& url, const std::string& videoUrl);

    // The posts, once the composer is confirmed (Renren's at once).
    void publishTextWithImage(const std::string& text, const uikit::ImagePtr& image, const std::string& videoUrl);
    void publishTextWithImage(const std::string& text, const std::string& mvTitle, const std::string& mvDescription,
                              const std::string& imageUrl, const std::string& videoUrl);
    // Tencent Weibo with the image's address; Renren with the page link.
    void publishTextWithImage(const std::string& text, const std::string& url, const std::string& videoUrl);

    // Qzone's player link for a share link: the player base with "video/player/"
    // or "playlist/player/" by the first of those components in the link, then
    // its last component and "/v_0.swf".
    static std::string getQzoneSWF(const std::string& videoUrl);

    // The composer closed: passed on to the delegate.
    void dismissWithClickedButtonIndex(int index) override;

    // A tip on the delegate's view: look 0 success, 1 or 2 failure.
    void showTips(int look, const std::string& text);
    // The indicator with "分享中"; the first one starts the 30 s time-out.
    void showLoadingView();
    // The indicator goes and the time-out stops.
    void hideLoadingView();
    // The time-out fired: its message; the request runs on, and its result still shows.
    void shareTimeoutInterval(base::Timer& timer);
    bool isTimeoutRunning() const { return timeoutTimer_ != nullptr; }

    // ---- The client libraries' results of a post or a follow ----
    void engineRequestDidSucceed(sdk::SinaWeiboEngine& engine, const base::Value& result) override;
    void engineRequestDidFail(sdk::SinaWeiboEngine& engine, const sdk::SocialError& error) override;
    void qqAddShareResponse(sdk::QQLogin& login, const sdk::QQApiResponse& response) override;
    void publishSuccess() override;
    void publishError() override;
    void renrenRequestDidReturnResponse(sdk::RenrenClient& client, const base::Value& response) override;
    void renrenRequestFailWithError(sdk::RenrenClient& client, const sdk::SocialError& error) override;

    // ---- Linking (ShareUtilLinking.cpp) ----
    // After a Sina Weibo link, follow the official account at once, without asking.
    bool isShip() const { return isShip_; }
    void setIsShip(bool v) { isShip_ = v; }
    // The network's login view with its bar on the delegate's view (the share login page).
    void showAuthorizeView();
    void addBackViewAtTop();
    // The login bar's close button.
    void cancel();
    // Closes the login page (the delegate's modal dismissal); nothing when it has gone.
    void toBackViewController();
    // Unlinks the network: its markers go, then "changeSwitchStatus".
    void logout();
    // Writes every pair into the user defaults, then synchronises.
    static void saveInfoByDictionary(const base::Value& dictionary);
    // Removes only the switch key and the two credential keys of the network.
    static void removeLinkMarkers(int type);

    // What an address offered to the Tencent Weibo login page means. Only a
    // navigation to the configured redirect address (scheme, host and path)
    // carrying "access_token=" ends the login; an address without a token but
    // with "code=" is a refusal that still loads; anything else loads.
    struct TencentRedirect {
        enum class Kind { Load, Refusal, Login } kind = Kind::Load;
        std::string accessToken, openId, openKey, expiresIn;
        // The token, open id and open key are all there and not empty.
        bool complete() const { return !accessToken.empty() && !openId.empty() && !openKey.empty(); }
    };
    static TencentRedirect tencentRedirect(const std::string& url, const std::string& redirectUri);
    // The login roads, by network.
    void initSina();
    void initQzone();
    void initRenren();
    void initTencent();
    // Follows the official account on Sina Weibo.
    void shipMe();
    // The Sina Weibo users asked about following on this device ("SHIP_ME_SINA_USERIDS").
    static constexpr const char* kShipMeSinaUserIdsKey = "SHIP_ME_SINA_USERIDS";
    static constexpr const char* kOfficialScreenName = "澜声坊";
    // The follow request's path, as a failure's "request" names it.
    static constexpr const char* kFollowPath = "/2/friendships/create.json";
    // ---- end of linking ----

    // WeChat: 2 when installed and able to take the messages, 1 when its
    // messaging is not supported, 0 when it is not installed.
    static int weixinPublishStatus();
    static bool isWXAppInstalled();
    static bool isWXAppSupportApi();
    static std::string getWXAppInstallUrl();
    // Sends WeChat a video message; the link gets "&isXue=1".
    void publishWeixinTextWithVideo(const std::string& title, const std::string& description,
                                    const uikit::ImagePtr& thumbImage, const std::string& url);
    // Answers WeChat's pending request with the same message.
    void publishTextWithVideoFromWeixin(const std::string& title, const std::string& description,
                                        const uikit::ImagePtr& thumbImage, const std::string& url);

private:
    // ---- Linking's own state and helpers ----
    bool isShip_ = false;
    // The login clients and the link's own callbacks (ShareUtilLinking.cpp).
    struct Linking;
    std::shared_ptr<Linking> linking_;
    Linking& linking();
    // How a link ended.
    void linkCompleted(bool tipFirst);
    void linkEnded(const char* failureTip, bool close);
    void sinaLinked(const std::string& userId);
    // ---- end of linking ----

    // Closes the login page half a second later; the object lives until then.
    void closeLater();
    // The common start of a publish (network, type, link); false when it stops there.
    bool mayPublish(bool typeMatches);
    void compose(const std::string& text, int maxLength, std::function<void(const std::string& text)> post);
    std::shared_ptr<ShareDelegate> shareDelegate() const;

    std::weak_ptr<uikit::ViewController> delegate_;  // not retained
    int type_ = 0;
    std::shared_ptr<KRMLoadingHUD> loadingView_;
    std::shared_ptr<base::Timer> timeoutTimer_;  // keeps the object alive while it runs
    // The client objects this share object made, with it as their delegate.
    std::shared_ptr<sdk::SinaWeiboEngine> engine_;
    std::shared_ptr<sdk::QQLogin> qqLogin_;
    std::shared_ptr<sdk::RenrenClient> renren_;  // the process's one client
    std::shared_ptr<sdk::TencentWeiboAuth> tencentAuth_;
    std::shared_ptr<sdk::TencentWeiboApi> tencentApi_;
    std::vector<std::shared_ptr<uikit::View>> loginBar_;
};
