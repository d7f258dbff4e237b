#include <gtest/gtest.h>

#include "base/NotificationCenter.h"

using base::Notification;
using base::NotificationCenter;

TEST(NotificationCenterTest, DeliversByNameAndObjectFilterUntilTokenGoes) {
    NotificationCenter center;
    int sender = 0, other = 0;
    std::vector<std::string> log;
    auto any = center.addObserver("Changed", [&](const Notification& n) { log.push_back("any:" + n.userInfo.stringValue("k")); });
    auto mine = center.addObserver("Changed", [&](const Notification& n) {
        EXPECT_EQ(n.object, &sender);
        log.push_back("mine");
    }, &sender);
    center.post("Changed", &sender, base::Value::dict({{"k", "v"}}));
    center.post("Changed", &other);
    center.post("Other", &sender);
    EXPECT_EQ(log, (std::vector<std::string>{"any:v", "mine", "any:"}));
    log.clear();
    any.reset();
    center.post("Changed", &sender);
    EXPECT_EQ(log, (std::vector<std::string>{"mine"}));
}

TEST(NotificationCenterTest, ObserverRemovedDuringPostIsNotCalled) {
    NotificationCenter center;
    NotificationCenter::ObserverToken second;
    int firstCalls = 0, secondCalls = 0;
    auto first = center.addObserver("N", [&](const Notification&) {
        ++firstCalls;
        second.reset();
    });
    second = center.addObserver("N", [&](const Notification&) { ++secondCalls; });
    center.post("N");
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenterTest, TokenOutlivingTheCentreOrAResetIsHarmless) {
    NotificationCenter::ObserverToken token;
    int calls = 0;
    {
        NotificationCenter center;
        token = center.addObserver("N", [&](const Notification&) { ++calls; });
        center.reset();
        center.post("N");
    }
    token.reset();
    EXPECT_EQ(calls, 0);
    auto& shared = NotificationCenter::defaultCenter();
    EXPECT_EQ(&shared, &NotificationCenter::defaultCenter());
}
