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
#include "base/Value.h"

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

// Whether the value holds what a plist cannot keep exactly: text or a key
// with a NUL (libplist takes them as C strings, so a NUL ends them), or a date
// (written as whole seconds from 2001 in 32 bits and microseconds).
inline bool holdsLossyPlistValue(const base::Value& v) {
    if (v.isString()) return v.stringRef().find('\0') != std::string::npos;
    if (v.isDate()) return true;
    for (const auto& item : v.items())
        if (holdsLossyPlistValue(item)) return true;
    for (const auto& [key, item] : v.entries())
        if (key.find('\0') != std::string::npos || holdsLossyPlistValue(item)) return true;
    return false;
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

// Checks that two values are equal, printing both when they are not.
#define FUZZ_CHECK_SAME(a, b)                                                                     \
    do {                                                                                          \
        if (!(a).isEqual(b)) {                                                                    \
            std::fprintf(stderr, "%s:\n%s\n%s:\n%s\n", #a, (a).description().c_str(), #b,          \
                         (b).description().c_str());                                              \
            FUZZ_CHECK((a).isEqual(b));                                                           \
        }                                                                                         \
    } while (0)
