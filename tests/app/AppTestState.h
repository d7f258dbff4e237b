#pragma once
// A first launch for the application's tests: a fresh sandbox home, the main
// run loop on the manual clock, and the platform's (device services included)
// and core's shared state reset.

#include "app/AppDelegate.h"
#include "base/NotificationCenter.h"
#include "base/Reachability.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "sdk/Reset.h"

inline void resetAppTestState() {
    base::Sandbox::useTemporaryHome();
    base::UserDefaults::reset();
    base::RunLoop::main().reset();
    base::RunLoop::main().useManualClock();
    base::NotificationCenter::defaultCenter().reset();
    base::Reachability::reset();
    ShareConfig::resetForTests();
    UserAccountInfo::resetForTests();
    AppDelegate::resetReselectActions();
    sdk::resetForTests();
}
