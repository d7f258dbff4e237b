#pragma once
// A clean view layer on the manual run-loop clock for each test, with every
// shared state the linked code registered (base/SharedState.h) forgotten.

#include <gtest/gtest.h>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/SharedState.h"
#include "uikit/UIKit.h"

class UikitTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::resetSharedState();
        base::RunLoop::main().reset();
        base::RunLoop::main().useManualClock();
        base::NotificationCenter::defaultCenter().reset();
        uikit::resetForTests();
    }
    void TearDown() override {
        base::resetSharedState();
        uikit::resetForTests();
        base::RunLoop::main().reset();
    }
    void advance(double s) { base::RunLoop::main().advance(s); }
    void idle() { base::RunLoop::main().runUntilIdle(); }
};
