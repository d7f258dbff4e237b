/*
 * Each analytics call goes through the private add, which stamps the record with the main run
 * loop's wall time, trims the in-memory list with keepNewest, and appends one tab-separated line
 * when a log file is set. The single instance is a function-local static that shared hands out and
 * reset overwrites with a fresh object, which also clears the key, channel, started flag and log
 * path. start stores its settings before recording, so isStarted stays true until reset.
 */
#include "base/Analytics.h"

#include <cstdio>
#include <fstream>

#include "base/Bounded.h"
#include "base/RunLoop.h"

namespace base {

namespace {

Analytics& slot() {
    static Analytics a;
    return a;
}

// Tabs and line breaks in names would break the one-record-per-line log.
std::string oneLine(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

}  // namespace

Analytics& Analytics::shared() { return slot(); }

void Analytics::reset() { slot() = Analytics(); }

void Analytics::start(const std::string& appKey, int reportPolicy, const std::string& channelId) {
    started_ = true;
    appKey_ = appKey;
    policy_ = reportPolicy;
    channelId_ = channelId;
    add("start", appKey, channelId);
}

void Analytics::checkUpdate() { add("checkUpdate", {}, {}); }
void Analytics::beginLogPageView(const std::string& page) { add("beginPage", page, {}); }
void Analytics::endLogPageView(const std::string& page) { add("endPage", page, {}); }
void Analytics::event(const std::string& eventId, const std::string& label) { add("event", eventId, label); }

std::vector<Analytics::Record> Analytics::recordsOfKind(const std::string& kind) const {
    std::vector<Record> out;
    for (const auto& r : records_)
        if (r.kind == kind) out.push_back(r);
    return out;
}

void Analytics::add(const std::string& kind, const std::string& name, const std::string& label) {
    Record r{kind, name, label, RunLoop::main().wallNow()};
    records_.push_back(r);
    // With kRecordsKept at 1000, the 2000th record cuts the list back to its newest 1000, so
    // memory stays flat.
    keepNewest(records_, kRecordsKept);
    if (logFile_.empty()) return;
    std::ofstream out(logFile_, std::ios::app);
    // A log file that cannot be opened drops only this line; the record stays in memory.
    if (!out) return;
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", r.time);
    out << time << '\t' << kind << '\t' << oneLine(name) << '\t' << oneLine(label) << '\n';
}

}  // namespace base
