/*
 * Turns one transfer's progress report into the followed row's downloaded size, fraction done and
 * latest speed, books the new bytes as network traffic, and, when a cell is linked, writes the
 * bar, the percent and the speed into that cell.
 */
#include "playback/DownLoadProgress.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "Logging/TraceLog.h"
#include "core/DownVideo.h"
#include "core/NetworkFlowUtil.h"
#include "core/VideoInfo.h"
#include "playback/DownLoadTableViewCell.h"

void DownLoadProgress::request(const net::Request::Ptr& request, std::int64_t bytes) {
    auto& traffic = NetworkFlowUtil::getInstance();
    const auto& row = downVideoInfo;
    // A report from another transfer, or for a missing or deleted row, still counts all its bytes
    // as traffic but moves nothing else.
    if (request != progressReq || !row || row->isDeleted()) {
        traffic.setNetworkFlow(static_cast<double>(bytes));
        return;
    }
    row->clearRetryCount();
    const std::int64_t before = row->downedSize();
    std::int64_t downed, received;
    // Example: a row holding 4,000,000 bytes resumes and its first report says 4,500,000; downed
    // becomes 4,500,000 and received 500,000. The flag is then off, so a later report of 200,000
    // gives 4,700,000 and 200,000.
    if (row->isAfresh()) {
        // This report counts the whole file so far, what was on disk included.
        row->setIsAfresh(false);
        downed = bytes;
        received = bytes - before;
    } else {
        downed = before + bytes;
        received = bytes;
    }
    downspeedKB = static_cast<long>(received / 1024);
    const std::int64_t fileSize = row->fileSize();
    // With a file size of 0 the fraction keeps its previous value instead of dividing by zero.
    if (fileSize != 0) downPrgress = static_cast<float>(downed) / static_cast<float>(fileSize);
    if (downspeedKB < 0 || downPrgress > 1) {
        auto video = row->downVideo();
        TraceLog::log().logWithFormat("downVideo:%" PRId64 ",fileSize:%" PRId64 ",downedSize:%" PRId64,
                                      video ? video->videoId() : std::int64_t{0}, fileSize, downed);
    }
    row->setDownedSize(downed);
    // A negative received count, from a first report below what the row held, is booked as no
    // traffic.
    traffic.setNetworkFlow(static_cast<double>(std::max<std::int64_t>(0, received)));

    if (auto cell = downCell.lock()) {
        char text[64];
        cell->progressView->setProgress(downPrgress);
        std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(downPrgress) * 100);
        cell->percentLabel->setText(text);
        std::snprintf(text, sizeof text, "%ldkb/s", downspeedKB);
        cell->speedLabel->setText(text);
    }
}
