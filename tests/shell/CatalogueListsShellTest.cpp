// The catalogue's lists as a person tries them in the device shell: the
// subscribed artists paged past a subscription made in the finder, search
// results continued after a new search failed, a period picked again on the
// chart, and a home-page notification tapped on the home tab.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "InProcessShell.h"
#include "base/UserDefaults.h"

namespace {

class CatalogueListsShellTest : public krmtest::InProcessShellTest {
protected:
    void SetUp() override {
        InProcessShellTest::SetUp();
        startShell();
    }
    // How often the screen names the text.
    static size_t times(const std::string& screen, const std::string& text) {
        size_t n = 0;
        for (size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + text.size())) ++n;
        return n;
    }
    service::Service& service() { return *sh->service(); }
    // The names of the artists with these ids.
    std::set<std::string> names(long long from, long long to) {
        std::set<std::string> out;
        for (long long id = from; id <= to; ++id) out.insert(service().catalogue().artist(id).stringValue("name"));
        return out;
    }
};

TEST_F(CatalogueListsShellTest, ListsPageSearchesContinuePeriodsLoadAndPushesShow) {
    // 1. A user with 21 subscriptions.
    passGuide();
    script({"wait 1.5", "login fan21@krm.test subs1234", "tab 更多", "back", "wait 1"});

    // 2. The subscribed artists: `more` lists the 21st; one more from the finder
    // (a man, initial L, from 港台: 李晓东), back, pull up: 22, none twice.
    script({"row 1", "wait 1", "tap ArtistButton_Icon", "wait 1", "more", "wait 2"});
    EXPECT_EQ(service().lastRequest("artist/subscribe/me.json").field("offset"), "20");
    script({"tap AddArtist_Button", "wait 1", "tap Artist_SortSearch_Button", "pick 0 2", "pick 1 12", "pick 2 1"});
    std::string finder = script({"tap 确定", "wait 1"});
    ASSERT_TRUE(shows(finder, "李晓东")) << finder;
    EXPECT_TRUE(shows(script({"tap #10000", "idle", "wait 0.3"}), "订阅成功"));  // the tip, 0.2 s after the reply
    const std::string artists = script({"back", "wait 1", "more", "wait 2"});
    EXPECT_EQ(service().lastRequest("artist/subscribe/me.json").field("offset"), "21");
    EXPECT_EQ(times(artists, "李晓东"), 1u) << artists;
    EXPECT_EQ(times(artists, "王思远"), 1u) << artists;
    // The list held (the screen shows the end of it): 22 artists, none twice.
    std::set<std::string> held;
    size_t rows = 0;
    for (const auto& artist : ShareMemCache::getInstance().artistManageModuleCacheData().arrayValue("artist").items()) {
        held.insert(artist.stringValue("name"));
        ++rows;
    }
    EXPECT_EQ(rows, 22u);
    EXPECT_EQ(held, names(501, 522));

    // 3. Search 雨天's MVs; a new search for 星光乐队 fails; `more` continues 雨天.
    script({"tab MV", "wait 1", "tap Search", "wait 1", "tap 雨天", "wait 1"});
    script({"fault search/video.json error 20500", "tap UITextfield_Clear_Button", "tap SearchInputBackground",
            "type 星光乐队", "return", "wait 2", "fault clear", "more", "wait 2"});
    auto page = service().lastRequest("search/video.json");
    EXPECT_EQ(page.field("keyword"), "雨天");
    EXPECT_EQ(page.field("offset"), "20");
    const std::string results = script({"screen"});
    EXPECT_TRUE(shows(results, "周雨天")) << results;
    EXPECT_FALSE(shows(results, "非常抱歉")) << results;

    // 4. The chart: the period before, the newest again by re-selecting the tab,
    // then the period before picked: it loads.
    script({"tab Q榜", "wait 1", "tap QList_Left", "wait 1", "tab Q榜", "wait 1"});
    const size_t charts = service().requestCount("qchart/show.json");
    script({"tap 2013年 12期 (03.19 - 03.25)", "wait 1", "pick 1 1"});
    const std::string chart = script({"tap 确定", "wait 1"});
    EXPECT_EQ(service().requestCount("qchart/show.json"), charts + 1);
    EXPECT_EQ(service().lastRequest("qchart/show.json").field("datecode"), "201311");
    EXPECT_TRUE(shows(chart, "2013年 11期 (03.12 - 03.18)")) << chart;

    // 5. A home-page notification tapped on the home tab shows its item.
    // Pushes arrive only inside the user's hours: set the device clock to noon.
    script({"tab 首页", "wait 1", "device hour 12", "background"});
    script({R"(push {"dataType":"frontpage","aps":{"alert":"x","badge":1},"data":{"id":9001}})"});
    const std::string home = script({"push tap", "wait 1"});
    EXPECT_TRUE(shows(home, "午后咖啡")) << home;
    EXPECT_FALSE(base::UserDefaults::standard().exists("PUSH_DATA_HOMEPAGE"));
}

}  // namespace
