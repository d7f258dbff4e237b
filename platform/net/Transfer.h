#pragma once
// Internal: one transfer as the network thread sees it. Not part of the API.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/Headers.h"
#include "net/NetError.h"
#include "net/NetSettings.h"
#include "net/Request.h"

namespace net {

// Everything the network thread needs, copied when the transfer starts.
struct TransferConfig {
    std::string url;
    std::string method;
    bool hasBody = false;
    std::string body;
    std::string contentType;
    std::vector<std::string> headers;  // "Name: value"
    bool hasAuth = false;
    std::string user, password;
    bool acceptCompressed = true;
    std::string userAgent;
    double timeout = 10;
    std::int64_t maxReplyBytes = 0;  // 0 = none
    double deadline = 0;             // 0 = none
    double minimumSpeed = 0;         // 0 = none
    bool followRedirects = true;
    bool followOtherHosts = true;
    std::string expectedCertHost;
    std::string destinationPath, temporaryPath;
    bool allowResume = false;
    bool stream = false;  // into temporaryPath, from streamFrom, never moved
    std::int64_t streamFrom = 0;
    bool streamAppend = false;
    std::vector<ConnectTo> connectTo;
    std::string caFile;       // "" = the system's authorities
    std::string extraCaFile;  // trusted besides them, "" = none
    bool loopbackOnly = false;
};

struct Transfer {
    TransferConfig cfg;
    std::weak_ptr<Request> owner;

    // Cancel: set under mu; file writes and the final move happen under mu
    // and check it, so nothing is written once cancel() has returned.
    std::mutex mu;
    bool cancelled = false;

    // Network-thread state.
    void* easy = nullptr;
    void* headerList = nullptr;
    void* connectList = nullptr;
    double lastActivity = 0;  // steady seconds
    double startTime = 0;
    double speedWindowStart = 0;     // the span the minimum speed is measured over
    std::int64_t speedWindowBytes = 0;
    std::int64_t lastUpload = 0;
    bool headersDone = false;
    int headerStatus = 0;
    std::string headerStatusMessage;
    Headers headers;
    std::string body;
    std::int64_t bodyCap = -1;  // download error bodies are kept small
    // Downloads.
    bool isDownload = false;       // the body goes to a file (downloads and streams)
    bool isStream = false;
    std::int64_t resumeFrom = 0;   // size of the temporary file at start
    std::int64_t onDisk = 0;       // bytes in the temporary file now
    std::int64_t written = 0;      // bytes this transfer wrote to the file
    std::atomic<std::int64_t> fileCap{0};  // most bytes this transfer may write; 0 = none (set from the main loop)
    bool writeToFile = false;      // decided when the final headers arrive
    bool rangeComplete = false;    // 416 for exactly the file's size: it was complete
    std::FILE* file = nullptr;
    Error pendingError;            // decided by a callback, reported at the end
    std::int64_t pendingBytes = 0; // not reported yet
    bool firstReport = true;
    double lastReport = 0;
    std::int64_t contentLength = -1;
};

}  // namespace net

namespace net {
// The network thread (started on first use).
void engineStart(const std::shared_ptr<Transfer>& t);
// Marks the transfer cancelled (under its lock) and has the thread drop it.
void engineCancel(const std::shared_ptr<Transfer>& t);
// Seconds on a steady clock (network-thread bookkeeping).
double steadySeconds();
}  // namespace net
