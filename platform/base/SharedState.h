#pragma once
// Process-wide state that a restart of the application would lose: the
// singletons and shared tables of every layer. Each owner registers how to
// forget its own, once, when its code is linked in; resetSharedState() runs
// them all, so that a test harness can make the next test a fresh launch
// whatever the tests before it left behind in the same process.

#include <functional>

namespace base {

// Registers a reset; answers true so that it can initialise a file-scope constant.
bool registerSharedStateReset(std::function<void()> reset);
// Runs every registered reset, in the order they were registered.
void resetSharedState();

}  // namespace base
