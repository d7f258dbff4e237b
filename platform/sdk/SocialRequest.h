#pragma once
// The libraries' HTTPS calls: one form request whose single answer (the
// reply, or the transfer's failure) reaches a callback on the main run loop.
// Redirects are not followed: the networks' APIs answer in place.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Value.h"
#include "net/FormEncoding.h"
#include "net/Request.h"
#include "sdk/SocialError.h"

namespace sdk {

struct SocialReply {
    int transportError = 0;  // net/NetError.h; 0 when a reply came
    int status = 0;
    std::string body;

    bool ok() const { return transportError == 0; }
    // The body read as JSON when it is an object, else null.
    base::Value object() const;
    SocialError transportFailure() const;
};

// How long a call waits for a connection or its next byte: the phone's
// default for its own loading, which the networks' libraries keep. A caller
// that gives up sooner (the share object's 30 s) runs its own timer and is
// still answered afterwards.
inline constexpr double kSocialCallTimeout = 60;

// Starts the call; the callback runs once (unless the request is cancelled).
net::Request::Ptr socialCall(const std::string& method, const std::string& url, const net::FormFields& fields,
                             std::function<void(const SocialReply&)> done);

// The value after the first "name=" in the address, up to the next "&" or
// "#" (or the end), percent-decoded; none when the name does not occur.
std::optional<std::string> valueAfter(const std::string& url, const std::string& name);
// The decoded pairs of an address's fragment.
net::FormFields fragmentFields(const std::string& url);
std::string fieldValue(const net::FormFields& fields, const std::string& name, bool* present = nullptr);

// A login's lifetime as a network hands it over: whole seconds above 0 and
// below 10^12 (some 30,000 years), as digits alone or, in a JSON reply, as a
// number without a fraction; none for anything else.
std::optional<long long> lifetimeSeconds(const std::string& text);
std::optional<long long> lifetimeSeconds(const base::Value& value);

// Seconds since 1970 on the main run loop's clock.
double wallNow();

}  // namespace sdk
