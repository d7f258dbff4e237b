#pragma once
// Shared set-up of the account screens' tests: the stand-in on loopback, the
// run loop on the manual clock, a fresh view layer with a key window, the
// core's shared state reset, and a count of "refreshMoreView".

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Logging/TraceLog.h"
#include "account/ChangePWDViewController.h"
#include "account/GetBackPWDViewController.h"
#include "account/LoginViewController.h"
#include "account/LogoutViewController.h"
#include "account/MergeEmailAccountViewController.h"
#include "account/MobileGetBackPWDViewController.h"
#include "base/NotificationCenter.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "core/WriteRequest.h"
#include "net/Queue.h"
#include "support/Harness.h"
#include "support/LoginOverHttp.h"
#include "support/ResendVisits.h"
#include "ui/CueBackground.h"
#include "ui/KRMUIButton.h"
#include "uikit/Finger.h"
#include "uikit/Keyboard.h"
#include "uikit/NavigationController.h"
#include "uikit/ScreenReader.h"
#include "uikit/View.h"
#include "uikit/Window.h"

class AccountScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        restart();
        refreshObserver = base::NotificationCenter::defaultCenter().addObserver(
            "refreshMoreView", [this](const base::Notification&) { ++refreshMoreView; });
    }
    void TearDown() override {
        refreshObserver.reset();
        window.reset();
        resetShared();
    }
    // A fresh screen and shared state (for each case of a table); the stand-in keeps its state.
    void restart() {
        window.reset();
        resetShared();
        window = std::make_shared<uikit::Window>();
        window->makeKeyAndVisible();
        refreshMoreView = 0;
    }
    static void resetShared() {
        WriteRequest::resetForTests();
        net::Queue::cancelEverything();
        uikit::resetForTests();
        CueBackground::resetSharedInstance();
        ShareConfig::resetForTests();
        UserAccountInfo::resetForTests();
        ShareMemCache::resetForTests();
        TraceLog::resetForTesting();
        LoginViewController::retryCount = 0;
        MobileGetBackPWDViewController::retryCount = 0;
        LogoutViewController::retryCount = 0;
        ChangePWDViewController::retryCount = 0;
        MergeEmailAccountViewController::retryCount = 0;
        GetBackPWDViewController::retryCount = 0;
    }

    // Logs in over the stand-in as the login screen does (the same request and
    // storing), without the screen. False when the stand-in refused.
    bool logIn(const std::string& user, const std::string& password) {
        return krmtest::logInOverHttp(harness, user, password);
    }
    static std::string token() { return UserAccountInfo::getInstance()->access_token.value_or(""); }

    // The login screen as its openers show it: pushed over a root and a More
    // menu (0), pushed over a library page (4 pushed), or as the root of a
    // navigation controller presented by the root (2, 3, 4 modal).
    std::shared_ptr<LoginViewController> openLogin(int backType, bool modal) {
        root = std::make_shared<uikit::ViewController>();
        nav = std::make_shared<uikit::NavigationController>(root);
        window->setRootViewController(nav);
        auto login = std::make_shared<LoginViewController>();
        login->setBackType(backType);
        if (modal) {
            root->presentViewController(std::make_shared<uikit::NavigationController>(login), false);
        } else {
            if (backType == 0) nav->pushViewController(std::make_shared<uikit::ViewController>(), false);
            nav->pushViewController(login, false);
        }
        harness.drain();
        uikit::View::runLayoutPass();
        return login;
    }

    // The screen pushed, without animation, over a root in a navigation controller.
    template <class Screen>
    std::shared_ptr<Screen> pushOverRoot(std::shared_ptr<Screen> screen) {
        root = std::make_shared<uikit::ViewController>();
        nav = std::make_shared<uikit::NavigationController>(root);
        window->setRootViewController(nav);
        nav->pushViewController(screen, false);
        harness.drain();
        uikit::View::runLayoutPass();
        return screen;
    }

    // A finger taps the field, the keys are typed, and the view has moved for the keyboard.
    void type(const std::shared_ptr<KRMUITextField>& field, const std::string& text) {
        uikit::Finger::tap(field->textField());
        uikit::Keyboard::type(text);
        harness.advance(0.5);
    }
    static void tap(const std::shared_ptr<uikit::View>& view) { uikit::Finger::tap(view); }
    // A touch beside the fields: the keyboard goes and the view moves back.
    void dismissKeyboard() {
        uikit::Finger::tap(uikit::Point{5, 100});
        harness.advance(0.5);
    }
    static std::string shown() {
        base::RunLoop::main().runUntilIdle();
        uikit::View::runLayoutPass();
        return uikit::ScreenReader::screenTextJoined();
    }
    bool showing(const std::string& text) { return shown().find(text) != std::string::npos; }

    // Until no transfer is queued or running and its callback has run.
    void settle() { krmtest::settleNetwork(harness); }
    // See krmtest::sendsOfAVisitAfterOneLeftWhileResending.
    template <class Screen>
    size_t sendsOfAVisitAfterOneLeftWhileResending(const std::string& path,
                                                   const std::function<std::shared_ptr<Screen>()>& visit,
                                                   const std::function<void()>& between = nullptr) {
        return krmtest::sendsOfAVisitAfterOneLeftWhileResending(harness, path, visit, between);
    }
    // For the above: the write the left screen left behind went on, once and
    // three resends, then told its message, which goes before the next visit.
    std::function<void()> leftBehindTells(const std::string& path, const std::string& message) {
        return [this, path, message] {
            EXPECT_EQ(sent(path), 4u) << "the write left behind: once and three resends";
            EXPECT_TRUE(showing(message)) << shown();
            harness.advance(3);
        };
    }
    size_t sent(const std::string& path) { return harness.service().requestCount(path); }
    service::LoggedRequest last(const std::string& path) { return harness.service().lastRequest(path); }

    krmtest::Harness harness;
    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<uikit::ViewController> root;
    std::shared_ptr<uikit::NavigationController> nav;
    base::NotificationCenter::ObserverToken refreshObserver;
    int refreshMoreView = 0;
};
