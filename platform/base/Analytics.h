#pragma once
// The usage-analytics recorder: what the product reports (start with key,
// policy and channel, update checks, page begin and end, events with labels)
// is kept in memory for tests and the shell (the newest kRecordsKept records
// at least, twice that at most, so that a long session runs in flat memory)
// and, when a log file is set,
// appended to it one line per record. Nothing is sent anywhere.

#include <string>
#include <vector>

namespace base {

class Analytics {
public:
    struct Record {
        std::string kind;   // "start", "checkUpdate", "beginPage", "endPage", "event"
        std::string name;   // app key, page name or event id
        std::string label;  // channel or event label ("" when none)
        double time = 0;    // wall time from the main run loop
    };

    static constexpr size_t kRecordsKept = 1000;

    static Analytics& shared();
    // Tests: forget everything recorded and the log file.
    static void reset();

    void start(const std::string& appKey, int reportPolicy = 0, const std::string& channelId = {});
    void checkUpdate();
    void beginLogPageView(const std::string& page);
    void endLogPageView(const std::string& page);
    void event(const std::string& eventId, const std::string& label = {});

    bool isStarted() const { return started_; }
    const std::string& appKey() const { return appKey_; }
    const std::string& channelId() const { return channelId_; }
    int reportPolicy() const { return policy_; }
    const std::vector<Record>& records() const { return records_; }
    // Records of one kind, in order.
    std::vector<Record> recordsOfKind(const std::string& kind) const;

    // Lines "time<TAB>kind<TAB>name<TAB>label" are appended here; "" turns the file off.
    void setLogFile(const std::string& path) { logFile_ = path; }

private:
    void add(const std::string& kind, const std::string& name, const std::string& label);
    bool started_ = false;
    std::string appKey_, channelId_;
    int policy_ = 0;
    std::vector<Record> records_;
    std::string logFile_;
};

}  // namespace base
