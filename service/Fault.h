#pragma once
// Scripted faults of the stand-in: what a path answers instead of its normal reply.

#include <cstdint>
#include <string>

#include "net/Headers.h"

namespace service {

struct Fault {
    enum class Kind {
        ErrorReply,   // the service's error dictionary {"error", "error_code", "display_message"}
        EmptyBody,    // 200 with an empty body
        Html,         // an HTML error page with the given status
        Body,         // a given body, content type and status (broken JSON, garbage)
        Delay,        // waits, then answers normally
        Late,         // does what was asked at once, then waits before it answers
        Hold,         // waits until Service::releaseHeld() (or stop), then answers normally
        Drop,         // sends the headers and dropAfterBytes bytes of the body, then closes
        Stall,        // media: sends dropAfterBytes bytes, waits until Service::releaseHeld(), then the rest
        NetworkType,  // answers normally with this "Network-Type"
        IgnoreRange,  // media: answers 200 with the whole file to a ranged request
        // Hostile peers:
        Stream,       // a chunked body of totalBytes, chunkBytes at a time every `seconds` (a drip, or a flood)
        Redirect,     // the status (307 by default) with "Location: body"
        Endless,      // media: 200 without a length, the file's header and bytes, then bytes for ever
        Longer,       // media: the file as if totalBytes longer than listed (its header and length say so)
    };
    Kind kind = Kind::ErrorReply;
    int status = 200;
    std::string errorCode;  // as text: "20314", or a number's text
    std::string error;
    std::string displayMessage;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    double seconds = 0;
    std::int64_t dropAfterBytes = 0;
    std::string networkType;  // NetworkType, and any reply kind when set
    net::Headers headers;     // added to the reply (Body, Stream)
    std::int64_t totalBytes = 0, chunkBytes = 0;
    int times = -1;  // how many requests it hits; -1 = until cleared

    static Fault errorReply(int code, std::string error, std::string displayMessage);
    static Fault emptyBody();
    static Fault html(int status = 500);
    static Fault withBody(std::string body, std::string contentType = "application/json; charset=utf-8", int status = 200);
    static Fault delay(double seconds);
    static Fault late(double seconds);
    static Fault hold();
    static Fault drop(std::int64_t afterBytes = 0);
    static Fault stall(std::int64_t afterBytes);
    static Fault withNetworkType(std::string type);
    static Fault ignoreRange();
    // A chunked body without a length: totalBytes of filler, chunkBytes every `seconds`.
    static Fault stream(std::int64_t totalBytes, std::int64_t chunkBytes, double seconds = 0);
    // A gzip body that inflates to inflatedBytes of zeros (a few hundred times smaller on the wire).
    static Fault gzipBomb(std::int64_t inflatedBytes);
    static Fault redirect(std::string location, int status = 307);
    static Fault endless();
    static Fault longer(std::int64_t extraBytes);

    // The reply claims this "Network-Type", whatever the service's own is.
    Fault& reportingNetworkType(std::string type) { networkType = std::move(type); return *this; }
    Fault& once() { times = 1; return *this; }
    Fault& count(int n) { times = n; return *this; }
};

}  // namespace service
