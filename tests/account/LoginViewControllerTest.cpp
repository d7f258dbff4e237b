// The login screen against the stand-in: the form's checks and limits, a
// login stored and bound, the ways out by back type, and the failures.

#include "AccountScreenFixture.h"

#include "base/CredentialStore.h"
#include "base/KeyedArchive.h"
#include "base/Reachability.h"
#include "base/UserDefaults.h"
#include "sdk/WeChatClient.h"
#include "ui/KRMLoadingHUD.h"

namespace {

using service::Fault;

constexpr const char* kPushToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Fixture for the login screen tests, with helpers that fill and send the form the way a user
// would; each test opens the screen through the inherited openLogin with a back type and whether
// it is shown modally.
class LoginViewControllerTest : public AccountScreenTest {
protected:
    // The password field's return key sends the form (the login button may still be off).
    void submitWithReturn(const std::shared_ptr<LoginViewController>& login) {
        tap(login->pwdInput()->textField());
        harness.advance(0.5);
        uikit::Keyboard::pressReturn();
    }
    // Types both fields and taps the button, so the password must have at least four characters or
    // the button stays off and nothing is sent (see the typing-limits test).
    void logIn(const std::shared_ptr<LoginViewController>& login, const std::string& user, const std::string& pwd) {
        type(login->mailInput(), user);
        type(login->pwdInput(), pwd);
        tap(login->loginButton());
        settle();
    }
    // True while the controller has something presented over it, which is how a modal login still
    // being open shows up.
    static bool presenting(const std::shared_ptr<uikit::ViewController>& vc) { return vc->presentedViewController() != nullptr; }
};

// Each case is a form the screen must refuse, in the order the checks run: the network first, then
// the name, then the password; no case may send a login request.
TEST_F(LoginViewControllerTest, ChecksComeInOrderAndARefusedFormSendsNothing) {
    struct Case {
        const char* what;
        bool offline;
        const char* user;
        const char* password;
        const char* message;
    } cases[] = {
        {"no network", true, "13012345678", "secret123", "哎呀,网络无连接,无法操作."},
        {"empty name", false, "", "secret123", "登录名不能为空!"},
        {"blank name", false, "   ", "secret123", "登录名不能为空!"},
        {"empty password", false, "13012345678", "", "密码不能为空!"},
        {"not a mobile number", false, "12012345678", "secret123", "请输入澄讯手机号!"},
        {"Chinese in the password", false, "13012345678", "secret密码", "请输入澄讯手机号!"},
        {"full-width in the password", false, "13012345678", "ｓｅｃｒｅｔ", "请输入澄讯手机号!"},
    };
    // A request sent offline would still reach the stand-in, to be counted.
    harness.keepServiceReachableOffline();
    // Each case starts from a fresh restart so no field text, reachability or login from the
    // previous case carries over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        base::Reachability::setStatuses(c.offline ? base::NetworkStatus::NotReachable : base::NetworkStatus::ReachableViaWiFi,
                                        c.offline ? base::NetworkStatus::NotReachable : base::NetworkStatus::ReachableViaWiFi);
        auto login = openLogin(0, false);
        // The name is set in code rather than typed, so the blank and unusual names reach the
        // checks exactly as written.
        login->mailInput()->textField()->setText(c.user);
        type(login->pwdInput(), c.password);
        // The return key is used because several cases (an empty password, for one) leave the
        // login button off, and tapping it would send nothing to check.
        submitWithReturn(login);
        settle();
        EXPECT_TRUE(showing(c.message)) << shown();
        EXPECT_EQ(sent("account/login.json"), 0u);
        EXPECT_EQ(login->mailInput()->textField()->text(), c.user) << "the form keeps what was typed";
        EXPECT_EQ(login->pwdInput()->textField()->text(), c.password);
        EXPECT_FALSE(DataRequest::isLogin());
    }
}

// The name carries a leading space and a trailing newline, and the password carries spaces and a
// tab; both must arrive trimmed in the single request.
TEST_F(LoginViewControllerTest, BlanksAroundTheFieldsAreTrimmedBeforeTheChecksAndSending) {
    auto login = openLogin(0, false);
    login->mailInput()->textField()->setText(" 13012345678\n");
    type(login->pwdInput(), "  secret123\t");
    tap(login->loginButton());
    settle();
    ASSERT_EQ(sent("account/login.json"), 1u);
    auto request = last("account/login.json");
    EXPECT_EQ(request.field("username"), "13012345678");
    EXPECT_EQ(request.field("password"), "secret123");
    EXPECT_EQ(request.scheme, "https") << "the API base while the server reports no WAP";
    EXPECT_TRUE(DataRequest::isLogin());
}

// Walks one screen through the field limits: eleven digits for the name, a button that turns on at
// four password characters, and twenty characters at most.
TEST_F(LoginViewControllerTest, TypingLimitsTheButtonTheKeyboardAndTheForgottenPasswordButton) {
    auto login = openLogin(0, false);
    auto view = login->view();
    const double restY = view->center().y;
    EXPECT_FALSE(login->loginButton()->isEnabled());

    type(login->mailInput(), "130123456789");
    EXPECT_EQ(login->mailInput()->textField()->text(), "13012345678") << "a twelfth digit is refused";
    EXPECT_EQ(view->center().y, restY) << "the name field does not move the view";

    tap(login->pwdInput()->textField());
    // With the bar above, the view's centre moves from 208 to 187 when the password field gets
    // focus, a shift of 21 points.
    EXPECT_EQ(view->center().y, restY - 21) << "centred at 187 under the bar instead of 208";
    uikit::Keyboard::type("abc");
    EXPECT_FALSE(login->loginButton()->isEnabled());
    uikit::Keyboard::type("d");
    EXPECT_TRUE(login->loginButton()->isEnabled()) << "the fourth character";
    uikit::Keyboard::deleteBackward();
    EXPECT_FALSE(login->loginButton()->isEnabled());
    // The field holds "abc" after the delete, so 3 + 17 = 20 characters, exactly the limit.
    uikit::Keyboard::type(std::string(17, 'x'));
    EXPECT_EQ(login->pwdInput()->textField()->text().size(), 20u);
    uikit::Keyboard::type("y");
    EXPECT_EQ(login->pwdInput()->textField()->text().size(), 20u) << "a 21st character is refused";
    // Twenty deletions empty the field before the pastes are tried.
    uikit::Keyboard::deleteBackward(20);
    uikit::Keyboard::paste(std::string(21, 'p'));
    EXPECT_EQ(login->pwdInput()->textField()->text(), "") << "a paste over the limit is refused whole, never cut";
    uikit::Keyboard::paste(std::string(20, 'p'));
    EXPECT_EQ(login->pwdInput()->textField()->text(), std::string(20, 'p'));

    // A touch outside the fields puts the keyboard away and the view back.
    harness.advance(0.5);
    // A point at x 10, y 150 lies outside both fields, so the tap ends editing rather than
    // focusing a field.
    uikit::Finger::tap(uikit::Point{10, 150});
    harness.advance(0.5);
    EXPECT_FALSE(uikit::Keyboard::isVisible());
    EXPECT_EQ(view->center().y, restY);

    tap(login->forgetButton());
    harness.advance(1);
    // The forgotten-password button pushes the retrieval screen and empties both fields of the
    // login form.
    EXPECT_EQ(nav->topViewController()->className(), "MobileGetBackPWDViewController");
    EXPECT_EQ(login->mailInput()->textField()->text(), "");
    EXPECT_EQ(login->pwdInput()->textField()->text(), "");
    EXPECT_TRUE(login->loginButton()->isEnabled()) << "emptied in code: the button keeps its state";
    // After coming back, the button is still on with empty fields, so the tap must be stopped by
    // the empty-name check and send nothing.
    nav->popViewControllerAnimated(false);
    harness.drain();
    tap(login->loginButton());
    EXPECT_TRUE(showing("登录名不能为空!"));
    EXPECT_EQ(sent("account/login.json"), 0u);
}

// A stored user's phone fills the name field when the screen opens; its return key moves focus to
// the password field and sends nothing.
TEST_F(LoginViewControllerTest, TheNameFieldIsPrefilledWithTheStoredPhoneAndItsReturnKeyMovesOn) {
    auto info = UserAccountInfo::getInstance();
    info->storeUserInfo(base::Value::dict({{"uid", 1001}, {"phone", "13012345678"}}));
    auto login = openLogin(0, false);
    EXPECT_EQ(login->mailInput()->textField()->text(), "13012345678");
    tap(login->mailInput()->textField());
    uikit::Keyboard::pressReturn();
    EXPECT_TRUE(login->pwdInput()->textField()->isFirstResponder());
    EXPECT_EQ(sent("account/login.json"), 0u);
}

// In the table, two notifications go with a push token whose bind is not dropped, and one with no
// token or a dropped bind; modal cases leave by dismissal, the pushed one by a delayed pop.
TEST_F(LoginViewControllerTest, ASuccessfulLoginIsStoredBoundAnnouncedAndLeavesByBackType) {
    struct Case {
        int backType;
        bool modal;
        bool pushToken;
        bool bindDropped;
        int notifications;
    } cases[] = {
        {0, false, true, false, 2},
        {2, true, false, false, 1},
        {3, true, true, true, 1},
        {4, true, true, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("back type " + std::to_string(c.backType));
        restart();
        harness.service().clearRequests();
        harness.service().clearFaults();
        // The push token is cleared first so one case's token never reaches the next case's bind.
        base::UserDefaults::standard().removeObjectForKey("PUSH_DEVICE_TOKEN");
        if (c.pushToken) base::UserDefaults::standard().setObject("PUSH_DEVICE_TOKEN", base::Value(kPushToken));
        if (c.bindDropped) harness.service().setFault("apns/bind.json", Fault::drop());
        // The reply cache is seeded so the check below can see that the login emptied it.
        ShareMemCache::getInstance().setFirstModuleCacheData(base::Value::dict({{"cached", true}}));

        auto login = openLogin(c.backType, c.modal);
        logIn(login, "13012345678", "secret123");

        // The login is in the credential store, and only there.
        auto info = UserAccountInfo::getInstance();
        ASSERT_TRUE(info->isLogin());
        // isLogin passed just above, so the token is present to dereference.
        const std::string token = *info->access_token;
        EXPECT_TRUE(harness.service().accounts().isValid(token));
        EXPECT_EQ(info->userInfo.longLongValue("uid"), 1001);
        EXPECT_EQ(info->userInfo.stringValue("phone"), "13012345678");
        // The bind status of 3 comes from the test service's reply for this user, not from the
        // form.
        EXPECT_EQ(info->userInfo.intValue("bindStatus"), 3);
        EXPECT_TRUE(base::CredentialStore::exists(UserAccountInfo::kStoreKey));
        EXPECT_TRUE(base::UserDefaults::standard().objectForKey(UserAccountInfo::kStoreKey).isNull());
        EXPECT_TRUE(ShareMemCache::getInstance().firstModuleCacheData().isNull()) << "the reply cache was emptied";

        if (c.pushToken) {
            // Exactly one bind request even when it is dropped: the bind is not resent.
            ASSERT_EQ(sent("apns/bind.json"), 1u) << "never resent";
            auto bind = last("apns/bind.json");
            EXPECT_EQ(bind.field("device_token"), kPushToken);
            EXPECT_EQ(bind.field("access_token"), token);
            if (!c.bindDropped) {
                EXPECT_EQ(harness.service().userStore().boundUser(kPushToken), 1001);
            }
        } else {
            EXPECT_EQ(sent("apns/bind.json"), 0u);
        }
        EXPECT_EQ(refreshMoreView, c.notifications);

        if (c.modal) {
            harness.advance(1);
            EXPECT_FALSE(presenting(root)) << "the modal login closed";
        } else {
            // At 0.45 s the login is still on top; 0.1 s more passes the half-second delay, and
            // the further second lets the pop animation finish.
            harness.advance(0.45);
            EXPECT_EQ(nav->topViewController(), login) << "the pop waits half a second";
            harness.advance(0.1);
            harness.advance(1);
            ASSERT_EQ(nav->viewControllers().size(), 2u);
            EXPECT_EQ(nav->topViewController(), nav->viewControllers()[1]) << "back on the second screen";
        }
    }
}

// Back type 0 pops to the two-screen stack, types 2 and 3 close the modal without WeChat traffic,
// and type 4 answers WeChat with a show-message response and keeps the screen.
TEST_F(LoginViewControllerTest, BackLeavesByTypeAndType4AnswersWeChatAndStays) {
    struct Case {
        int backType;
        bool modal;
    } cases[] = {{0, false}, {2, true}, {3, true}, {4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("back type " + std::to_string(c.backType));
        restart();
        auto& weixin = sdk::WeChatClient::shared();
        weixin.reset();
        // A registered app is needed for the WeChat client to record the response that type 4
        // sends.
        weixin.registerApp("wx00112233445566ff");
        auto login = openLogin(c.backType, c.modal);
        tap(login->backButton());
        harness.advance(1);
        switch (c.backType) {
            case 0: EXPECT_EQ(nav->viewControllers().size(), 2u); break;
            case 4:
                ASSERT_EQ(weixin.sent().size(), 1u);
                EXPECT_EQ(weixin.sent()[0].kind, sdk::WeChatClient::Sent::Kind::ShowMessageResponse);
                EXPECT_EQ(nav->topViewController(), login) << "the screen stays";
                break;
            default:
                EXPECT_FALSE(presenting(root));
                EXPECT_TRUE(weixin.sent().empty());
        }
    }
}

TEST_F(LoginViewControllerTest, DroppedConnectionsAreResentThreeTimesThenTheMessageAndTheNextTapStartsAtZero) {
    auto login = openLogin(2, true);
    // Four drops cover the first send and all three resends: four sends in all, then the message.
    harness.service().setFault("account/login.json", Fault::drop().count(4));
    logIn(login, "13012345678", "secret123");
    EXPECT_EQ(sent("account/login.json"), 4u);
    EXPECT_TRUE(showing("网络无法连接,请稍后重试!"));
    EXPECT_TRUE(login->loginButton()->isEnabled());
    EXPECT_FALSE(DataRequest::isLogin());

    // Three drops again: a counter left above zero would give up before the fourth send.
    harness.advance(3);
    // With three drops, the fourth send gets through: 4 earlier sends plus 4 now gives 8.
    harness.service().setFault("account/login.json", Fault::drop().count(3));
    tap(login->loginButton());
    settle();
    EXPECT_EQ(sent("account/login.json"), 8u);
    EXPECT_TRUE(DataRequest::isLogin());
}

// The request is held so the network can be taken away while it is in flight; the loading view
// must be showing before that happens.
TEST_F(LoginViewControllerTest, ANetworkLostWhileSendingEndsTheSendingStateAndTheNextTapHasAllItsResends) {
    auto login = openLogin(2, true);
    harness.service().setFault("account/login.json", Fault::hold().once());
    type(login->mailInput(), "13012345678");
    type(login->pwdInput(), "secret123");
    tap(login->loginButton());
    ASSERT_TRUE(login->loadingView() && !login->loadingView()->isHidden());
    // The network goes while the request is on its way: the connection is lost
    // with it, and the resend finds no network.
    ASSERT_TRUE(harness.waitForServiceRequests("account/login.json", 1));
    base::Reachability::setStatuses(base::NetworkStatus::NotReachable, base::NetworkStatus::NotReachable);
    settle();
    harness.service().releaseHeld();
    // Only the held send is counted: with no network, the resend is not made.
    EXPECT_EQ(sent("account/login.json"), 1u);
    EXPECT_TRUE(showing("哎呀,网络无连接,无法操作.")) << shown();
    EXPECT_FALSE(showing("加载中")) << "nothing is in flight: the loading view goes";
    EXPECT_TRUE(login->loginButton()->isEnabled());

    // The alert confirmed and the network back: a new tap has its three resends.
    for (const auto& v : uikit::ScreenReader::viewsOfClass("CueBackground"))
        if (auto button = v->viewWithTag(1)) uikit::Finger::tap(button);
    // The alert's confirm button is tagged 1 inside each CueBackground view; the second afterwards
    // lets the alert go before the network comes back.
    harness.advance(1);
    base::Reachability::setStatuses(base::NetworkStatus::ReachableViaWiFi, base::NetworkStatus::ReachableViaWiFi);
    harness.service().setFault("account/login.json", Fault::drop().count(3));
    tap(login->loginButton());
    settle();
    // One earlier send plus a fresh first send and three resends, the last of which succeeds: 1 +
    // 4 = 5.
    EXPECT_EQ(sent("account/login.json"), 5u);
    EXPECT_TRUE(DataRequest::isLogin());
}

namespace {
// A login reply of the fixture user with these tokens (JSON text inside the quotes).
std::string tokenReply(const std::string& access, const std::string& refresh = "refresh") {
    return R"({"user":{"uid":1001,"phone":"13012345678"},"access_token":")" + access +
           R"(","token_type":"bearer","expires_in":3600,"refresh_token":")" + refresh + R"("})";
}
}  // namespace

// Every case must end with an alert, no login in memory or in the credential store, the button on
// again, no notification, and the modal still open.
TEST_F(LoginViewControllerTest, ARefusalOrAReplyWithoutAUsableLoginShowsAnErrorAndStoresNothing) {
    struct Case {
        const char* what;
        std::optional<Fault> fault;
        const char* password;
        const char* message;
    } cases[] = {
        {"wrong password", std::nullopt, "wrong-one", "手机号或密码错误"},
        {"server error", Fault::errorReply(20500, "frozen", "账号已冻结"), "secret123", "账号已冻结"},
        {"no token", Fault::withBody(R"({"user":{"uid":1001}})"), "secret123", "未知错误"},
        {"token not text", Fault::withBody(R"({"user":{"uid":1001},"access_token":5})"), "secret123", "未知错误"},
        {"empty token", Fault::withBody(R"({"access_token":""})"), "secret123", "未知错误"},
        {"not a dictionary", Fault::withBody(R"([{"access_token":"x"}])"), "secret123", "未知错误"},
        {"a 1 MB token", Fault::withBody(tokenReply(std::string(1 << 20, 'a'))), "secret123", "未知错误"},
        {"a token a byte over the bound", Fault::withBody(tokenReply(std::string(4097, 'a'))), "secret123", "未知错误"},
        {"a control character", Fault::withBody(tokenReply("abc\\u0001def")), "secret123", "未知错误"},
        {"a line break", Fault::withBody(tokenReply("abc\\ndef")), "secret123", "未知错误"},
        {"DEL", Fault::withBody(tokenReply("abc\\u007fdef")), "secret123", "未知错误"},
        {"beyond ASCII", Fault::withBody(tokenReply("令牌")), "secret123", "未知错误"},
        {"a 1 MB refresh token", Fault::withBody(tokenReply("good", std::string(1 << 20, 'r'))), "secret123",
         "未知错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        harness.service().clearFaults();
        // With no fault, the test service checks the password itself, which is how the
        // wrong-password case gets its refusal.
        if (c.fault) harness.service().setFault("account/login.json", *c.fault);
        auto login = openLogin(2, true);
        logIn(login, "13012345678", c.password);
        EXPECT_TRUE(showing(c.message)) << shown();
        EXPECT_FALSE(DataRequest::isLogin());
        EXPECT_FALSE(base::CredentialStore::exists(UserAccountInfo::kStoreKey));
        EXPECT_TRUE(login->loginButton()->isEnabled());
        EXPECT_EQ(refreshMoreView, 0);
        harness.advance(1);
        EXPECT_TRUE(presenting(root)) << "the screen stays";
    }
}

TEST_F(LoginViewControllerTest, ATokenOfPrintableAsciiUpToTheBoundIsTaken) {
    // A space and a tilde are the lowest and highest printable ASCII characters, so the token
    // reaches both ends of the allowed range at exactly the length limit.
    const std::string token = " !~" + std::string(4093, 't');  // 4096 bytes, the setting's bound
    harness.service().setFault("account/login.json", Fault::withBody(tokenReply(token)));
    auto login = openLogin(2, true);
    logIn(login, "13012345678", "secret123");
    EXPECT_TRUE(DataRequest::isLogin());
    // The instance is rebuilt so the token is read back from the credential store rather than from
    // memory.
    UserAccountInfo::resetForTests();  // read back from the credential store, as a restart does
    EXPECT_EQ(UserAccountInfo::getInstance()->access_token, token);
}

// Back type 4 keeps the screen on back, so after a back during a held request the same screen must
// still be on top, with no login and no callback effects.
TEST_F(LoginViewControllerTest, BackDuringTheRequestCancelsItWithoutACallback) {
    auto login = openLogin(4, false);
    harness.service().setFault("account/login.json", Fault::hold());
    type(login->mailInput(), "13012345678");
    type(login->pwdInput(), "secret123");
    tap(login->loginButton());
    ASSERT_TRUE(harness.waitForServiceRequests("account/login.json", 1));
    EXPECT_FALSE(login->loginButton()->isEnabled());
    tap(login->backButton());
    harness.service().releaseHeld();
    settle();
    // The condition is always false, so this keeps the loop running for the full 0.2 s, giving any
    // late callback time to arrive before the checks.
    harness.runUntil([] { return false; }, 0.2);
    harness.drain();
    EXPECT_FALSE(DataRequest::isLogin());
    EXPECT_EQ(refreshMoreView, 0);
    EXPECT_EQ(nav->topViewController(), login);
    EXPECT_TRUE(login->loginButton()->isEnabled()) << "the screen that stays can send again";
}

// With logging on and a push token stored so the bind runs too, neither the password nor the
// issued token may appear in the log or anywhere in the user defaults.
TEST_F(LoginViewControllerTest, NoPasswordOrTokenReachesTheLogOrTheUserDefaults) {
    auto& log = TraceLog::log();
    log.setEnabled(true);
    base::UserDefaults::standard().setObject("PUSH_DEVICE_TOKEN", base::Value(kPushToken));
    auto login = openLogin(2, true);
    logIn(login, "13012345678", "secret123");
    ASSERT_TRUE(DataRequest::isLogin());
    const std::string token = *UserAccountInfo::getInstance()->access_token;
    log.flush();
    std::string entries;
    for (const auto& e : log.logEntries()) entries += e + "\n";
    EXPECT_NE(entries.find("account/login.json"), std::string::npos) << "the request was logged";
    EXPECT_NE(entries.find("用户ID:0"), std::string::npos) << entries;
    for (const std::string& secret : {std::string("secret123"), token}) {
        EXPECT_EQ(entries.find(secret), std::string::npos) << entries;
        const base::Value defaults = base::UserDefaults::standard().dictionaryRepresentation();
        for (const auto& [key, value] : defaults.entries()) {
            // Data values are searched both as raw bytes and as their unarchived JSON, so a secret
            // kept inside an archived object is found too.
            std::string text = value.isData() ? value.dataValue() + base::KeyedArchive::unarchive(value.dataValue()).toJSON()
                                              : value.toJSON();
            EXPECT_EQ(text.find(secret), std::string::npos) << key;
        }
    }
}

}  // namespace
