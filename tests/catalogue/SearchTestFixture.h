/*
 * Shared fixture for the search page tests: each test builds a fresh 320×480 window whose
 * navigation stack holds two plain screens, then pushes the search page and, if asked, the results
 * page on top. Every wait advances the manual clock in 0.1-second steps until a condition holds. A
 * request counts as finished through its request object, and on-screen text is read through the
 * screen reader.
 */
#pragma once
// The search pages against the stand-in: a window whose navigation stack is
// [library, tab screen] (plain screens), onto which the search page is pushed.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/Value.h"
#include "catalogue/SearchResultViewController.h"
#include "catalogue/SearchViewController.h"
#include "core/UserAccountInfo.h"
#include "support/Harness.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/ScreenReader.h"
#include "uikit/Window.h"

class SearchTest : public krmtest::HarnessTest {
public:
    // Hides the window and clears injected faults and finger state so the next test starts without
    // them.
    void TearDown() override {
        if (window) window->setHidden(true);
        harness.service().clearFaults();
        uikit::Finger::reset();
    }
    void makeWindow() {
        // Any earlier window is hidden before it is replaced, so opening twice in one test leaves
        // only the newest one showing.
        if (window) window->setHidden(true);
        window = std::make_shared<uikit::Window>(uikit::Rect{0, 0, 320, 480});
        library = std::make_shared<uikit::ViewController>();
        tabScreen = std::make_shared<uikit::ViewController>();
        nav = std::make_shared<uikit::NavigationController>(library);
        nav->pushViewController(tabScreen, false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    // The search page pushed onto [library, tab screen].
    void openSearch(bool artists = false) {
        makeWindow();
        search = std::make_shared<SearchViewController>();
        search->setIsArtists(artists);
        nav->pushViewController(search, false);
        // The 0.1-second step lets the push and the page's first load start before the caller
        // looks at it.
        harness.advance(0.1);
    }
    // The results page pushed directly onto [library, tab screen, search page].
    void openResults(const std::string& text, bool artists) {
        openSearch();
        // The results page is pushed only once the search page's own request has finished.
        waitFor([&] { return !requestUnderWay(search->dataRequest.get()); });
        results = std::make_shared<SearchResultViewController>();
        results->setSearchText(text);
        results->setIsFlag(artists);
        nav->pushViewController(results, false);
        harness.advance(0.1);
    }
    void login(long long uid) {
        const std::string token = harness.service().accounts().issueToken(uid);
        UserAccountInfo::getInstance()->storeDataWithLoginDict(
            base::Value::dict({{"access_token", token}, {"user", base::Value::dict({{"uid", uid}})}}));
    }
    static bool requestUnderWay(DataRequest* client) {
        // A missing client, a client with no request yet and a finished request all count as not
        // under way.
        return client && client->req() && !client->req()->isFinished();
    }
    bool waitFor(const std::function<bool()>& done) {
        // Each poll advances the clock 0.1 seconds before checking; the result is whatever
        // runUntil reports.
        return harness.runUntil([&] {
            harness.advance(0.1);
            return done();
        });
    }
    // Until the results page has sent `count` requests of the path and has none under way.
    bool waitResults(const std::string& path, size_t count) {
        return waitFor([&] {
            return harness.service().requestCount(path) >= count && !requestUnderWay(results->dataRequest.get());
        });
    }
    size_t rows() const { return results->tableViewControl->dataAry.size(); }
    static bool showing(const std::string& text) {
        return uikit::ScreenReader::screenTextJoined().find(text) != std::string::npos;
    }

    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<uikit::ViewController> library, tabScreen;
    std::shared_ptr<uikit::NavigationController> nav;
    std::shared_ptr<SearchViewController> search;
    std::shared_ptr<SearchResultViewController> results;
};
