// Binding a site e-mail account to the mobile-only fixture user against the
// stand-in: the address checks, the three outcomes and what each leaves in the
// login record, replies of the wrong shape, and the resends.

#include "AccountScreenFixture.h"

#include "net/NetError.h"
#include "ui/KRMLoadingHUD.h"
#include "net/Request.h"

namespace {

using service::Fault;

constexpr const char* kMobile = "15611112222";

class MergeEmailAccountViewControllerTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        bindingObserver = base::NotificationCenter::defaultCenter().addObserver(
            LogoutViewController::kRefreshNotification, [this](const base::Notification&) {
                ++refreshLogoutView;
                typeWhenTold = UserAccountInfo::getInstance()->getUserType();
            });
    }
    void TearDown() override {
        bindingObserver.reset();
        AccountScreenTest::TearDown();
    }
    // Logged in as the mobile-only user, the binding pushed from the account page's bind button.
    std::shared_ptr<MergeEmailAccountViewController> openBinding() {
        EXPECT_TRUE(logIn(kMobile, "mobile1234"));
        page = pushOverRoot(std::make_shared<LogoutViewController>());
        EXPECT_TRUE(page->mergeButton());
        if (!page->mergeButton()) return nullptr;
        tap(page->mergeButton());
        harness.advance(1);
        auto binding = std::dynamic_pointer_cast<MergeEmailAccountViewController>(nav->topViewController());
        EXPECT_TRUE(binding);
        return binding;
    }
    void fill(const std::shared_ptr<MergeEmailAccountViewController>& binding, const std::string& email,
              const std::string& password) {
        if (!email.empty()) type(binding->emailField(), email);
        type(binding->loginPWDField(), password);
        dismissKeyboard();
    }
    void confirm(const std::shared_ptr<MergeEmailAccountViewController>& binding) {
        tap(binding->confirmButton);
        settle();
        harness.advance(0.1);
    }
    static std::string storedLogin() { return UserAccountInfo::getInstance()->encode().toJSON(); }

    std::shared_ptr<LogoutViewController> page;
    base::NotificationCenter::ObserverToken bindingObserver;
    int refreshLogoutView = 0;
    int typeWhenTold = -1;
};

TEST_F(MergeEmailAccountViewControllerTest, TheAddressIsCheckedTrimmedAndAFaultyOneSendsNothing) {
    struct Case {
        const char* what;
        const char* email;
        const char* message;
    } cases[] = {
        {"no text", "", "邮箱不能为空!"},
        {"blanks only", "   ", "您输入的邮箱格式不正确!"},
        {"no domain", "site@krm", "您输入的邮箱格式不正确!"},
        {"two at signs", "site@@krm.test", "您输入的邮箱格式不正确!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        auto binding = openBinding();
        ASSERT_TRUE(binding);
        EXPECT_FALSE(binding->confirmButton->isEnabled()) << "disabled when built";
        fill(binding, c.email, "site5678");
        ASSERT_TRUE(binding->confirmButton->isEnabled());
        confirm(binding);
        EXPECT_TRUE(showing(c.message)) << shown();
        EXPECT_EQ(sent("account/bind_email.json"), 0u);
        EXPECT_EQ(binding->emailField()->textField()->text(), c.email) << "what was typed stays";
        EXPECT_EQ(binding->loginPWDField()->textField()->text(), "site5678");
        EXPECT_EQ(nav->topViewController(), binding);
    }
}

TEST_F(MergeEmailAccountViewControllerTest, ABindingReplacesTheLoginAndTheAccountPageShowsTheBoundLayout) {
    auto binding = openBinding();
    ASSERT_TRUE(binding);
    const std::string before = token();
    EXPECT_TRUE(page->loginEmail().empty()) << "no e-mail row yet";
    // The address passes its check trimmed and goes out with its blanks.
    fill(binding, " site@krm.test  ", "site5678");
    uikit::Finger::tap(binding->loginPWDField()->textField());
    harness.advance(0.5);
    uikit::Keyboard::pressReturn();  // the password's return key confirms
    settle();
    harness.advance(0.1);
    ASSERT_EQ(sent("account/bind_email.json"), 1u);
    auto request = last("account/bind_email.json");
    EXPECT_EQ(request.field("email"), " site@krm.test  ");
    EXPECT_EQ(request.field("password"), "site5678");
    EXPECT_EQ(request.field("productId"), "0");
    EXPECT_EQ(request.field("access_token"), before);

    auto info = UserAccountInfo::getInstance();
    EXPECT_NE(token(), before) << "the merged account's new token";
    EXPECT_TRUE(harness.service().accounts().isValid(token()));
    EXPECT_EQ(info->getUserType(), 3);
    EXPECT_EQ(info->userInfo.stringValue("email"), "site@krm.test");
    EXPECT_EQ(info->userInfo.longLongValue("uid"), 1003);
    EXPECT_EQ(refreshLogoutView, 1);
    EXPECT_EQ(typeWhenTold, 3) << "told after the record was written";
    // Stored, not only in memory: a restart reads the merged account.
    UserAccountInfo::resetForTests();
    EXPECT_EQ(UserAccountInfo::getInstance()->getUserType(), 3);
    EXPECT_EQ(token(), UserAccountInfo::getInstance()->access_token.value_or("-"));

    EXPECT_TRUE(showing("绑定成功！您的登录密码已设置为澜声坊账号的密码")) << shown();
    harness.advance(0.35);
    EXPECT_EQ(nav->topViewController(), binding);
    harness.advance(0.1);
    harness.advance(1);
    ASSERT_EQ(nav->topViewController(), page);
    EXPECT_FALSE(page->mergeButton()) << "the bound layout has no bind button";
    EXPECT_EQ(page->loginEmail(), "site@krm.test");
    EXPECT_EQ(page->phoneNum(), kMobile);
    EXPECT_TRUE(showing("澜声坊账号:")) << shown();
    EXPECT_TRUE(uikit::ScreenReader::viewsWithImage("Account_BindKorami").empty());

    // The site account's password now logs in with the phone.
    EXPECT_TRUE(harness.service().accounts().login(kMobile, "mobile1234").empty());
    EXPECT_FALSE(harness.service().accounts().login(kMobile, "site5678").empty());
}

// Back while the binding is on its way: the binding is not dropped with the
// screen. Once the service has bound the accounts, the login record is the
// merged account's and the account page shows the bound layout, as the
// service has it.
TEST_F(MergeEmailAccountViewControllerTest, ABindingOutlivesTheScreen) {
    auto binding = openBinding();
    ASSERT_TRUE(binding);
    const std::string before = token();
    fill(binding, "site@krm.test", "site5678");
    harness.service().setFault("account/bind_email.json", Fault::hold());
    tap(binding->confirmButton);
    ASSERT_TRUE(harness.waitForServiceRequests("account/bind_email.json", 1));
    ASSERT_TRUE(harness.waitForHeld());
    tap(binding->backButton());
    harness.advance(1);
    ASSERT_EQ(nav->topViewController(), page) << "back on the account page";
    std::weak_ptr<MergeEmailAccountViewController> gone = binding;
    binding.reset();
    ASSERT_TRUE(gone.expired());
    harness.service().clearFaults();
    harness.service().releaseHeld();
    settle();
    harness.advance(0.1);

    EXPECT_FALSE(harness.service().accounts().login(kMobile, "site5678").empty()) << "the service bound them";
    EXPECT_NE(token(), before);
    EXPECT_TRUE(harness.service().accounts().isValid(token()));
    EXPECT_EQ(UserAccountInfo::getInstance()->getUserType(), 3);
    EXPECT_EQ(refreshLogoutView, 1);
    EXPECT_TRUE(showing(MergeEmailAccountViewController::kBoundText)) << shown();
    EXPECT_FALSE(page->mergeButton()) << "the bound layout has no bind button";
    EXPECT_EQ(page->loginEmail(), "site@krm.test");
}

// The binding screen opened again while the binding an earlier visit left is
// on its way waits for it, sends no second one, and goes once it has bound.
TEST_F(MergeEmailAccountViewControllerTest, AScreenOpenedWhileABindingIsOnItsWayWaitsForIt) {
    auto binding = openBinding();
    ASSERT_TRUE(binding);
    fill(binding, "site@krm.test", "site5678");
    harness.service().setFault("account/bind_email.json", Fault::hold());
    tap(binding->confirmButton);
    ASSERT_TRUE(harness.waitForHeld());
    tap(binding->backButton());
    harness.advance(1);
    binding.reset();
    tap(page->mergeButton());
    harness.advance(1);
    auto again = std::dynamic_pointer_cast<MergeEmailAccountViewController>(nav->topViewController());
    ASSERT_TRUE(again);
    auto hud = again->loadingView();
    EXPECT_TRUE(hud && !hud->isHidden() && hud->alpha() > 0) << "waiting";
    harness.service().clearFaults();
    harness.service().releaseHeld();
    settle();
    harness.advance(1);
    EXPECT_EQ(harness.service().requestCount("account/bind_email.json"), 1u);
    EXPECT_EQ(UserAccountInfo::getInstance()->getUserType(), 3);
    EXPECT_EQ(nav->topViewController(), page) << "the screen went";
}

// The service answers the binding that the login it carried has ended (the
// login went meanwhile, on another device): its message is told, the login
// goes from the device, and the binding leaves with the account page, which
// is never shown for nobody.
TEST_F(MergeEmailAccountViewControllerTest, ABindingAnsweredThatTheLoginHasEndedTellsItAndLeaves) {
    auto binding = openBinding();
    ASSERT_TRUE(binding);
    harness.service().accounts().revoke(token());
    fill(binding, "site@krm.test", "site5678");
    confirm(binding);
    ASSERT_EQ(sent("account/bind_email.json"), 1u);
    EXPECT_TRUE(showing("登录已失效,请重新登录")) << shown();
    EXPECT_FALSE(DataRequest::isLogin());
    EXPECT_EQ(refreshLogoutView, 0);
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), root) << "the binding and the account page have gone";
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(harness.service().accounts().login(kMobile, "site5678").empty()) << "nothing bound";
}

TEST_F(MergeEmailAccountViewControllerTest, AnAddressMergedAlreadyKeepsTheScreenUntilThePasswordIsTypedAgain) {
    auto binding = openBinding();
    ASSERT_TRUE(binding);
    const std::string before = storedLogin();
    fill(binding, "merged@krm.test", "merged123");
    confirm(binding);
    EXPECT_TRUE(showing("绑定失败！该邮箱已同另一个手机账号合并了")) << shown();
    harness.advance(2);
    EXPECT_EQ(nav->topViewController(), binding) << "the screen stays";
    EXPECT_FALSE(binding->confirmButton->isEnabled());
    EXPECT_EQ(storedLogin(), before);
    EXPECT_EQ(refreshLogoutView, 0);

    tap(uikit::ScreenReader::viewWithImage("Alert_Sure_Green"));
    harness.advance(1);
    tap(binding->loginPWDField()->clearButton());
    type(binding->loginPWDField(), "abc");
    EXPECT_FALSE(binding->confirmButton->isEnabled());
    uikit::Keyboard::type("d");
    EXPECT_TRUE(binding->confirmButton->isEnabled()) << "four characters again";
}

// Any status but 1 and 2, and a status 1 that cannot be used as a login (no
// usable token, or no user with its id), fail the binding and return; the
// login record stays as it was.
TEST_F(MergeEmailAccountViewControllerTest, AFailedOrUnusableBindingReturnsAndKeepsTheLogin) {
    struct Case {
        const char* what;
        const char* password;
        const char* body;  // a scripted reply, or "" for the stand-in's own
    } cases[] = {
        {"wrong password", "wrong999", ""},
        {"status 1 without a token", "site5678", R"({"bindResultStatus":1,"user":{"uid":1003,"bindStatus":3}})"},
        {"status 1 with an empty token", "site5678", R"({"bindResultStatus":1,"access_token":""})"},
        {"status 1 with a number for a token", "site5678", R"({"bindResultStatus":1,"access_token":12345})"},
        {"status 1 with a token but no user", "site5678",
         R"({"bindResultStatus":1,"access_token":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef","token_type":"bearer"})"},
        {"status 1 with a user that is no dictionary", "site5678",
         R"({"bindResultStatus":1,"access_token":"abc","user":"site@krm.test"})"},
        {"status 1 with a user without its id", "site5678",
         R"({"bindResultStatus":1,"access_token":"abc","user":{"nickName":"站点用户","bindStatus":3}})"},
        {"status 1 with a user whose id is no number", "site5678",
         R"({"bindResultStatus":1,"access_token":"abc","user":{"uid":"x","nickName":"站点用户"}})"},
        {"status that is no number", "site5678", R"({"bindResultStatus":"bound","access_token":"abc"})"},
        {"no status", "site5678", R"({})"},
        {"status 3", "site5678", R"({"bindResultStatus":3})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        harness.service().clearFaults();
        auto binding = openBinding();
        ASSERT_TRUE(binding);
        const std::string before = storedLogin();
        if (*c.body) harness.service().setFault("account/bind_email.json", Fault::withBody(c.body));
        fill(binding, "site@krm.test", c.password);
        confirm(binding);
        EXPECT_TRUE(showing("绑定失败!")) << shown();
        EXPECT_EQ(storedLogin(), before);
        EXPECT_EQ(UserAccountInfo::getInstance()->getUserType(), 1);
        EXPECT_EQ(refreshLogoutView, 0);
        harness.advance(0.5);
        harness.advance(1);
        EXPECT_EQ(nav->topViewController(), page) << "back to the account page";
        EXPECT_TRUE(page->mergeButton()) << "still the mobile layout";
        refreshLogoutView = 0;
    }
}

TEST_F(MergeEmailAccountViewControllerTest, AServerErrorKeepsTheScreenAndResendsCheckTheAddressAgain) {
    auto binding = openBinding();
    ASSERT_TRUE(binding);
    harness.service().setFault("account/bind_email.json", Fault::errorReply(21399, "busy", "服务器繁忙").once());
    fill(binding, "site@krm.test", "site5678");
    confirm(binding);
    EXPECT_TRUE(showing("服务器繁忙")) << shown();
    EXPECT_TRUE(binding->confirmButton->isEnabled());
    EXPECT_EQ(nav->topViewController(), binding);
    harness.advance(3);

    // Three silent resends, then the message.
    harness.service().setFault("account/bind_email.json", Fault::drop());
    harness.service().clearRequests();
    confirm(binding);
    EXPECT_EQ(sent("account/bind_email.json"), 4u);
    EXPECT_TRUE(showing("你的网络好像不给力!")) << shown();
    EXPECT_TRUE(binding->confirmButton->isEnabled());
    EXPECT_EQ(UserAccountInfo::getInstance()->getUserType(), 1);
    harness.advance(3);

    // A resend tests the address again: emptied while the request was out, it
    // is refused, nothing more goes out and the loading view goes.
    harness.service().setFault("account/bind_email.json", Fault::hold());
    harness.service().clearRequests();
    tap(binding->confirmButton);
    ASSERT_TRUE(harness.waitForServiceRequests("account/bind_email.json", 1));
    binding->binding()->cancel();
    binding->emailField()->textField()->setText("");
    auto dropped = net::Request::create(krmtest::Harness::url(krmtest::kApiHost, "account/bind_email.json"));
    dropped->failWithoutSending({net::ConnectionFailure, "connection dropped"});
    ASSERT_TRUE(harness.waitFor(dropped));
    binding->bindRequestError(dropped);
    harness.service().releaseHeld();
    settle();
    EXPECT_TRUE(showing("邮箱不能为空!")) << shown();
    EXPECT_EQ(sent("account/bind_email.json"), 1u);
    harness.advance(3);
    auto hud = binding->loadingView();
    EXPECT_TRUE(!hud || hud->isHidden() || hud->alpha() == 0);

    // A cancelled transfer gives the message at once.
    harness.service().clearFaults();
    harness.service().setFault("account/bind_email.json", Fault::hold());
    harness.service().clearRequests();
    binding->emailField()->textField()->setText("site@krm.test");
    tap(binding->confirmButton);
    ASSERT_TRUE(harness.waitForServiceRequests("account/bind_email.json", 1));
    auto held = binding->binding()->req();
    binding->binding()->cancel();
    binding->bindRequestError(held);
    harness.service().releaseHeld();
    settle();
    EXPECT_TRUE(showing("你的网络好像不给力!")) << shown();
    EXPECT_EQ(sent("account/bind_email.json"), 1u);
}

// Each binding has its own three resends: a screen left while its binding was
// being resent leaves nothing counted for the next one. The binding left
// behind goes on with its own resends, then says it failed.
TEST_F(MergeEmailAccountViewControllerTest, EachBindingHasItsOwnResendsAlsoAfterAScreenLeftWhileResending) {
    const std::function<std::shared_ptr<MergeEmailAccountViewController>()> visit = [this] {
        auto binding = openBinding();
        if (!binding) return binding;
        binding->emailField()->textField()->setText("site@krm.test");
        binding->loginPWDField()->textField()->setText("site5678");
        binding->confirmButton->setEnabled(true);
        tap(binding->confirmButton);
        return binding;
    };
    const char* path = "account/bind_email.json";
    EXPECT_EQ(sendsOfAVisitAfterOneLeftWhileResending(path, visit, leftBehindTells(path, MergeEmailAccountViewController::kNoNetworkText)), 4u)
        << "once and three resends";
    EXPECT_TRUE(showing(MergeEmailAccountViewController::kNoNetworkText)) << shown();
    EXPECT_EQ(UserAccountInfo::getInstance()->getUserType(), 1);
}

}  // namespace
