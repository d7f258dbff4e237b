#pragma once
// The product's one source of randomness (shuffles, retry jitter, temp names
// that need not be secret). Tests seed it to get the same sequence every run.
// secure*() draws from the system's secure generator and ignores the seed.

#include <cstdint>
#include <string>

namespace base {

class Random {
public:
    static void seed(std::uint64_t seed);
    // Back to an unpredictable seed.
    static void reseed();
    static std::uint64_t nextUInt64();
    // Uniform in [low, high]; low when high < low.
    static std::int64_t uniform(std::int64_t low, std::int64_t high);
    // Uniform in [0, 1).
    static double unit();

    static std::uint64_t secureUInt64();
    // n random bytes from the system's secure generator.
    static std::string secureBytes(size_t n);
};

}  // namespace base
