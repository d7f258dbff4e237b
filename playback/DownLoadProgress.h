#pragma once
// One MV's download as the download engine follows it: its row, the transfer
// whose reports count, the fraction done, the speed of the latest report, and
// the downloads screen's cell that shows it, if any. Main run loop only.

#include <cstdint>
#include <memory>

#include "net/Request.h"

class DownVideo;
class DownLoadTableViewCell;

class DownLoadProgress {
public:
    std::shared_ptr<DownVideo> downVideoInfo;      // retained
    net::Request::Ptr progressReq;                 // the transfer it follows (retained)
    float downPrgress = 0;                         // fraction done, 0...1
    long downspeedKB = 0;                          // kilobytes counted by the latest report
    std::weak_ptr<DownLoadTableViewCell> downCell; // linked and unlinked by the downloads screen

    // A progress report: `bytes` added by the transfer since its previous
    // report (its first report counts from the start of the file). Only the
    // followed transfer moves the row; every report counts as traffic, the
    // followed one with only the bytes that newly came over the network.
    void request(const net::Request::Ptr& request, std::int64_t bytes);
};
