#pragma once
// A first launch for the application's tests: a fresh sandbox home, the main
// run loop on the manual clock, and the platform's and the product's shared state reset.

#include "app/AppDelegate.h"
#include "base/NotificationCenter.h"
#include "base/Reachability.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/SharedState.h"
#include "base/UserDefaults.h"
#include "sdk/Reset.h"

inline void resetAppTestState() {
    base::Sandbox::useTemporaryHome();
    base::UserDefaults::reset();
    base::RunLoop::main().reset();
    base::RunLoop::main().useManualClock();
    base::NotificationCenter::defaultCenter().reset();
    base::Reachability::reset();
    base::resetSharedState();
    sdk::resetForTests();
}
