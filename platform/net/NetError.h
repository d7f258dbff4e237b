#pragma once
// Transfer error codes of the HTTP client. The numbers are part of the
// contract: callers store and compare them (4 = cancelled is never retried).

#include <string>

namespace net {

enum ErrorCode : int {
    NoError = 0,
    ConnectionFailure = 1,     // no connection, connection dropped, short body
    TimedOut = 2,              // no progress within the request's time-out
    AuthenticationNeeded = 3,  // the server demanded credentials we could not give (401/407)
    Cancelled = 4,             // cancelled by anyone
    BadURL = 5,                // the URL could not be used (malformed, unsupported scheme)
    InternalError = 6,         // the transfer could not be set up
    FileError = 8,             // a download's partial or destination file could not be written or moved
    TooManyRedirects = 9,      // redirect limit reached, or a redirect the request does not allow: to another
                               // scheme than http/https, from https to http, or (when refused) to another host
    CompressionError = 11,     // a compressed reply could not be inflated
    SecurityFailure = 12,      // TLS: certificate chain or host name did not verify, or the handshake failed
    BadReply = 13,             // the server answered something that is not HTTP, or a range we did not ask for
    HttpStatusError = 14,      // a download answered with a status other than 2xx (the body is not stored)
    ReplyTooLarge = 15,        // the reply's body, once inflated, went over the request's limit (it is dropped)
};

struct Error {
    int code = NoError;
    std::string message;
    explicit operator bool() const { return code != NoError; }
};

// Short English name of a code ("cancelled", "timed out", ...), for logs.
const char* errorName(int code);

}  // namespace net
