#pragma once
// The server client. One request at a time per instance: a new send cancels the
// one in flight. Replies reach the target on the main run loop; the target is
// held weakly, so a target that went away is never called, and cancelling (or
// destroying the client) detaches the transfer so that no callback follows.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "base/Value.h"

namespace net {
class Request;
}

// The parsed form of a request string "URL#METHOD#TOKEN".
struct RequestSpec {
    std::string url;
    std::string method = "POST";
    bool tokenWanted = true;

    static RequestSpec parse(const std::string& spec);
};

class DataRequest {
public:
    // The success operation receives the ReplyDictionary; the error operation the
    // failed transfer. An empty error operation means the target has none.
    using Success = std::function<void(base::Value reply)>;
    using Error = std::function<void(const std::shared_ptr<net::Request>& failed)>;

    DataRequest();
    ~DataRequest();
    DataRequest(const DataRequest&) = delete;
    DataRequest& operator=(const DataRequest&) = delete;

    // target: any object whose lifetime bounds the callbacks (held weakly). A
    // null target is allowed: the request goes out and is counted as any other,
    // and nothing is called back.
    template <class T>
    void sendWithError(const std::shared_ptr<T>& target, const std::string& spec, base::Value params,
                       Success success, Error error = {}) {
        std::string name = target ? typeName(typeid(*target)) : std::string("(null)");
        send(std::weak_ptr<const void>(std::static_pointer_cast<const void>(target)), std::move(name), spec,
             std::move(params), std::move(success), std::move(error));
    }
    void send(std::weak_ptr<const void> target, std::string targetName, const std::string& spec,
              base::Value params, Success success, Error error);

    void cacelRequest();

    // Seconds a send waits to connect or for the next byte of its answer (10
    // unless set); for the sends made after.
    void setTimeout(double seconds) { timeout_ = seconds; }

    // The transfer of the last send (null before the first); its parameters.
    const std::shared_ptr<net::Request>& req() const { return req_; }
    const base::Value& reqParam() const { return reqParam_; }

    // MD5 of the UTF-8 bytes as 32 upper-case hexadecimal digits.
    static std::string md5(const std::string& text);
    // "WIFI", "GPRS" or "NO_NET" from the reachability monitor, asked afresh.
    static std::string NetworkType();
    static bool isReachable();
    static bool isLogin();

    // ---- Request format, exposed for the callers that need one piece of it ----

    // The gateway address requests go to: the user default "freeFlowIp" when it is
    // a dotted quad, else the board's gateway address, else the built-in default.
    static std::string gatewayAddress();
    // Whether the request string is one of the two start-up calls that keep the API host.
    static bool isGatewayExempt(const std::string& spec);
    // Puts the gateway in place of host and port; nullopt when the URL has no
    // "//" or no "/" after the host.
    static std::optional<std::string> rewriteHost(const std::string& url, const std::string& gateway);
    // The host (without port) of a URL, "" when it has none.
    static std::string hostOf(const std::string& url);
    // "name version (model; system version; locale)", the version followed by
    // "rv:" and the build number when the two differ.
    static std::string userAgent();
    // The one-line device information text sent as "deviceinfo".
    static std::string deviceInfo();
    // Builds the form parameters of a send.
    static base::Value buildParams(const base::Value& callerParams, bool tokenWanted,
                                   const std::optional<std::string>& accessToken);
    // "k=v&k=v" with every key and value percent-encoded.
    static std::string formBody(const base::Value& params);
    // The form as logged: escapes decoded, the values of the token and of
    // password-like fields left out, long values cut.
    static std::string loggableForm(const base::Value& params);
    // Whether a send carries secrets: the Basic credentials and token of a
    // token request, or a password-like field.
    static bool carriesSecrets(bool tokenWanted, const base::Value& params);
    // Whether secrets may go over plain HTTP to the host: the configured hosts
    // and default gateway, or a stored gateway learned on the cellular network.
    // A send that would break this fails with SecurityFailure, unsent.
    static bool mayGoInClear(const std::string& host);
    // The ReplyDictionary for a completed transfer's body; success tells whether
    // it was a success (the only case that takes the "Network-Type" header).
    // An error always carries "error" (the server's, or a fixed text where it
    // sent only "error_code"): whether a reply is an error is decided here.
    static base::Value replyForBody(const std::string& body, bool* success = nullptr);
    // Whether a ReplyDictionary is the client's own for a body it could not
    // read (empty, or no JSON): the service may have acted on the request.
    static bool unreadable(const base::Value& reply);
    // Whether the reply last handed on ended the login its request carried
    // (the client deleted it before the target was called): the answer is
    // that login's own, not one that came after a change of login.
    bool endedItsLogin() const { return endedItsLogin_; }

private:
    // Whether the reply to the last send says that the login it carried has
    // ended (error 20314 on a request with the token that is still the
    // device's): the client then deletes the login on the device.
    bool endedLogin(const base::Value& reply) const;
    static std::string typeName(const std::type_info& type);
    void completed(const std::shared_ptr<net::Request>& request);
    void failed(const std::shared_ptr<net::Request>& request);

    std::weak_ptr<const void> target_;
    std::string targetName_;
    Success success_;
    Error error_;
    std::shared_ptr<net::Request> req_;
    base::Value reqParam_;
    double timeout_ = 10;
    bool endedItsLogin_ = false;
    // Shared with the transfer's callbacks: cleared on cancel and destruction.
    std::shared_ptr<bool> alive_;
};
