#pragma once
// The program entry: the application object gets an AppDelegate, is launched
// with the given options and the main run loop runs until stopped.

#include <memory>

#include "app/AppDelegate.h"
#include "base/Value.h"

// Makes the delegate, hands it to the application and launches. The caller
// keeps the delegate (the application holds it weakly).
std::shared_ptr<AppDelegate> launchApplication(const base::Value& launchOptions = {});

// launchApplication, then the real-clock main run loop until it is stopped.
int AppMain(const base::Value& launchOptions = {});
