// The screens that show the user's artist subscriptions after a change of
// login made while a page was over them (a forced logout there, then a login
// as another user, or none): at their next appearance they show the new
// login's subscriptions, or none, never the former user's. Against the
// stand-in over real HTTP, on the manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "catalogue/AddSubscriptionViewController.h"
#include "catalogue/ArtistManageViewController.h"
#include "catalogue/DetailArtistViewController.h"
#include "catalogue/SearchResultViewController.h"
#include "catalogue/UserOrderViewController.h"
#include "core/UserAccountInfo.h"
#include "support/LoginOverHttp.h"
#include "support/ScreenStackTest.h"
#include "uikit/Image.h"

using namespace uikit;
using base::Value;
using Ids = std::vector<long long>;

namespace {

// The tester subscribes to 503 and 507; the other user to 501, with a feed of his own.
constexpr const char* kTester = "13012345678";
constexpr const char* kTesterPassword = "secret123";
constexpr const char* kOther = "18600000025";
constexpr const char* kOtherPassword = "subs1234";

class SubscriptionLoginChangeTest : public krmtest::ScreenStackTest {
protected:
    static Ids sorted(Ids ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static Ids idsOf(const Value& rows, bool subscribedOnly = false) {
        Ids out;
        for (const auto& row : rows.items())
            if (!subscribedOnly || row.boolValue("sub")) out.push_back(row.longLongValue("id"));
        return sorted(out);
    }
    // The first page of the other user's own feed.
    Ids othersFeed() {
        Ids out;
        for (const auto& id : harness.service().accounts().findUser(kOther).arrayValue("feed").items())
            if (out.size() < 20) out.push_back(id.longLongValue());
        return sorted(out);
    }
    std::string token() { return UserAccountInfo::getInstance()->access_token.value_or(""); }
};

TEST_F(SubscriptionLoginChangeTest, BackFromAPageTheScreensShowTheNewLoginsSubscriptionsOrNone) {
    struct Case {
        const char* what;
        const char* path;  // what the screen asks, with the login's token
        std::function<std::shared_ptr<BaseViewController>()> make;
        // What the screen shows of the login's subscriptions.
        std::function<Ids(BaseViewController&)> shows;
        std::optional<Ids> testers;  // none: any rows once loaded
        Ids others;
        // Opens a page over the screen, as the user would.
        std::function<void(BaseViewController&)> cover;
    };
    const auto pushPage = [this](BaseViewController&) { nav->pushViewController(std::make_shared<ViewController>(), false); };
    const Case cases[] = {
        {"the subscribed artists", ArtistManageViewController::kListPath,
         [] { return std::make_shared<ArtistManageViewController>(); },
         [](BaseViewController& s) { return idsOf(static_cast<ArtistManageViewController&>(s).tableViewControl->dataAry); },
         Ids{503, 507}, {501},
         [](BaseViewController& s) {
             auto& list = static_cast<ArtistManageViewController&>(s);
             list.didSelectRowAtIndexPath(IndexPath::make(0, 0));  // the artist's page
         }},
        {"the subscription feed", UserOrderViewController::kFeedPath,
         [] { return std::make_shared<UserOrderViewController>(); },
         [](BaseViewController& s) { return idsOf(static_cast<UserOrderViewController&>(s).tableViewControl->dataAry); },
         std::nullopt, othersFeed(),
         [](BaseViewController& s) {
             auto& feed = static_cast<UserOrderViewController&>(s);
             feed.didSelectRowAtIndexPath(IndexPath::make(0, 0));  // the MV's page: the feed plans no reload
         }},
        {"an artist's page", DetailArtistViewController::kShowPath,
         [this] {
             auto page = std::make_shared<DetailArtistViewController>();
             page->artistDict = harness.service().catalogue().artist(501).deepCopy();
             return page;
         },
         [](BaseViewController& s) {
             auto& page = static_cast<DetailArtistViewController&>(s);
             auto image = page.subBtn ? page.subBtn->imageForState(ControlState::Normal) : nullptr;
             return image && image->name() == "Cancel_Subscription_Button" ? Ids{501} : Ids{};
         },
         Ids{}, {501}, pushPage},
        {"the artist finder", AddSubscriptionViewController::kSearchPath,
         [] { return std::make_shared<AddSubscriptionViewController>(); },
         [](BaseViewController& s) {
             return idsOf(static_cast<AddSubscriptionViewController&>(s).tableViewControl->dataAry, true);
         },
         Ids{503, 507}, {501}, pushPage},
        {"artists found by a search", SearchResultViewController::kArtistPath,
         [] {
             auto results = std::make_shared<SearchResultViewController>();
             results->setSearchText("乐");  // 星光乐队 (501) and 青柠乐团 (503) among them
             results->setIsFlag(true);
             return results;
         },
         [](BaseViewController& s) {
             return idsOf(static_cast<SearchResultViewController&>(s).tableViewControl->dataAry, true);
         },
         Ids{503}, {501}, pushPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(krmtest::logInOverHttp(harness, kTester, kTesterPassword));
        auto screen = c.make();
        nav->pushViewController(screen, false);
        const auto settled = [&](const std::optional<Ids>& want) {
            return waitFor([&] {
                const Ids shown = c.shows(*screen);
                return !loading(*screen) && (want ? shown == *want : !shown.empty());
            });
        };
        ASSERT_TRUE(settled(c.testers)) << "the tester's, to begin with";

        // A page over the screen; there the login ends, and another user logs in.
        c.cover(*screen);
        harness.advance(1);
        ASSERT_NE(nav->topViewController(), screen);
        ASSERT_TRUE(krmtest::forcedLogoutOverHttp(harness));
        ASSERT_TRUE(krmtest::logInOverHttp(harness, kOther, kOtherPassword));
        nav->popToViewController(screen, false);
        EXPECT_TRUE(settled(c.others)) << "the other user's";
        EXPECT_EQ(harness.service().lastRequest(c.path).field("access_token"), token());

        // Again, and nobody logs in: none.
        c.cover(*screen);
        harness.advance(1);
        ASSERT_TRUE(krmtest::forcedLogoutOverHttp(harness));
        nav->popToViewController(screen, false);
        EXPECT_TRUE(settled(Ids{})) << "nobody's";

        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
}

}  // namespace
