#pragma once
// A failure reported by a social network library: its domain and code, and,
// when the network's reply said why, a dictionary of what it said (for
// example "error_code" and "request"). A transport failure or a reply that
// could not be read carries no user information (a null value).

#include <string>

#include "base/Value.h"

namespace sdk {

extern const char* const kSocialErrorDomain;     // "SocialNetworkErrorDomain": the network refused
extern const char* const kSocialTransportDomain; // "SocialTransportErrorDomain": codes of net/NetError.h

// Codes of kSocialErrorDomain beside the networks' own error codes.
inline constexpr int kSocialErrorBadReply = -1;     // a reply of the wrong shape
inline constexpr int kSocialErrorBadRedirect = -2;  // a login redirect without the expected values
inline constexpr int kSocialErrorTimedOut = -3;     // no answer within the library's time-out
inline constexpr int kSocialErrorNotAuthorized = -4; // no valid authorisation to send with
inline constexpr int kSocialErrorNoView = -5;       // no view controller to show the login over

struct SocialError {
    std::string domain;
    int code = 0;
    std::string message;
    base::Value userInfo;  // a dictionary, or null

    bool hasUserInfo() const { return userInfo.isDict(); }

    // A failure of a library's own making (kSocialErrorDomain), without user information.
    static SocialError own(int code, std::string message);
    // What a network's reply says went wrong: its "error_code", "request" and
    // "error" in the user information when it is a JSON object carrying
    // "error_code"; otherwise no user information.
    static SocialError fromReply(int status, const base::Value& object);
};

}  // namespace sdk
