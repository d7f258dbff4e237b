// The stand-in's account paths beyond the login, spoken to over HTTP as the
// client does: the logout, the password change, the binding of a site e-mail
// account to a mobile account, and the password reset by e-mail.

#include <gtest/gtest.h>

#include <string>

#include "ServiceCall.h"
#include "support/Harness.h"

using krmtest::Call;
using krmtest::HarnessTest;
using krmtest::json;
using krmtest::post;

namespace {

// Exercises the service's account routes through HTTP posts built by Call, checking each reply and
// then the account store directly through accounts(). withToken appends the access_token field and
// sends the call with its third argument set; bind and forgot wrap the binding and e-mail reset
// paths. Tests change state through the routes and finish with accounts().reset(), checking that
// the fixture accounts and an empty outbox come back.
class AccountRoutesTest : public HarnessTest {
protected:
    service::Accounts& accounts() { return harness.service().accounts(); }
    // A TOKEN call: the application's credentials and the token.
    base::Value withToken(const std::string& path, const std::string& token,
                          std::vector<std::pair<std::string, std::string>> form = {}) {
        // The token goes last, after the caller's fields; form is taken by value so the caller's
        // list is untouched.
        form.emplace_back("access_token", token);
        return json(post(harness, Call(path, form, true)));
    }
    base::Value bind(const std::string& token, const std::string& email, const std::string& password) {
        // productId is always sent as "0".
        return withToken("account/bind_email.json", token, {{"email", email}, {"password", password}, {"productId", "0"}});
    }
    base::Value forgot(const std::string& email) {
        return json(post(harness, Call("account/forgot/password.json", {{"email", email}})));
    }
};

TEST_F(AccountRoutesTest, ALogoutEndsTheTokenAndNothingElse) {
    const std::string token = accounts().login("13012345678", "secret123");
    // A second login of the same account gives a second token, as another device would hold.
    const std::string other = accounts().login("13012345678", "secret123");
    auto reply = withToken("account/logout.json", token);
    EXPECT_TRUE(reply.isDict() && reply.empty()) << reply.toJSON();
    EXPECT_FALSE(accounts().isValid(token));
    EXPECT_TRUE(accounts().isValid(other)) << "another device's login stays";
    // 20314 answers a token already logged out; the next line gets 20300 when no access_token is
    // sent at all.
    EXPECT_EQ(withToken("account/logout.json", token).intValue("error_code"), 20314) << "a token used up";
    EXPECT_EQ(json(post(harness, Call("account/logout.json", {}, true))).intValue("error_code"), 20300);
}

TEST_F(AccountRoutesTest, APasswordChangeNeedsTheCurrentPasswordAndKeepsTheToken) {
    const std::string token = accounts().login("13012345678", "secret123");
    // Only the exact current password counts: empty, one short or with a leading space get the
    // same message. The new one must be 4 to 20 long: 3 and 21 ASCII characters fail, six Chinese
    // characters pass.
    struct Case {
        const char* current;
        const char* next;
        const char* message;  // "" for a change
    } cases[] = {
        {"", "newpass1", "原密码错误,请重新输入"},
        {"secret12", "newpass1", "原密码错误,请重新输入"},
        {" secret123", "newpass1", "原密码错误,请重新输入"},
        {"secret123", "abc", "密码须为4到20位"},
        {"secret123", "123456789012345678901", "密码须为4到20位"},
        {"secret123", "新的密码四个", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " -> " + c.next);
        auto reply = withToken("account/change/password.json", token, {{"password", c.current}, {"newPassword", c.next}});
        EXPECT_EQ(reply.stringValue("display_message"), c.message) << reply.toJSON();
    }
    // The token outlives the change, and only the last new password logs in.
    EXPECT_TRUE(accounts().isValid(token));
    EXPECT_TRUE(accounts().login("13012345678", "secret123").empty());
    EXPECT_FALSE(accounts().login("13012345678", "新的密码四个").empty());
    accounts().reset();
    EXPECT_FALSE(accounts().login("13012345678", "secret123").empty()) << "back to the fixtures";
}

TEST_F(AccountRoutesTest, BindingASiteAccountMergesItIntoTheMobileAccount) {
    const std::string mobile = accounts().login("15611112222", "mobile1234");
    // 0 for an unknown address or a wrong or empty password, even for an account already merged,
    // so merging is not revealed without its password; 2 for a correct password on an account that
    // cannot be bound.
    struct Case {
        const char* email;
        const char* password;
        int status;
    } refused[] = {
        {"nobody@nowhere.test", "site5678", 0},
        {"site@krm.test", "wrong", 0},
        {"site@krm.test", "", 0},
        {"merged@krm.test", "wrong", 0},  // whether it is merged is told only with its password
        {"merged@krm.test", "merged123", 2},
        {"tester@krm.test", "secret123", 2},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.email);
        auto reply = bind(mobile, c.email, c.password);
        // The serialized replies must match, so a refusal carries nothing besides
        // bindResultStatus.
        EXPECT_EQ(reply.toJSON(), base::Value::dict({{"bindResultStatus", c.status}}).toJSON());
    }

    // Blanks around the address do not count; the reply logs the merged account in.
    auto bound = bind(mobile, "  site@krm.test ", "site5678");
    EXPECT_EQ(bound.intValue("bindResultStatus"), 1) << bound.toJSON();
    const base::Value user = bound.dictValue("user");
    EXPECT_EQ(user.longLongValue("uid"), 1003);
    EXPECT_EQ(user.stringValue("phone"), "15611112222");
    EXPECT_EQ(user.stringValue("email"), "site@krm.test");
    // bindStatus 3 after binding; the fixture value is 1, checked after the reset.
    EXPECT_EQ(user.intValue("bindStatus"), 3);
    EXPECT_FALSE(user.has("password"));
    // The site password appears nowhere in the reply.
    EXPECT_EQ(bound.toJSON().find("site5678"), std::string::npos);
    const std::string token = bound.stringValue("access_token");
    ASSERT_FALSE(token.empty());
    EXPECT_NE(token, mobile);
    for (const char* key : {"token_type", "expires_in", "refresh_token"}) EXPECT_TRUE(bound.has(key)) << key;
    EXPECT_EQ(accounts().userForToken(token).intValue("bindStatus"), 3);

    // The site account's password logs in with the phone and with the address, as one account.
    EXPECT_TRUE(accounts().login("15611112222", "mobile1234").empty());
    EXPECT_EQ(accounts().userForToken(accounts().login("15611112222", "site5678")).longLongValue("id"), 1003);
    EXPECT_EQ(accounts().userForToken(accounts().login("site@krm.test", "site5678")).longLongValue("id"), 1003);

    // Bound now: asked again (a reply lost on the way) the binding answers as before; the account
    // cannot bind another site account, and this one is taken.
    auto again = bind(mobile, "site@krm.test", "site5678");
    EXPECT_EQ(again.intValue("bindResultStatus"), 1) << again.toJSON();
    EXPECT_EQ(again.dictValue("user").intValue("bindStatus"), 3);
    // With the merged token a wrong password still gives 0, and a second site account is refused
    // with a message.
    EXPECT_EQ(bind(token, "site@krm.test", "wrong").intValue("bindResultStatus"), 0);
    EXPECT_FALSE(bind(token, "blog@krm.test", "blog5678").stringValue("display_message").empty());
    const std::string second = accounts().login("15622223333", "mobile5678");
    // A different mobile account gets 2 for the taken address but 1 for an unbound one.
    EXPECT_EQ(bind(second, "site@krm.test", "site5678").intValue("bindResultStatus"), 2);
    EXPECT_EQ(bind(second, "blog@krm.test", "blog5678").intValue("bindResultStatus"), 1);

    accounts().reset();
    EXPECT_EQ(accounts().findUser("15611112222").intValue("bindStatus"), 1) << "back to the fixtures";
    EXPECT_FALSE(accounts().login("15611112222", "mobile1234").empty());
}

TEST_F(AccountRoutesTest, AResetMailNamesTheNextTimeAndIsRefusedUntilThen) {
    // A fixed wall clock makes nextActionTime predictable.
    accounts().setWallClock(1'700'000'000.0);
    EXPECT_EQ(forgot("nobody@nowhere.test").stringValue("display_message"), "该邮箱尚未注册");
    EXPECT_EQ(forgot("").stringValue("display_message"), "该邮箱尚未注册");
    EXPECT_EQ(forgot("13012345678").stringValue("display_message"), "该邮箱尚未注册") << "a phone is no address";
    EXPECT_TRUE(accounts().mailOutbox().empty());

    auto sent = forgot("tester@krm.test");
    const long long next = sent.longLongValue("nextActionTime");
    // 1700000000 s plus a 60-second interval is 1700000060000 ms; the upper bound leaves under 10
    // s of slack.
    EXPECT_GE(next, 1'700'000'060'000LL);
    EXPECT_LT(next, 1'700'000'070'000LL) << "now plus the interval, in milliseconds";
    EXPECT_EQ(forgot("tester@krm.test").stringValue("display_message"), "请求过于频繁，请稍后再试.");
    EXPECT_TRUE(forgot("reader@krm.test").has("nextActionTime")) << "the interval is per address";
    EXPECT_EQ(accounts().mailOutbox(), (std::vector<std::string>{"tester@krm.test", "reader@krm.test"}));

    accounts().setMailInterval(600);
    accounts().passTime(61);
    // With the interval now 600, 61 seconds later is still too soon; 21312 is the refusal's code.
    EXPECT_EQ(forgot("tester@krm.test").intValue("error_code"), 21312) << "the interval set is the one that counts";
    accounts().passTime(540);
    auto later = forgot("tester@krm.test");
    // 601 s passed plus the new 600-second interval, less the first 60, in milliseconds: at least
    // 1141000 after the first reply's time.
    EXPECT_GE(later.longLongValue("nextActionTime") - next, (601 + 600 - 60) * 1000LL);
    accounts().reset();
    EXPECT_TRUE(accounts().mailOutbox().empty());
    EXPECT_TRUE(forgot("tester@krm.test").has("nextActionTime"));
}

}  // namespace
