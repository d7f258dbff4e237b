#pragma once
// The weekly charts ("Q榜") of the stand-in: the periods each area has
// published, read from chart_periods.json, and the ranked MVs of a period.
// Tests and the shell can publish a newer period while the service runs;
// reset() goes back to the fixture. Values handed out are copies. Thread-safe.
//
// A period is {"year", "no", "dateCode", "beginDateText", "endDateText"}; a
// datecode is year * 100 + no, so a newer period has the larger one.

#include <map>
#include <mutex>
#include <string>

#include "base/Value.h"

namespace service {

class Catalogue;

class Charts {
public:
    // Rows of one period's chart (fewer when the area has fewer MVs).
    static constexpr size_t kChartRows = 20;

    explicit Charts(const Catalogue& catalogue);

    // The area's periods, oldest first (empty for an area without a chart).
    base::Value periods(const std::string& area) const;
    // The index of a period in periods(area), or -1.
    long long indexOf(const std::string& area, long long dateCode) const;
    // The ranked MVs of the period at the index, rank 1 first: the area's MVs
    // in catalogue order, each period starting further along.
    base::Value rankedVideos(const std::string& area, long long index) const;

    // Publishes the week after the area's newest period and answers it (null
    // for an area without a chart).
    base::Value publishNext(const std::string& area);
    void reset();

private:
    void load();

    const Catalogue& catalogue_;
    mutable std::mutex mu_;
    std::map<std::string, base::Value> periods_;  // area -> periods, oldest first
};

}  // namespace service
