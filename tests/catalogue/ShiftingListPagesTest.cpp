// The MV tab, the playlists tab and the artist page against a live catalogue
// that changes between two pulls, over real HTTP on the manual clock: a page
// that repeats a record the list holds, and a page holding a record the list
// cannot show. The next offset counts what the server sent; no row is listed
// twice; the list still ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalogue/DetailArtistViewController.h"
#include "catalogue/MVViewController.h"
#include "catalogue/MusicListViewController.h"
#include "base/SharedState.h"
#include "support/Harness.h"
#include "ui/CustomNavigation.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

using namespace uikit;
using base::Value;
using service::Fault;

namespace {

constexpr long long kArtist = 501;  // 45 MVs: three pages

class ShiftingListPagesTest : public krmtest::HarnessTest {
public:
    void TearDown() override {
        if (window) window->setHidden(true);
        harness.service().clearFaults();
    }

    // The screen at the root of tab `tab` of a tab bar, as the library page leaves it.
    template <class Screen>
    void openInTab(size_t tab) {
        auto screen = std::make_shared<Screen>();
        std::vector<ViewControllerPtr> roots;
        for (size_t i = 0; i <= tab; ++i)
            roots.push_back(std::make_shared<NavigationController>(
                i == tab ? ViewControllerPtr(screen) : std::make_shared<ViewController>()));
        auto tabs = std::make_shared<TabBarController>();
        tabs->setViewControllers(roots);
        tabs->setSelectedIndex(tab);
        show(tabs);
        keep(screen);
    }
    // The artist page pushed over an opener's list, as the lists push it.
    void openArtist() {
        auto opener = std::make_shared<ViewController>();
        auto nav = std::make_shared<NavigationController>(opener);
        show(nav);
        auto page = std::make_shared<DetailArtistViewController>();
        Value artist = harness.service().catalogue().artist(kArtist).deepCopy();
        artist.set("sub", false);
        page->artistDict = artist;
        CustomNavigation::pushViewController(*nav, page, ViewAnimationTransition::FlipFromLeft);
        keep(page);
    }

    std::shared_ptr<TableViewControl> engine() const { return engine_(); }
    bool waitRows(size_t rows) {
        return harness.runUntil([&] {
            harness.advance(0.1);
            return engine() && engine()->dataAry.size() == rows;
        });
    }
    // A finger pulls past the end of the list; the list takes touches again a second later.
    void pullUp() {
        auto& table = *table_();
        table.setContentOffset(Point{0, table.contentSize().height - table.frame().size.height});
        Finger::drag({160, 400}, {160, 250}, 0.25, 10);
    }
    void settle() { harness.advance(1.5); }
    // The screen goes and the client starts again with nothing cached.
    void relaunch() {
        window->setHidden(true);
        window.reset();
        harness.service().clearRequests();
        base::resetSharedState();
    }

    // The ids of the rows listed, in order.
    std::vector<std::string> rowIds() const {
        std::vector<std::string> ids;
        for (const auto& row : engine()->dataAry.items()) ids.push_back(row["id"].stringValue());
        return ids;
    }
    // The table shows as many rows as the list holds (plus nothing else).
    int tableRows() const { return table_()->numberOfRowsInSection(0); }
    bool footerInTable() const {
        auto footer = engine()->floorRefreshHeaderView();
        return footer && footer->superviewRaw() == table_().get();
    }

    std::shared_ptr<Window> window;

private:
    void show(const ViewControllerPtr& root) {
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    template <class Screen>
    void keep(const std::shared_ptr<Screen>& screen) {
        std::weak_ptr<Screen> weak = screen;
        engine_ = [weak] {
            auto s = weak.lock();
            return s ? s->tableViewControl : nullptr;
        };
        table_ = [weak] {
            auto s = weak.lock();
            return s ? s->theTableView : nullptr;
        };
    }

    std::function<std::shared_ptr<TableViewControl>()> engine_;
    std::function<std::shared_ptr<TableView>()> table_;
};

// One screen's list: where its pages come from and what they look like.
struct ListScreen {
    const char* name;
    const char* firstPath;  // the first page
    const char* morePath;   // a further page
    const char* listKey;
    bool cachesPages;  // a new instance shows every page loaded so far
    std::function<Value(service::Service&)> all;  // the server's list, in its order
    // The first page's body holding these records, of a list of `total`.
    std::function<Value(service::Service&, const Value& records, long long total)> firstBody;
    std::function<void(ShiftingListPagesTest&)> open;
};

Value listBody(const char* key, const Value& records, long long total) {
    return Value::dict({{key, records}, {"totalCount", total}});
}

Value slice(const Value& all, size_t from, size_t count) {
    Value out = Value::array();
    for (size_t i = from; i < from + count && i < all.size(); ++i) out.append(all[i]);
    return out;
}

const std::vector<ListScreen>& screens() {
    static const std::vector<ListScreen> list = {
        {"the MV tab", "video/list.json", "video/list.json", "videos", true,
         [](service::Service& s) { return s.catalogue().mvsInArea("ML"); },
         [](service::Service&, const Value& records, long long total) { return listBody("videos", records, total); },
         [](ShiftingListPagesTest& t) { t.openInTab<MVViewController>(1); }},
        {"the playlists tab", "playlist/list.json", "playlist/list.json", "playLists", true,
         [](service::Service& s) { return s.catalogue().playlists(); },
         [](service::Service&, const Value& records, long long total) { return listBody("playLists", records, total); },
         [](ShiftingListPagesTest& t) { t.openInTab<MusicListViewController>(3); }},
        {"the artist page", "artist/show.json", "video/list_by_artist.json", "videos", false,
         [](service::Service& s) { return s.catalogue().mvsOfArtist(kArtist); },
         [](service::Service& s, const Value& records, long long total) {
             Value artist = s.catalogue().artist(kArtist).deepCopy();
             artist.set("sub", false);
             Value body = listBody("videos", records, total);
             body.set("artist", artist);
             return body;
         },
         [](ShiftingListPagesTest& t) { t.openArtist(); }},
    };
    return list;
}

TEST_F(ShiftingListPagesTest, ARepeatedRecordIsListedOnceAndADroppedOneStillCountsInTheNextOffset) {
    for (const auto& screen : screens()) {
        SCOPED_TRACE(screen.name);
        auto& service = harness.service();
        const Value all = screen.all(service);
        ASSERT_GE(all.size(), 41u);
        const std::string lastOfFirst = all[19]["id"].stringValue();

        // One item joined the top between the two pulls: page 2 starts with page 1's last record.
        screen.open(*this);
        ASSERT_TRUE(waitRows(20));
        Value shifted = slice(all, 19, 20);
        service.setFault(screen.morePath,
                         Fault::withBody(listBody(screen.listKey, shifted, static_cast<long long>(all.size()) + 1).toJSON())
                             .once());
        settle();
        pullUp();
        ASSERT_TRUE(waitRows(39));
        EXPECT_EQ(service.lastRequest(screen.morePath).field("offset"), "20");
        std::vector<std::string> ids = rowIds();
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "a row listed twice";
        EXPECT_EQ(std::count(ids.begin(), ids.end(), lastOfFirst), 1);
        EXPECT_EQ(tableRows(), 39);
        if (screen.cachesPages) {
            // A new instance shows the cached pages as the list showed them.
            screen.open(*this);
            ASSERT_TRUE(waitRows(39));
            EXPECT_EQ(rowIds(), ids);
        }
        // The next page starts after the 40 records the server sent.
        const size_t asked = service.requestCount(screen.morePath);
        settle();
        pullUp();
        ASSERT_TRUE(harness.waitForServiceRequests(screen.morePath, asked + 1));
        EXPECT_EQ(service.lastRequest(screen.morePath).field("offset"), "40");
        relaunch();

        // A first page holding one record the list cannot show (null).
        Value first = slice(all, 0, 20);
        first.mutableItems()->at(5) = Value();
        service.setFault(screen.firstPath,
                         Fault::withBody(screen.firstBody(service, first, static_cast<long long>(all.size())).toJSON())
                             .once());
        screen.open(*this);
        ASSERT_TRUE(waitRows(19));
        settle();
        pullUp();
        ASSERT_TRUE(waitRows(39));
        EXPECT_EQ(service.lastRequest(screen.morePath).field("offset"), "20");
        // The list ends after the server's last record: no further page is asked for.
        for (size_t offset = 40; offset < all.size(); offset += 20) {
            settle();
            pullUp();
            ASSERT_TRUE(waitRows(std::min(all.size(), offset + 20) - 1));
            EXPECT_EQ(service.lastRequest(screen.morePath).field("offset"), std::to_string(offset));
        }
        const size_t sent = service.requestCount(screen.morePath);
        settle();
        pullUp();
        settle();
        EXPECT_EQ(service.requestCount(screen.morePath), sent);
        EXPECT_EQ(engine()->dataAry.size(), all.size() - 1);
        relaunch();
    }
}

// A further page with no records under a total that says more: the list ends
// there, and further pulls ask for nothing.
TEST_F(ShiftingListPagesTest, AnEmptyPageEndsTheListWhateverTotalItClaims) {
    for (const auto& screen : screens()) {
        SCOPED_TRACE(screen.name);
        auto& service = harness.service();
        screen.open(*this);
        ASSERT_TRUE(waitRows(20));
        service.setFault(screen.morePath, Fault::withBody(listBody(screen.listKey, Value::array(), 45).toJSON()));
        const size_t asked = service.requestCount(screen.morePath);
        settle();
        pullUp();
        ASSERT_TRUE(harness.waitForServiceRequests(screen.morePath, asked + 1));
        EXPECT_EQ(service.lastRequest(screen.morePath).field("offset"), "20");
        ASSERT_TRUE(harness.runUntil([&] {
            harness.advance(0.1);
            return !engine()->isFloorReloading();
        })) << "the empty page answered";
        for (int pull = 0; pull < 2; ++pull) {
            settle();
            pullUp();
        }
        EXPECT_FALSE(harness.waitForServiceRequests(screen.morePath, asked + 2, 0.5)) << "one empty page, then nothing";
        EXPECT_EQ(engine()->dataAry.size(), 20u);
        EXPECT_FALSE(footerInTable()) << "no more to offer";
        service.clearFaults();
        relaunch();
    }
}

}  // namespace
