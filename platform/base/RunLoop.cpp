#include "base/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace base {

namespace {

using SteadyClock = std::chrono::steady_clock;

double steadySeconds() {
    return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
}

double systemSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

struct RunLoop::Impl {
    struct Delayed {
        Token token;
        std::function<void()> fn;
        const void* owner;
        std::string name;
    };
    // Ordered by due time, then by the order of scheduling (FIFO at equal times).
    using Key = std::pair<double, std::uint64_t>;

    // Posted work may come from any thread.
    mutable std::mutex postMutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> posted;
    bool woken = false;
    std::atomic<bool> stopRequested{false};

    // Main thread only below.
    std::map<Key, Delayed> delayed;
    std::unordered_map<Token, Key> keyOf;
    std::vector<std::pair<Token, std::function<void()>>> observers;
    std::atomic<Token> nextToken{1};
    std::uint64_t nextSeq = 1;

    bool manual = false;
    double manualNow = 0;
    // Real clock: wall time = steady time + offset, fixed when the clock is chosen.
    double wallOffset = systemSeconds() - steadySeconds();
    // The user's setting of the device clock, on either clock.
    double wallShift = 0;

    double now() const { return manual ? manualNow : steadySeconds(); }

    // Moves every pending delayed item by shift seconds, when the clock changes.
    void shiftDelayed(double shift) {
        std::map<Key, Delayed> moved;
        for (auto& [key, item] : delayed) {
            Key k{key.first + shift, key.second};
            keyOf[item.token] = k;
            moved.emplace(k, std::move(item));
        }
        delayed.swap(moved);
    }

    bool hasPosted() const {
        std::lock_guard lock(postMutex);
        return !posted.empty();
    }

    std::deque<std::function<void()>> takePosted() {
        std::lock_guard lock(postMutex);
        std::deque<std::function<void()>> out;
        out.swap(posted);
        woken = false;
        return out;
    }

    // Removes and answers the earliest delayed item due at or before t.
    bool popDue(double t, Delayed& out) {
        if (delayed.empty() || delayed.begin()->first.first > t) return false;
        auto it = delayed.begin();
        out = std::move(it->second);
        keyOf.erase(out.token);
        delayed.erase(it);
        return true;
    }

    void runObservers() {
        auto copy = observers;
        for (auto& [token, fn] : copy) {
            bool still = std::any_of(observers.begin(), observers.end(),
                                     [t = token](const auto& o) { return o.first == t; });
            if (still) fn();
        }
    }

    // Waits for a cross-thread post, a stop, or the deadline (steady seconds).
    void waitUntil(double deadline) {
        std::unique_lock lock(postMutex);
        double wait = deadline - steadySeconds();
        if (wait <= 0) return;
        auto until = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                              std::chrono::duration<double>(std::min(wait, 3600.0)));
        wake.wait_until(lock, until, [&] { return woken || !posted.empty() || stopRequested.load(); });
    }
};

RunLoop& RunLoop::main() {
    // Never destroyed: timers and owners going away at exit may still cancel into it.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {}
RunLoop::~RunLoop() = default;

void RunLoop::useManualClock(double startWallSeconds) {
    // The monotonic and the wall clock are one in manual mode (until the wall clock is shifted).
    impl_->shiftDelayed(startWallSeconds - impl_->now());
    impl_->manual = true;
    impl_->manualNow = startWallSeconds;
    impl_->wallShift = 0;
}

void RunLoop::useRealClock() {
    impl_->wallShift = 0;
    if (!impl_->manual) return;
    impl_->shiftDelayed(steadySeconds() - impl_->manualNow);
    impl_->manual = false;
    impl_->wallOffset = systemSeconds() - steadySeconds();
}

bool RunLoop::isManual() const { return impl_->manual; }
double RunLoop::now() const { return impl_->now(); }
double RunLoop::wallNow() const {
    return (impl_->manual ? impl_->manualNow : steadySeconds() + impl_->wallOffset) + impl_->wallShift;
}

void RunLoop::shiftWallClock(double seconds) {
    if (std::isfinite(seconds)) impl_->wallShift += seconds;
}

void RunLoop::post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard lock(impl_->postMutex);
    impl_->posted.push_back(std::move(fn));
}

void RunLoop::postFromAnyThread(std::function<void()> fn) {
    if (!fn) return;
    {
        std::lock_guard lock(impl_->postMutex);
        impl_->posted.push_back(std::move(fn));
        impl_->woken = true;
    }
    impl_->wake.notify_all();
}

RunLoop::Token RunLoop::after(double seconds, std::function<void()> fn, const void* owner, std::string name) {
    if (!fn) return 0;
    if (!(seconds > 0)) seconds = 0;  // negative and NaN delays mean "as soon as possible"
    Token token = impl_->nextToken++;
    Impl::Key key{impl_->now() + seconds, impl_->nextSeq++};
    impl_->delayed.emplace(key, Impl::Delayed{token, std::move(fn), owner, std::move(name)});
    impl_->keyOf[token] = key;
    return token;
}

void RunLoop::cancel(Token token) {
    auto it = impl_->keyOf.find(token);
    if (it == impl_->keyOf.end()) return;
    impl_->delayed.erase(it->second);
    impl_->keyOf.erase(it);
}

void RunLoop::cancelAll(const void* owner) {
    if (!owner) return;
    for (auto it = impl_->delayed.begin(); it != impl_->delayed.end();) {
        if (it->second.owner == owner) {
            impl_->keyOf.erase(it->second.token);
            it = impl_->delayed.erase(it);
        } else {
            ++it;
        }
    }
}

void RunLoop::cancel(const void* owner, const std::string& name) {
    for (auto it = impl_->delayed.begin(); it != impl_->delayed.end();) {
        if (it->second.owner == owner && it->second.name == name) {
            impl_->keyOf.erase(it->second.token);
            it = impl_->delayed.erase(it);
        } else {
            ++it;
        }
    }
}

bool RunLoop::isScheduled(Token token) const { return impl_->keyOf.count(token) > 0; }

RunLoop::Token RunLoop::addTurnObserver(std::function<void()> fn) {
    Token token = impl_->nextToken++;
    impl_->observers.emplace_back(token, std::move(fn));
    return token;
}

void RunLoop::removeTurnObserver(Token token) {
    auto& obs = impl_->observers;
    obs.erase(std::remove_if(obs.begin(), obs.end(), [&](const auto& o) { return o.first == token; }), obs.end());
}

size_t RunLoop::runUntilIdle() {
    size_t ran = 0;
    // Delayed work falling due while this runs waits for the next call, so a
    // short repeating timer on the real clock cannot keep the loop here forever.
    const double until = impl_->now();
    for (;;) {
        auto batch = impl_->takePosted();
        if (!batch.empty()) {
            // Work posted while this batch runs waits for the next turn.
            for (auto& fn : batch) {
                fn();
                ++ran;
            }
        } else {
            Impl::Delayed item;
            if (!impl_->popDue(until, item)) break;
            item.fn();
            ++ran;
        }
        impl_->runObservers();
    }
    return ran;
}

void RunLoop::advance(double seconds) {
    if (!impl_->manual) return;
    double target = impl_->manualNow + std::max(0.0, seconds);
    runUntilIdle();
    for (;;) {
        if (impl_->delayed.empty() || impl_->delayed.begin()->first.first > target) break;
        Impl::Delayed item;
        double due = impl_->delayed.begin()->first.first;
        if (due > impl_->manualNow) impl_->manualNow = due;
        if (!impl_->popDue(impl_->manualNow, item)) break;
        item.fn();
        impl_->runObservers();
        runUntilIdle();
    }
    impl_->manualNow = std::max(impl_->manualNow, target);
    runUntilIdle();
}

bool RunLoop::runUntil(const std::function<bool()>& pred, double realTimeLimitSeconds) {
    double deadline = steadySeconds() + std::max(0.0, realTimeLimitSeconds);
    for (;;) {
        runUntilIdle();
        if (pred()) return true;
        double nowReal = steadySeconds();
        if (nowReal >= deadline) return false;
        double wakeAt = deadline;
        if (!impl_->manual && !impl_->delayed.empty()) {
            double dueIn = impl_->delayed.begin()->first.first - impl_->now();
            wakeAt = std::min(wakeAt, nowReal + std::max(0.0, dueIn));
        }
        // Predicates may watch state that changes without a post; look again now and then.
        wakeAt = std::min(wakeAt, nowReal + 0.05);
        impl_->waitUntil(wakeAt);
    }
}

void RunLoop::run() {
    impl_->stopRequested = false;
    while (!impl_->stopRequested) {
        runUntilIdle();
        if (impl_->stopRequested) break;
        double nowReal = steadySeconds();
        double wakeAt = nowReal + 3600.0;
        if (!impl_->delayed.empty()) {
            double dueIn = impl_->delayed.begin()->first.first - impl_->now();
            if (impl_->manual) dueIn = 3600.0;  // manual time never arrives by waiting
            wakeAt = nowReal + std::max(0.0, dueIn);
        }
        impl_->waitUntil(wakeAt);
    }
    impl_->stopRequested = false;
}

void RunLoop::stop() {
    {
        std::lock_guard lock(impl_->postMutex);
        impl_->stopRequested = true;
        impl_->woken = true;
    }
    impl_->wake.notify_all();
}

bool RunLoop::hasPendingWork() const { return impl_->hasPosted() || !impl_->delayed.empty(); }

double RunLoop::nextDueIn() const {
    if (impl_->delayed.empty()) return -1;
    return std::max(0.0, impl_->delayed.begin()->first.first - impl_->now());
}

void RunLoop::reset() {
    // Drop the work outside our own structures: destroying a closure may cancel into the loop.
    std::deque<std::function<void()>> posted;
    {
        std::lock_guard lock(impl_->postMutex);
        posted.swap(impl_->posted);
        impl_->woken = false;
    }
    auto delayed = std::move(impl_->delayed);
    impl_->delayed.clear();
    impl_->keyOf.clear();
    auto observers = std::move(impl_->observers);
    impl_->observers.clear();
    impl_->manual = false;
    impl_->manualNow = 0;
    impl_->wallOffset = systemSeconds() - steadySeconds();
    impl_->wallShift = 0;
    impl_->stopRequested = false;
}

// ---- Scheduled ----------------------------------------------------------

Scheduled::~Scheduled() { cancelAll(); }

RunLoop::Token Scheduled::after(double seconds, std::function<void()> fn, std::string name) {
    return RunLoop::main().after(seconds, std::move(fn), this, std::move(name));
}

void Scheduled::cancel(const std::string& name) { RunLoop::main().cancel(this, name); }

void Scheduled::cancelAll() { RunLoop::main().cancelAll(this); }

// ---- Timer --------------------------------------------------------------

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, std::function<void(Timer&)> fn) {
    std::shared_ptr<Timer> timer(new Timer());
    // A repeating timer with no interval would starve the loop.
    timer->interval_ = repeats ? std::max(interval, 0.0001) : std::max(interval, 0.0);
    timer->repeats_ = repeats;
    timer->fn_ = std::move(fn);
    timer->valid_ = true;
    timer->schedule(RunLoop::main().now() + timer->interval_);
    return timer;
}

void Timer::schedule(double at) {
    RunLoop& loop = RunLoop::main();
    if (token_) loop.cancel(token_);
    fireAt_ = at;
    // The pending call holds the timer, so the loop keeps a valid timer alive.
    token_ = loop.after(at - loop.now(), [self = shared_from_this()] {
        self->token_ = 0;
        if (!self->valid_) return;
        if (self->repeats_) {
            double next = self->fireAt_ + self->interval_;
            double now = RunLoop::main().now();
            while (next <= now) next += self->interval_;  // missed fires are skipped, not bunched
            self->schedule(next);
        }
        self->fire();
    });
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    if (token_) {
        RunLoop::main().cancel(token_);
        token_ = 0;
    }
    // Release what the callback captured, as an invalidated timer lets go of its target.
    auto fn = std::move(fn_);
    fn_ = nullptr;
}

bool Timer::isValid() const { return valid_; }

void Timer::fire() {
    if (!valid_) return;
    auto keep = shared_from_this();
    auto fn = fn_;  // the callback may invalidate the timer
    if (fn) fn(*this);
    if (!repeats_) invalidate();
}

double Timer::fireDate() const { return fireAt_; }

void Timer::setFireDate(double runLoopTime) {
    if (!valid_) return;
    schedule(runLoopTime);
}

Timer::~Timer() {
    if (token_) RunLoop::main().cancel(token_);
}

}  // namespace base
