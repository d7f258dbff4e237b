/*
 * Writes one log line for a failed transfer; a null request logs code 0 with an empty message.
 */
#include "account/AccountRetry.h"

#include "Logging/TraceLog.h"

void AccountRetry::logFailure(const std::shared_ptr<net::Request>& failed) {
    const int code = failed ? failed->errorCode() : 0;
    TraceLog::log().logWithFormat("Failed %s with code %d and with userInfo %s", net::errorName(code), code,
                                  failed ? failed->error().message.c_str() : "");
}
