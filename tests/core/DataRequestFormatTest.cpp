// The request format of the server client: request strings, the gateway
// rewrite, the parameters and the reply dictionary, checked without a network.

#include <gtest/gtest.h>

#include "base/Device.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "support/Harness.h"
#include "uikit/Screen.h"

using base::Value;

TEST(RequestSpecTest, PartsMethodAndTokenFollowTheHashes) {
    struct Case {
        const char* spec;
        const char* url;
        const char* method;
        bool token;
    } cases[] = {
        {"http://c.test/video/list.json#GET#", "http://c.test/video/list.json", "GET", false},
        {"https://a.test/account/message_notify.json#GET#TOKEN", "https://a.test/account/message_notify.json", "GET",
         true},
        {"https://a.test/x.json#POST#yes", "https://a.test/x.json", "POST", true},  // any text wants the token
        {"https://a.test/x.json", "https://a.test/x.json", "POST", true},          // no "#": POST with token
        {"https://a.test/x.json#GET", "https://a.test/x.json#GET", "POST", true},  // two parts: whole string
        {"a#b#c#d", "a#b#c#d", "POST", true},
    };
    for (const auto& c : cases) {
        RequestSpec r = RequestSpec::parse(c.spec);
        EXPECT_EQ(r.url, c.url) << c.spec;
        EXPECT_EQ(r.method, c.method) << c.spec;
        EXPECT_EQ(r.tokenWanted, c.token) << c.spec;
    }
}

TEST(DataRequestFormatTest, HostRewriteKeepsSchemePathAndQuery) {
    EXPECT_EQ(DataRequest::rewriteHost("http://content.test:8080/video/list.json?a=1", "10.1.2.3"),
              "http://10.1.2.3/video/list.json?a=1");
    EXPECT_EQ(DataRequest::rewriteHost("https://api.test/account/x.json", "10.1.2.3"), "https://10.1.2.3/account/x.json");
    // Broken URLs answer nothing instead of crashing.
    for (const char* bad : {"video/list.json", "http://no-path", "http:///x", ""})
        EXPECT_FALSE(DataRequest::rewriteHost(bad, "10.1.2.3").has_value()) << bad;
    // hostOf drops the port, so ":443" goes. Text with no scheme separator gives an empty host.
    EXPECT_EQ(DataRequest::hostOf("https://api.test:443/x"), "api.test");
    EXPECT_EQ(DataRequest::hostOf("nothing"), "");
}

// Exemption needs all three of the plain base, one of the two start-up paths and POST. Changing
// any one of them (secure base, GET, another path) leaves the request on the gateway.
TEST(DataRequestFormatTest, OnlyTheTwoPlainStartUpCallsAreExempt) {
    const std::string plain = ShareConfig::apiBasePlain();
    const std::string secure = ShareConfig::apiBaseSecure();
    ASSERT_NE(plain, "http:///");
    EXPECT_TRUE(DataRequest::isGatewayExempt(plain + "common/resources.json#POST#"));
    EXPECT_TRUE(DataRequest::isGatewayExempt(plain + "operators/network.json#POST#"));
    EXPECT_FALSE(DataRequest::isGatewayExempt(secure + "common/resources.json#POST#"));
    EXPECT_FALSE(DataRequest::isGatewayExempt(plain + "operators/network.json#GET#"));
    EXPECT_FALSE(DataRequest::isGatewayExempt(plain + "account/message_notify.json#POST#"));
}

TEST(DataRequestFormatTest, DottedQuadCheck) {
    for (const char* ok : {"10.0.0.172", "0.0.0.0", "255.255.255.255", "127.0.0.1"})
        EXPECT_TRUE(ShareConfig::isDottedQuad(ok)) << ok;
    for (const char* bad : {"", "10.0.0", "10.0.0.256", "10.0.0.1.5", "evil.example.com", "10.0.0.1:80",
                            "10.0.0.1/x", " 10.0.0.1", "1..2.3", "1000.1.1.1", "10.0.0.1\n", "010.8.8.8",
                            "10.0.0.01", "00.1.1.1"})
        EXPECT_FALSE(ShareConfig::isDottedQuad(bad)) << bad;
}

// Without a caller value, offset is 0 and size is 20. A negative or non-numeric offset becomes 0,
// while the string "40" is read as 40. A caller's size is passed on as given, even 0 or the string
// "50", so the comparison is made on the text.
TEST(DataRequestFormatTest, OffsetAndSizeRules) {
    struct Case {
        Value params;
        long long offset;
        Value size;
    } cases[] = {
        {Value(), 0, Value(20)},
        {Value::dict({{"offset", -5}}), 0, Value(20)},
        {Value::dict({{"offset", "abc"}}), 0, Value(20)},
        {Value::dict({{"offset", "40"}}), 40, Value(20)},
        {Value::dict({{"size", 0}}), 0, Value(0)},
        {Value::dict({{"size", "50"}}), 0, Value("50")},
    };
    for (const auto& c : cases) {
        // The two trailing arguments are "token wanted" and "token present". Here neither holds,
        // so only paging and device fields are added.
        Value p = DataRequest::buildParams(c.params, false, std::nullopt);
        EXPECT_EQ(p.longLongValue("offset"), c.offset) << c.params.toJSON();
        EXPECT_EQ(p.stringValue("size"), c.size.stringValue()) << c.params.toJSON();
        EXPECT_TRUE(p.has("deviceinfo"));
    }
}

// access_token is set only when the spec wants a token and one is stored. When set, it overwrites
// the caller's "forged" with "tok". Other caller keys such as "area" pass through untouched.
TEST(DataRequestFormatTest, TokenOnlyWhenWantedAndPresentAndItWinsOverTheCaller) {
    Value caller = Value::dict({{"access_token", "forged"}, {"area", "ML"}});
    EXPECT_EQ(DataRequest::buildParams(caller, true, std::string("tok")).stringValue("access_token"), "tok");
    EXPECT_FALSE(DataRequest::buildParams(Value(), true, std::nullopt).has("access_token"));
    EXPECT_FALSE(DataRequest::buildParams(Value(), false, std::string("tok")).has("access_token"));
    EXPECT_EQ(DataRequest::buildParams(caller, false, std::nullopt).stringValue("area"), "ML");
}

// Keys and values are percent-encoded as UTF-8 bytes, with a space as %20 and "+" as %2B. The
// number 12 is written as text. The expected pairs appear in byte order of the keys: "a b", "n",
// then the three-byte key.
TEST(DataRequestFormatTest, FormBodyEncodesEveryKeyAndValue) {
    Value p = Value::dict({{"a b", "x&y=z"}, {"名", "值+1"}, {"n", 12}});
    EXPECT_EQ(DataRequest::formBody(p), "a%20b=x%26y%3Dz&n=12&%E5%90%8D=%E5%80%BC%2B1");
}

TEST(DataRequestFormatTest, LogLeavesOutTokenAndPasswords) {
    Value p = Value::dict({{"access_token", "T0K"},
                           {"password", "p1"},
                           {"oldPassword", "p2"},
                           {"new_pwd", "p3"},
                           {"email", "a@b.c"}});
    const std::string line = DataRequest::loggableForm(p);
    for (const char* secret : {"T0K", "p1", "p2", "p3"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_NE(line.find("email=a@b.c"), std::string::npos) << line;
}

// Blank or unparsable bodies, and JSON that is neither array nor dictionary, become the client
// error "1002". Arrays and dictionaries without an error become success. A non-zero error_code, or
// any "error" key even beside code 0, makes an error.
TEST(DataRequestFormatTest, ReplyTable) {
    struct Case {
        const char* body;
        bool success;
        const char* errorCode;  // expected "error_code" text for errors
        const char* error;
    } cases[] = {
        {"", false, "1002", nullptr},
        {" \t \t", false, "1002", nullptr},
        {"<html><body>500 Internal Server Error</body></html>", false, "1002", "Analysis Faile!"},
        {"42", false, "1002", "Analysis Faile!"},
        {"\"text\"", false, "1002", "Analysis Faile!"},
        {"[]", true, nullptr, nullptr},
        {"{\"error_code\": 0, \"videos\": []}", true, nullptr, nullptr},
        {"{\"videos\": [1]}", true, nullptr, nullptr},
        {"{\"error_code\": \"20314\"}", false, "20314", nullptr},
        {"{\"error\": \"x\", \"error_code\": 0}", false, "0", "x"},
        {"{\"error_code\": 30001, \"display_message\": \"no\"}", false, "30001", nullptr},
        {"{\"error_code\": 20001, \"display_message\": \"服务器拒绝了\"}", false, "20001", nullptr},
    };
    for (const auto& c : cases) {
        // The flag starts as the opposite of the expected outcome, so the check also proves
        // replyForBody writes it in every case.
        bool success = !c.success;
        Value r = DataRequest::replyForBody(c.body, &success);
        EXPECT_EQ(success, c.success) << c.body;
        if (c.success) {
            EXPECT_TRUE(r.has("success")) << c.body;
            continue;
        }
        // Success and error replies differ only by the presence of the "success" key.
        EXPECT_FALSE(r.has("success")) << c.body;
        // Callers tell an error by its "error": a refusal with only a code has one too.
        EXPECT_FALSE(r.stringValue("error").empty()) << c.body;
        EXPECT_EQ(r.stringValue("error_code"), c.errorCode) << c.body;
        if (c.error) {
            EXPECT_EQ(r.stringValue("error"), c.error) << c.body;
        }
        // Only the client-made "1002" errors get the maintenance display message. Server errors
        // keep their own message.
        if (std::string(c.errorCode) == "1002") {
            EXPECT_TRUE(r["error_code"].isString()) << c.body;  // client-made errors carry the text "1002"
            EXPECT_EQ(r.stringValue("display_message"), "远程服务器维护中");
        }
    }
    // The server's own message is handed on as it sent it.
    EXPECT_EQ(DataRequest::replyForBody("{\"error_code\":20001,\"display_message\":\"服务器拒绝了\"}")
                  .stringValue("display_message"),
              "服务器拒绝了");
    // The parsed array is handed on as the success payload.
    Value arr = DataRequest::replyForBody("[1,2]");
    // "[1,2]" gives a success whose payload array has two elements.
    EXPECT_EQ(arr["success"].size(), 2u);
}

TEST(DataRequestFormatTest, Md5IsUpperCaseHex) {
    // These are the well-known digests of the empty string and of "abc", expected in upper-case
    // hex.
    EXPECT_EQ(DataRequest::md5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(DataRequest::md5("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

// The user agent is "name version". " rv:build" is added only when the build differs from the
// version. Machine, system and locale follow in parentheses, with the machine "iPhone4,1" shown as
// the model name "iPhone 4S".
TEST(DataRequestFormatTest, UserAgentNamesAppDeviceAndLocale) {
    auto& d = base::Device::current();
    d.appName = "KRM";
    d.appVersion = "2.1";
    d.appBuild = "2.1";
    d.machine = "iPhone4,1";
    d.systemName = "iPhone OS";
    d.systemVersion = "6.1";
    d.localeIdentifier = "zh_CN";
    EXPECT_EQ(DataRequest::userAgent(), "KRM 2.1 (iPhone 4S; iPhone OS 6.1; zh_CN)");
    d.appBuild = "345";
    EXPECT_EQ(DataRequest::userAgent(), "KRM 2.1 rv:345 (iPhone 4S; iPhone OS 6.1; zh_CN)");
    // Device::current() is shared by later tests, so the fields set above are put back.
    base::Device::reset();
}

// The screen size the server is told is the one the views are laid out on.
class DeviceInfoTest : public krmtest::HarnessTest {};

// For each screen height, deviceinfo's "rn" must be the mode size in pixels, which is twice the
// point bounds. For example, 320 by 568 points gives "640*1136".
TEST_F(DeviceInfoTest, ReportedScreenIsTheScreenOfTheViews) {
    for (const bool tall : {false, true}) {
        SCOPED_TRACE(tall ? "tall" : "standard");
        // The reported size follows the screen setting in force when deviceInfo is called, so the
        // height is set before each check.
        uikit::Screen::mainScreen().setTall(tall);
        const auto& screen = uikit::Screen::mainScreen();
        EXPECT_EQ(base::Value::parseJSON(DataRequest::deviceInfo()).stringValue("rn"), tall ? "640*1136" : "640*960");
        EXPECT_EQ(screen.currentModeSize(), (uikit::Size{640, tall ? 1136.0 : 960.0}));
        EXPECT_EQ(screen.bounds().size, (uikit::Size{320, tall ? 568.0 : 480.0}));
    }
}
