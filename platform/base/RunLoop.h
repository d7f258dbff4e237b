#pragma once
// The one main run loop. Everything of the product runs on it; other threads
// hand work over with postFromAnyThread(). The clock is real in the program and
// manual in tests: advance(seconds) runs due work in time order (FIFO at equal
// times), setting now() to each item's due time as it runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace base {

class RunLoop {
public:
    using Token = std::uint64_t;  // 0 is never a valid token

    static RunLoop& main();

    // Clock. Manual mode starts at the given wall time and moves only by advance().
    void useManualClock(double startWallSeconds = 1'700'000'000.0);
    void useRealClock();
    bool isManual() const;
    double now() const;      // monotonic seconds
    double wallNow() const;  // seconds since 1970, from the same clock
    // Moves the wall clock (as a user setting the device's clock does) without
    // moving now() or anything scheduled; time keeps running from there. Choosing
    // a clock or reset() ends the shift.
    void shiftWallClock(double seconds);

    // Run fn on the main loop at the end of the current work (same thread only).
    void post(std::function<void()> fn);
    // Thread-safe; wakes the loop.
    void postFromAnyThread(std::function<void()> fn);

    // Delayed call. An owner (any address, usually `this`) lets everything it
    // scheduled be cancelled at once; a name lets one kind be cancelled.
    Token after(double seconds, std::function<void()> fn, const void* owner = nullptr, std::string name = {});
    void cancel(Token token);
    void cancelAll(const void* owner);
    void cancel(const void* owner, const std::string& name);
    bool isScheduled(Token token) const;

    // Called after each turn of work (the view layer's layout and display pass).
    Token addTurnObserver(std::function<void()> fn);
    void removeTurnObserver(Token token);

    // Runs posted work and work due now, without moving the clock. Answers how many items ran.
    size_t runUntilIdle();
    // Manual clock only: moves the clock forward, running due work in order.
    void advance(double seconds);
    // Runs the loop (posts, cross-thread posts, due work) until pred() holds or the
    // real-time limit passes; on the manual clock time does not move. Answers pred().
    bool runUntil(const std::function<bool()>& pred, double realTimeLimitSeconds = 10.0);
    // Real clock: runs until stop().
    void run();
    void stop();
    bool hasPendingWork() const;
    // Seconds until the next delayed call, or a negative number when none.
    double nextDueIn() const;

    // Tests: drop every pending item and observer, back to a real clock.
    void reset();

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A member that owns delayed calls for an object: when the object goes away,
// the member's destructor cancels them, so a delayed call never reaches a
// destroyed object.
class Scheduled {
public:
    Scheduled() = default;
    ~Scheduled();
    Scheduled(const Scheduled&) = delete;
    Scheduled& operator=(const Scheduled&) = delete;
    RunLoop::Token after(double seconds, std::function<void()> fn, std::string name = {});
    void cancel(const std::string& name);
    void cancelAll();
};

// One-shot or repeating timer on the main loop. A repeating timer fires every
// interval until invalidated; the loop keeps it alive while it is valid.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, std::function<void(Timer&)> fn);
    void invalidate();
    bool isValid() const;
    void fire();  // runs the callback now; a one-shot timer is then invalid
    double interval() const { return interval_; }
    double fireDate() const;  // run loop now() of the next fire
    void setFireDate(double runLoopTime);
    ~Timer();

private:
    Timer() = default;
    void schedule(double at);
    double interval_ = 0;
    bool repeats_ = false;
    bool valid_ = false;
    double fireAt_ = 0;
    RunLoop::Token token_ = 0;
    std::function<void(Timer&)> fn_;
};

}  // namespace base
