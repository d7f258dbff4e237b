#pragma once
// The WeChat client library, with the WeChat application on the same device
// standing in for itself. The application registers its identifier, asks
// whether WeChat is installed and supports messaging, sends message requests,
// and answers WeChat's requests for content with responses. WeChat asks for
// content by opening the application with a URL that this library made; the
// application hands incoming URLs back here, and only such a URL, once, becomes
// a request for its delegate. Everything sent is recorded in order; tests and
// the shell set the flags and make WeChat ask.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

// A video message: what the application sends to WeChat.
struct WeChatMessage {
    std::string title;
    std::string description;
    std::optional<std::string> thumbnail;  // picture bytes; none when the sender has no picture
    std::string videoUrl;
};

// Where WeChat puts a message; Default lets WeChat choose (its default conversation).
enum class WeChatScene { Default, Session, Timeline };
const char* sceneName(WeChatScene scene);

// A request from WeChat to the application.
struct WeChatRequest {
    enum class Kind {
        GetMessage,   // WeChat asks the application for content to send
        ShowMessage,  // WeChat asks the application to show a message
    };
    Kind kind = Kind::GetMessage;
};

class WeChatDelegate {
public:
    virtual ~WeChatDelegate() = default;
    // A request WeChat sent through a URL handed to handleOpenURL.
    virtual void onReq(const WeChatRequest& request) = 0;
};

class WeChatClient {
public:
    struct Sent {
        enum class Kind {
            MessageRequest,       // a new message for WeChat
            MessageResponse,      // the content WeChat asked for
            ShowMessageResponse,  // the empty answer (the user backed out)
        };
        Kind kind = Kind::MessageRequest;
        WeChatMessage message;        // empty for ShowMessageResponse
        bool textOnly = false;
        WeChatScene scene = WeChatScene::Default;  // requests only
        bool requestPending = false;  // a request from WeChat was waiting for an answer
        bool accepted = false;        // WeChat took it (the send answered true)
    };
    static const char* kindName(Sent::Kind kind);

    static WeChatClient& shared();
    // Back to a fresh library: nothing registered, installed and supported, no
    // install address, nothing pending or sent.
    void reset();

    // ---- The application's side ----
    // Registers the application's identifier (false, and nothing changes, when empty).
    bool registerApp(const std::string& appId);
    const std::string& registeredAppId() const { return appId_; }
    // Every identifier registered, in order.
    const std::vector<std::string>& registrations() const { return registrations_; }

    bool isInstalled() const { return installed_; }
    bool isApiSupported() const { return apiSupported_; }
    // The page from which WeChat can be installed.
    const std::string& installUrl() const { return installUrl_; }

    // A URL the application was opened with. True only for a request URL this
    // library made, the first time it comes back: the delegate (when still
    // there) gets the request, which then waits for a response. Any other text
    // answers false and calls nothing.
    bool handleOpenURL(const std::string& url, const std::weak_ptr<WeChatDelegate>& delegate);
    bool hasPendingRequest() const { return pending_.has_value(); }

    // Sends a message to WeChat. True when WeChat took it: an identifier is
    // registered and WeChat is installed and supports messaging.
    bool sendMessageRequest(const WeChatMessage& message, bool textOnly,
                            WeChatScene scene = WeChatScene::Default);
    // Answers the pending request with the message, or with nothing. True when
    // WeChat took it, which needs a pending request as well; the pending
    // request is answered either way.
    bool sendMessageResponse(const WeChatMessage& message, bool textOnly);
    bool sendShowMessageResponse();

    // Everything sent, oldest first (the newest 100 at least, 200 at most).
    static constexpr size_t kSentKept = 100;
    const std::vector<Sent>& sent() const { return sent_; }

    // ---- Driving (tests and the shell) ----
    void setInstalled(bool v) { installed_ = v; }
    void setApiSupported(bool v) { apiSupported_ = v; }
    void setInstallUrl(std::string url) { installUrl_ = std::move(url); }
    // A URL with which WeChat asks the application; "" when no identifier is registered.
    std::string makeRequestURL(WeChatRequest::Kind kind = WeChatRequest::Kind::GetMessage);
    // WeChat asks the application for content: opens it with a request URL
    // through uikit::Application::deliverOpenURL. Answers the application's
    // answer (false, with nothing opened, when WeChat is not installed or no
    // identifier is registered).
    bool requestContent();

private:
    WeChatClient() = default;
    bool canSend() const { return !appId_.empty() && installed_ && apiSupported_; }
    bool respond(Sent entry);

    std::string appId_;
    std::vector<std::string> registrations_;
    bool installed_ = true;
    bool apiSupported_ = true;
    std::string installUrl_;
    std::map<std::string, WeChatRequest::Kind> issued_;  // request URLs not come back yet
    std::optional<WeChatRequest> pending_;
    std::vector<Sent> sent_;
};

}  // namespace sdk
