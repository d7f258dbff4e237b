/*
 * Keeps each area's chart periods, grouped from chart_periods.json, behind a mutex and derives a
 * period's ranked MVs by rotating the area's catalogue MVs. load() builds the per-area lists,
 * periods() and indexOf() read them, publishNext() appends a computed week and reset() rebuilds
 * them from the fixture. Period lists and ranked rows are handed out as deep copies, so callers
 * never alter the stored lists.
 */
#include "service/Charts.h"

#include <chrono>
#include <cstdio>

#include "service/Catalogue.h"

namespace service {

namespace {

// "MM.DD" of a day of the year (0 is 1 January).
std::string monthDay(int year, int dayOfYear) {
    using namespace std::chrono;
    // Day 0 is 1 January; days past the year's end run into the next year, e.g. day 363 of a
    // non-leap year is 30 December.
    const year_month_day ymd{sys_days{std::chrono::year{year} / January / 1} + days{dayOfYear}};
    char text[8];
    // Eight bytes hold "MM.DD" and its terminator.
    std::snprintf(text, sizeof text, "%02u.%02u", static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

// Weeks begin on 1 January + 7 * (no - 1) days and last seven days, as in the fixture.
base::Value makePeriod(int year, int no) {
    // Example: year 2024, no 3 gives dateCode 202403, begin day 14 "01.15" and end day 20 "01.21".
    return base::Value::dict({
        {"year", year},
        {"no", no},
        {"dateCode", static_cast<long long>(year) * 100 + no},
        {"beginDateText", monthDay(year, 7 * (no - 1))},
        {"endDateText", monthDay(year, 7 * (no - 1) + 6)},
    });
}

}  // namespace

// load() runs here without the lock, before any other thread can reach the object; reset() takes
// the lock before calling it.
Charts::Charts(const Catalogue& catalogue) : catalogue_(catalogue) { load(); }

void Charts::load() {
    periods_.clear();
    for (const auto& p : catalogue_.chartPeriods().items()) {
        const std::string area = p.stringValue("area");
        // Rows without an area belong to no list and are skipped; "area" is then removed since the
        // map key already holds it.
        if (area.empty()) continue;
        base::Value period = p.deepCopy();
        period.remove("area");
        auto& list = periods_[area];
        if (list.isNull()) list = base::Value::array();
        list.append(period);
    }
}

base::Value Charts::periods(const std::string& area) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = periods_.find(area);
    return it == periods_.end() ? base::Value::array() : it->second.deepCopy();
}

long long Charts::indexOf(const std::string& area, long long dateCode) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = periods_.find(area);
    if (it == periods_.end()) return -1;
    for (size_t i = 0; i < it->second.size(); ++i)
        if (it->second[i].longLongValue("dateCode") == dateCode) return static_cast<long long>(i);
    return -1;
}

base::Value Charts::rankedVideos(const std::string& area, long long index) const {
    base::Value all = area.empty() ? base::Value::array() : catalogue_.mvsInArea(area);
    base::Value rows = base::Value::array();
    const size_t n = all.size();
    if (n == 0 || index < 0) return rows;
    // Each period starts seven MVs further on, wrapping: with 30 MVs, index 5 starts at 35 % 30 =
    // 5 and takes MVs 5 to 24; with 10 MVs only 10 rows come back.
    const size_t start = (static_cast<size_t>(index) * 7) % n;
    for (size_t i = 0; i < kChartRows && i < n; ++i) rows.append(all[(start + i) % n].deepCopy());
    return rows;
}

base::Value Charts::publishNext(const std::string& area) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = periods_.find(area);
    if (it == periods_.end() || it->second.empty()) return {};
    const base::Value newest = it->second[it->second.size() - 1];
    int year = newest.intValue("year");
    int no = newest.intValue("no") + 1;
    // A year holds 52 weeks here: week 52 of 2024 (202452) is followed by week 1 of 2025 (202501),
    // so the datecode still grows.
    if (no > 52) {
        ++year;
        no = 1;
    }
    base::Value period = makePeriod(year, no);
    it->second.append(period);
    return period.deepCopy();
}

void Charts::reset() {
    std::lock_guard<std::mutex> lock(mu_);
    load();
}

}  // namespace service
