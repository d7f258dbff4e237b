/*
 * Turns a numeric transfer error code into a short English label for logs; codes without a case,
 * such as 7, 10 or any negative number, come back as "unknown error".
 */
#include "net/NetError.h"

namespace net {

const char* errorName(int code) {
    switch (code) {
        case NoError: return "no error";
        case ConnectionFailure: return "connection failure";
        case TimedOut: return "timed out";
        case AuthenticationNeeded: return "authentication needed";
        case Cancelled: return "cancelled";
        case BadURL: return "bad URL";
        case InternalError: return "internal error";
        case FileError: return "file error";
        case TooManyRedirects: return "too many redirects";
        case CompressionError: return "compression error";
        case SecurityFailure: return "security failure";
        case BadReply: return "bad reply";
        case HttpStatusError: return "HTTP status error";
        case ReplyTooLarge: return "reply too large";
        // Every result is a string literal, so the pointer stays valid for the life of the
        // process.
        default: return "unknown error";
    }
}

}  // namespace net
