// The weekly chart ("Q榜"): its areas, a period's ranked MVs and the list of
// an area's periods.

#include <set>

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

namespace {

Reply unknownArea() { return Reply::error(20601, "area has no chart", "该地区暂无榜单"); }

// A datecode sent as text: whole decimal digits only; -1 for anything else.
long long dateCodeParam(const ApiCall& call) {
    const std::string text = call.param("datecode");
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoll(text);
}

// Distinct years of the periods, in their order.
base::Value yearsOf(const base::Value& periods) {
    base::Value years = base::Value::array();
    std::set<long long> seen;
    for (const auto& p : periods.items())
        if (seen.insert(p.longLongValue("year")).second) years.append(p.longLongValue("year"));
    return years;
}

}  // namespace

Reply qchartAreas(ApiCall& call) { return Reply::json(call.service.catalogue().areas()); }

// One period's chart: the newest without "datecode"; the first period has
// "prevDateCode" 0 and the newest no "nextDateCode".
Reply qchartShow(ApiCall& call) {
    Charts& charts = call.service.charts();
    const std::string area = call.param("area");
    base::Value periods = charts.periods(area);
    if (periods.empty()) return unknownArea();
    long long index = static_cast<long long>(periods.size()) - 1;
    if (call.has("datecode")) {
        index = charts.indexOf(area, dateCodeParam(call));
        if (index < 0) return Reply::error(20602, "datecode is unknown", "该期榜单不存在");
    }
    const base::Value period = periods[static_cast<size_t>(index)];
    base::Value chart = base::Value::dict({
        {"videos", charts.rankedVideos(area, index)},
        {"year", period["year"]},
        {"no", period["no"]},
        {"beginDateText", period["beginDateText"]},
        {"endDateText", period["endDateText"]},
        {"prevDateCode", index > 0 ? periods[static_cast<size_t>(index - 1)]["dateCode"] : base::Value(0)},
    });
    if (static_cast<size_t>(index) + 1 < periods.size())
        chart.set("nextDateCode", periods[static_cast<size_t>(index + 1)]["dateCode"]);
    return Reply::json(chart);
}

// {"years", "periods"}: every period newest first; with "datecode" only the
// periods newer than it, oldest first (the client puts each in front of what
// it holds, so its list stays newest first).
Reply qchartPeriod(ApiCall& call) {
    const std::string area = call.param("area");
    base::Value all = call.service.charts().periods(area);
    if (all.empty()) return unknownArea();
    base::Value periods = base::Value::array();
    if (call.has("datecode")) {
        const long long since = dateCodeParam(call);
        if (since < 0) return Reply::error(20602, "datecode is unknown", "该期榜单不存在");
        for (const auto& p : all.items())
            if (p.longLongValue("dateCode") > since) periods.append(p);
    } else {
        for (size_t i = all.size(); i-- > 0;) periods.append(all[i]);
    }
    return Reply::json(base::Value::dict({{"years", yearsOf(periods)}, {"periods", periods}}));
}

}  // namespace service
