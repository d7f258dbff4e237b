// The push handler's part in the launch: it keeps what it is handed with the
// active state of that moment, and resets a numeric icon badge on the server.

#include <gtest/gtest.h>

#include "account/PushControl.h"
#include "base/UserDefaults.h"
#include "support/Harness.h"
#include "uikit/Application.h"

TEST(PushControlTest, KeepsWhatItIsHandedWithTheActiveState) {
    auto push = PushControl::initWithDelegate({});
    push->setIsActive(true);
    push->pushWithDictionary(base::Value::dict({{"dataType", "video"}}));
    push->setIsActive(false);
    push->pushWithDictionary(base::Value::dict({{"dataType", "qchart"}}));
    ASSERT_EQ(push->handled().size(), 2u);
    EXPECT_TRUE(push->handled()[0].isActive);
    EXPECT_EQ(push->handled()[1].notification.stringValue("dataType"), "qchart");
    EXPECT_FALSE(push->handled()[1].isActive);
}

using PushControlWireTest = krmtest::HarnessTest;

TEST_F(PushControlWireTest, ResetsANumericBadgeWhenATokenIsStored) {
    auto& app = uikit::Application::sharedApplication();
    auto push = PushControl::initWithDelegate({});
    app.setApplicationIconBadgeNumber(3);
    push->changeBadgeNumber();  // no device token: nothing
    EXPECT_EQ(app.applicationIconBadgeNumber(), 3);

    base::UserDefaults::standard().setString("PUSH_DEVICE_TOKEN", "abc123");
    push->changeBadgeNumber();
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    ASSERT_TRUE(harness.waitForServiceRequests("/apns/badge/setting.json", 1));
    auto r = harness.service().lastRequest("/apns/badge/setting.json");
    EXPECT_EQ(r.field("number"), "0");
    EXPECT_EQ(r.field("device_token"), "abc123");

    push->changeBadgeNumber();  // badge already 0: nothing more
    harness.runUntil([] { return false; }, 0.2);
    EXPECT_EQ(harness.service().requestCount("/apns/badge/setting.json"), 1u);
    app.setApplicationIconBadgeNumber(0);
}
