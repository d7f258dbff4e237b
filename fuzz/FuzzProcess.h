#pragma once
// What the harnesses that reach the product's state share, made once per
// process: a temporary sandbox home that goes at exit, the main run loop on
// the manual clock, and a device clock inside the user's push hours.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/Device.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"

namespace fuzzing {

inline void removeHome() {
    std::error_code ec;
    std::filesystem::remove_all(base::Sandbox::home(), ec);
}

inline void prepareProcess() {
    static const bool prepared = [] {
        base::Sandbox::useTemporaryHome();
        std::atexit(removeHome);
        base::RunLoop::main().useManualClock();
        base::Device::current().setLocalTime(12);
        return true;
    }();
    (void)prepared;
}

}  // namespace fuzzing

// Stops the run (libFuzzer saves the input) when a property of the code under
// test fails.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)
