// The stand-in's weekly chart paths, spoken to over HTTP as the chart tab does.

#include <gtest/gtest.h>

#include "net/Request.h"
#include "support/Harness.h"

namespace {

// Queries the service's chart paths over HTTP on the content host and checks the parsed JSON
// replies. ask posts the form fields, waits for the harness to finish the request and parses the
// body, failing the test but still parsing when the wait does not finish; codes collects each
// period's dateCode in order. Chart data is also driven directly through charts() to publish
// further weeks and reset them.
class ChartRoutesTest : public krmtest::HarnessTest {
protected:
    base::Value ask(const std::string& path, std::vector<std::pair<std::string, std::string>> form = {}) {
        auto r = net::Request::create(krmtest::Harness::url(krmtest::kContentHost, path));
        for (const auto& [k, v] : form) r->addPostValue(k, v);
        r->startAsynchronous();
        EXPECT_TRUE(harness.waitFor(r)) << path;
        return base::Value::parseJSON(r->responseString());
    }
    static std::vector<long long> codes(const base::Value& periods) {
        std::vector<long long> out;
        for (const auto& p : periods.items()) out.push_back(p.longLongValue("dateCode"));
        return out;
    }
};

TEST_F(ChartRoutesTest, AreasChartsAndTheirNeighbours) {
    base::Value areas = ask("qchart/get_qchart_areas.json");
    // Five areas, the one at index 1 being HT.
    ASSERT_EQ(areas.size(), 5u);
    EXPECT_EQ(areas[1].stringValue("code"), "HT");
    EXPECT_EQ(areas[1].stringValue("name"), "港台");

    // Without a datecode the newest ML period comes back: 2013 week 12, so dateCodes are year
    // times 100 plus week and there is no nextDateCode.
    base::Value newest = ask("qchart/show.json", {{"area", "ML"}});
    EXPECT_EQ(newest.intValue("year"), 2013);
    EXPECT_EQ(newest.intValue("no"), 12);
    EXPECT_EQ(newest.stringValue("beginDateText"), "03.19");
    EXPECT_EQ(newest.stringValue("endDateText"), "03.25");
    EXPECT_EQ(newest.longLongValue("prevDateCode"), 201311);
    EXPECT_FALSE(newest.has("nextDateCode"));
    ASSERT_EQ(newest.arrayValue("videos").size(), 20u);
    for (const auto& mv : newest.arrayValue("videos").items()) EXPECT_EQ(mv.stringValue("area"), "ML");

    // 201241 is the oldest ML period, so prevDateCode reads 0 while nextDateCode is the following
    // week.
    base::Value oldest = ask("qchart/show.json", {{"area", "ML"}, {"datecode", "201241"}});
    EXPECT_EQ(oldest.intValue("year"), 2012);
    EXPECT_EQ(oldest.intValue("no"), 41);
    EXPECT_EQ(oldest.longLongValue("prevDateCode"), 0);
    EXPECT_EQ(oldest.longLongValue("nextDateCode"), 201242);
    // Each period ranks the area's MVs its own way.
    EXPECT_NE(oldest["videos"][0].longLongValue("id"), newest["videos"][0].longLongValue("id"));

    // An unknown area, no area, a datecode with trailing letters, and 201313 past the newest
    // period each give an error with a message.
    for (const auto& form : std::vector<std::vector<std::pair<std::string, std::string>>>{
             {{"area", "XX"}}, {}, {{"area", "ML"}, {"datecode", "201301x"}}, {{"area", "ML"}, {"datecode", "201313"}}}) {
        base::Value reply = ask("qchart/show.json", form);
        EXPECT_TRUE(reply.has("error_code")) << reply.toJSON();
        EXPECT_FALSE(reply.stringValue("display_message").empty());
    }
    EXPECT_TRUE(ask("qchart/period.json", {{"area", "XX"}}).has("error_code"));
    EXPECT_TRUE(ask("qchart/period.json", {{"area", "ML"}, {"datecode", "-1"}}).has("error_code"));
}

TEST_F(ChartRoutesTest, PeriodsComeNewestFirstAndOnlyNewerOnesOldestFirstAfterADatecode) {
    base::Value all = ask("qchart/period.json", {{"area", "KR"}});
    EXPECT_EQ(codes(all["periods"]),
              (std::vector<long long>{201304, 201303, 201302, 201301, 201252, 201251, 201250, 201249}));
    EXPECT_EQ(all["years"], base::Value::array({2013, 2012}));
    EXPECT_EQ(all["periods"][0].stringValue("beginDateText"), "01.22");

    // Two weeks published while the service runs come after the stored datecode, oldest first.
    EXPECT_EQ(harness.service().charts().publishNext("KR").longLongValue("dateCode"), 201305);
    harness.service().charts().publishNext("KR");
    base::Value newer = ask("qchart/period.json", {{"area", "KR"}, {"datecode", "201304"}});
    EXPECT_EQ(codes(newer["periods"]), (std::vector<long long>{201305, 201306}));
    EXPECT_EQ(newer["years"], base::Value::array({2013}));
    // show.json now defaults to the newest published week, 6.
    EXPECT_EQ(ask("qchart/show.json", {{"area", "KR"}}).intValue("no"), 6);
    base::Value none = ask("qchart/period.json", {{"area", "KR"}, {"datecode", "201306"}});
    EXPECT_TRUE(none["periods"].empty());
    EXPECT_TRUE(none["years"].empty());

    // A new year after week 52; a reset forgets what was published.
    base::Value period;
    // From 201306, 46 more weeks reach 201352, so the 47th is 201401, starting on 01.01.
    for (int i = 0; i < 47; ++i) period = harness.service().charts().publishNext("KR");
    EXPECT_EQ(period.longLongValue("dateCode"), 201401);
    EXPECT_EQ(period.stringValue("beginDateText"), "01.01");
    harness.service().charts().reset();
    // The reset brings KR back to its eight stored periods.
    EXPECT_EQ(harness.service().charts().periods("KR").size(), 8u);
}

}  // namespace
