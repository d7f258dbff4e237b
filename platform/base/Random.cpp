/*
 * Keeps one process-wide 64-bit Mersenne Twister behind a mutex for seeded, repeatable draws,
 * while the secure calls use OpenSSL's RAND_bytes and fall back to std::random_device when it
 * fails.
 */
#include "base/Random.h"

#include <openssl/rand.h>

#include <mutex>
#include <random>

namespace base {

namespace {

std::mutex gMutex;

std::mt19937_64& engine() {
    // Created on first use with a seed from secureUInt64, so an unseeded run differs each time.
    static std::mt19937_64 e{Random::secureUInt64()};
    return e;
}

}  // namespace

void Random::seed(std::uint64_t s) {
    std::lock_guard lock(gMutex);
    engine().seed(s);
}

void Random::reseed() { seed(secureUInt64()); }

std::uint64_t Random::nextUInt64() {
    std::lock_guard lock(gMutex);
    return engine()();
}

std::int64_t Random::uniform(std::int64_t low, std::int64_t high) {
    // An empty or reversed range gives low without touching the engine, so uniform(5, 5) and
    // uniform(5, 2) both return 5 and leave a seeded sequence unchanged.
    if (high <= low) return low;
    std::lock_guard lock(gMutex);
    return std::uniform_int_distribution<std::int64_t>(low, high)(engine());
}

double Random::unit() {
    std::lock_guard lock(gMutex);
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine());
}

std::uint64_t Random::secureUInt64() {
    std::uint64_t v = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1) {
        std::random_device rd;
        // The fallback shifts the first draw into the upper 32 bits and XORs the second one in.
        v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    }
    return v;
}

std::string Random::secureBytes(size_t n) {
    std::string out(n, '\0');
    // With n of zero the call is skipped and the result is empty.
    if (n && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
        std::random_device rd;
        for (auto& c : out) c = static_cast<char>(rd());
    }
    return out;
}

}  // namespace base
