// The WeChat client: availability, WeChat's request for content arriving
// through the application's open-URL path, what is sent and answered, and the
// URLs it refuses.

#include "SdkFixture.h"
#include "sdk/MailComposer.h"
#include "sdk/MessageComposer.h"
#include "sdk/WeChatClient.h"

using sdk::WeChatClient;
using sdk::WeChatMessage;
using sdk::WeChatRequest;
using sdk::WeChatScene;
using SentKind = WeChatClient::Sent::Kind;

namespace {

// Registered in SetUp; the foreign URLs below mimic request URLs built from this identifier.
constexpr const char* kAppId = "wx00112233445566ff";

// An application that hands every URL it is opened with to the WeChat client,
// as the product's delegate does, and notes the requests.
class WeChatApp : public NotingDelegate, public sdk::WeChatDelegate {
public:
    // Request kinds in arrival order, as the client passes them to onReq.
    std::vector<WeChatRequest::Kind> requests;
    // A weak pointer to this same app, filled in SetUp, so openURL can hand the client a weak
    // delegate without the app keeping itself alive.
    std::weak_ptr<WeChatApp> self;
    bool openURL(uikit::Application&, const std::string& url, const std::string&, const base::Value&) override {
        // Returns the client's verdict, so deliverOpenURL reports false for any URL the client
        // refuses.
        return WeChatClient::shared().handleOpenURL(url, self);
    }
    void onReq(const WeChatRequest& request) override { requests.push_back(request.kind); }
};

class WeChatClientTest : public SdkTest {
protected:
    // The base SetUp runs first; then the app gets its weak self before becoming the delegate, and
    // the identifier is registered.
    void SetUp() override {
        SdkTest::SetUp();
        weixinApp->self = weixinApp;
        app().setDelegate(weixinApp);
        client().registerApp(kAppId);
    }
    static WeChatClient& client() { return WeChatClient::shared(); }
    static WeChatMessage message(bool thumbnail) {
        WeChatMessage m;
        m.title = "Song \"One\"";
        m.description = "第一首";
        // The length 10 is given explicitly because the bytes include a zero, where a char-pointer
        // constructor would stop.
        if (thumbnail) m.thumbnail = std::string("\x89PNG\r\n\x1a\n\0\1", 10);
        m.videoUrl = "http://api.krm.test/weixin/video?vid=12&isXue=1";
        return m;
    }
    std::shared_ptr<WeChatApp> weixinApp = std::make_shared<WeChatApp>();
};

TEST_F(WeChatClientTest, AvailabilityFlagsAndRegistrationAreSettable) {
    // After reset there is no registration while the installed and supported flags read true, as
    // the checks below show.
    client().reset();
    EXPECT_TRUE(client().isInstalled());
    EXPECT_TRUE(client().isApiSupported());
    EXPECT_TRUE(client().registeredAppId().empty());
    // An empty identifier is refused and leaves no registration behind.
    EXPECT_FALSE(client().registerApp(""));
    EXPECT_TRUE(client().registrations().empty());
    EXPECT_TRUE(client().registerApp(kAppId));
    EXPECT_EQ(client().registrations(), std::vector<std::string>{kAppId});

    client().setInstalled(false);
    client().setApiSupported(false);
    client().setInstallUrl("http://weixin.krm.test/download");
    EXPECT_FALSE(client().isInstalled());
    EXPECT_FALSE(client().isApiSupported());
    EXPECT_EQ(client().installUrl(), "http://weixin.krm.test/download");

    // The mail and text composer flags default to true and can be set separately.
    EXPECT_TRUE(sdk::MailComposer::canSendMail());
    EXPECT_TRUE(sdk::MessageComposer::canSendText());
    sdk::MailComposer::setCanSendMail(false);
    sdk::MessageComposer::setCanSendText(false);
    EXPECT_FALSE(sdk::MailComposer::canSendMail());
    EXPECT_FALSE(sdk::MessageComposer::canSendText());
}

TEST_F(WeChatClientTest, AContentRequestArrivesThroughTheApplicationsOpenURLPath) {
    // requestContent reaches the app through its open-URL path as a GetMessage request, which then
    // stays pending until answered.
    ASSERT_TRUE(client().requestContent());
    EXPECT_EQ(weixinApp->requests, std::vector<WeChatRequest::Kind>{WeChatRequest::Kind::GetMessage});
    EXPECT_TRUE(client().hasPendingRequest());

    // Other kinds of request come through the same way.
    ASSERT_TRUE(app().deliverOpenURL(client().makeRequestURL(WeChatRequest::Kind::ShowMessage)));
    EXPECT_EQ(weixinApp->requests.back(), WeChatRequest::Kind::ShowMessage);

    // WeChat cannot ask when it is not there, nor for an application that never registered.
    weixinApp->requests.clear();
    // With WeChat not installed, or after reset with no registration, no request is made and
    // makeRequestURL returns an empty string.
    client().setInstalled(false);
    EXPECT_FALSE(client().requestContent());
    client().reset();
    EXPECT_FALSE(client().requestContent());
    EXPECT_TRUE(client().makeRequestURL().empty());
    EXPECT_TRUE(weixinApp->requests.empty());
}

TEST_F(WeChatClientTest, AURLItDidNotMakeForARequestAnswersNoAndCallsNothing) {
    const std::string made = client().makeRequestURL();
    // The ticket is everything after "ticket=", whose seven characters the + 7 skips.
    const std::string ticket = made.substr(made.find("ticket=") + 7);
    // Covers an empty string, non-URLs, another host, no ticket, a wrong ticket, the right ticket
    // with an extra parameter, another identifier, and the real URL nested inside another one.
    const std::string foreign[] = {
        "",
        "not a url",
        "http://api.krm.test/weixin/video?vid=1",
        std::string(kAppId) + "://request?kind=getmessage",  // carries the identifier, no ticket
        std::string(kAppId) + "://request?kind=getmessage&ticket=00000000000000000000000000000000",
        std::string(kAppId) + "://request?kind=getmessage&ticket=" + ticket + "&x=1",
        "wxffffffffffffffff://request?kind=getmessage&ticket=" + ticket,
        "krm://play/video:12?" + made,
    };
    for (const auto& url : foreign) {
        // Each URL is tried both directly and through the application's delegate.
        EXPECT_FALSE(client().handleOpenURL(url, weixinApp)) << url;
        EXPECT_FALSE(app().deliverOpenURL(url)) << url;
    }
    EXPECT_TRUE(weixinApp->requests.empty());
    EXPECT_FALSE(client().hasPendingRequest());

    // The real one answers once; coming back again it is foreign too.
    EXPECT_TRUE(client().handleOpenURL(made, weixinApp));
    EXPECT_FALSE(client().handleOpenURL(made, weixinApp));
    EXPECT_EQ(weixinApp->requests.size(), 1u);
}

TEST_F(WeChatClientTest, AGoneDelegateIsNotCalled) {
    // gone expires when temporary leaves scope; the URL is still accepted and the request stays
    // pending, but no delegate receives it.
    std::weak_ptr<WeChatApp> gone;
    {
        auto temporary = std::make_shared<WeChatApp>();
        gone = temporary;
    }
    EXPECT_TRUE(client().handleOpenURL(client().makeRequestURL(), gone));
    EXPECT_TRUE(client().hasPendingRequest());
}

TEST_F(WeChatClientTest, MessagesAndResponsesAreRecordedWithEveryField) {
    struct Case {
        bool thumbnail;
        bool textOnly;
        WeChatScene scene;
    } cases[] = {
        {true, false, WeChatScene::Default},
        {false, false, WeChatScene::Session},
        {false, true, WeChatScene::Timeline},
    };
    // The three message requests are sent with no request pending, in three different scenes.
    for (const auto& c : cases) EXPECT_TRUE(client().sendMessageRequest(message(c.thumbnail), c.textOnly, c.scene));
    ASSERT_TRUE(client().requestContent());
    EXPECT_TRUE(client().sendMessageResponse(message(false), false));
    EXPECT_FALSE(client().hasPendingRequest()) << "the response answered the request";

    const auto& sent = client().sent();
    ASSERT_EQ(sent.size(), 4u);
    // The first three entries are requests; requestPending is false because nothing was pending
    // when they were sent.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].kind, SentKind::MessageRequest);
        EXPECT_EQ(sent[i].message.title, "Song \"One\"");
        EXPECT_EQ(sent[i].message.description, "第一首");
        EXPECT_EQ(sent[i].message.videoUrl, "http://api.krm.test/weixin/video?vid=12&isXue=1");
        EXPECT_EQ(sent[i].message.thumbnail.has_value(), cases[i].thumbnail);
        EXPECT_EQ(sent[i].textOnly, cases[i].textOnly);
        EXPECT_EQ(sent[i].scene, cases[i].scene);
        EXPECT_FALSE(sent[i].requestPending);
        EXPECT_TRUE(sent[i].accepted);
    }
    EXPECT_EQ(sent[0].message.thumbnail->size(), 10u);
    EXPECT_EQ(sent[3].kind, SentKind::MessageResponse);
    EXPECT_FALSE(sent[3].message.thumbnail.has_value());
    EXPECT_FALSE(sent[3].textOnly);
    // The response records that a request was pending when it was sent.
    EXPECT_TRUE(sent[3].requestPending);
    EXPECT_TRUE(sent[3].accepted);
}

TEST_F(WeChatClientTest, AResponseWithoutARequestIsRecordedAsSuchAndNotTaken) {
    // Responses with no request pending are recorded but not accepted, so accepted matches pending
    // throughout below.
    EXPECT_FALSE(client().sendShowMessageResponse());
    EXPECT_FALSE(client().sendMessageResponse(message(true), false));
    ASSERT_TRUE(client().requestContent());
    EXPECT_TRUE(client().sendShowMessageResponse());
    EXPECT_FALSE(client().sendShowMessageResponse()) << "one request, one answer";

    const auto& sent = client().sent();
    ASSERT_EQ(sent.size(), 4u);
    const bool pending[] = {false, false, true, false};
    const SentKind kinds[] = {SentKind::ShowMessageResponse, SentKind::MessageResponse, SentKind::ShowMessageResponse,
                              SentKind::ShowMessageResponse};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i].kind, kinds[i]) << i;
        EXPECT_EQ(sent[i].requestPending, pending[i]) << i;
        EXPECT_EQ(sent[i].accepted, pending[i]) << i;
    }
    // A show-message response carries an empty message.
    EXPECT_TRUE(sent[2].message.title.empty());
}

TEST_F(WeChatClientTest, NothingIsTakenWithoutWeChatOrRegistration) {
    struct Case {
        const char* name;
        bool installed, supported, registered;
        bool taken;
    } cases[] = {
        {"all there", true, true, true, true},
        {"not installed", false, true, true, false},
        {"too old", true, false, true, false},
        {"not registered", true, true, false, false},
    };
    for (const auto& c : cases) {
        // reset clears the sent record too, since each case expects exactly one entry.
        client().reset();
        if (c.registered) client().registerApp(kAppId);
        client().setInstalled(c.installed);
        client().setApiSupported(c.supported);
        EXPECT_EQ(client().sendMessageRequest(message(false), false), c.taken) << c.name;
        // Refused sends are recorded as well, with accepted false.
        ASSERT_EQ(client().sent().size(), 1u) << c.name << ": recorded either way";
        EXPECT_EQ(client().sent()[0].accepted, c.taken) << c.name;
    }
}

}  // namespace
