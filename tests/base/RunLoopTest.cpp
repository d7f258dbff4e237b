#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/RunLoop.h"

using base::RunLoop;
using base::Timer;

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop().reset();
        loop().useManualClock(1000.0);
    }
    void TearDown() override { loop().reset(); }
    static RunLoop& loop() { return RunLoop::main(); }
};

}  // namespace

TEST_F(RunLoopTest, DelayedCallsRunInTimeOrderFifoAtEqualTimes) {
    std::vector<std::string> log;
    auto note = [&](std::string s) { return [&log, s] { log.push_back(s + "@" + std::to_string(int(loop().now()))); }; };
    loop().after(3, note("c"));
    loop().after(1, note("a1"));
    loop().after(1, note("a2"));
    loop().after(0, note("zero"));
    loop().post(note("posted"));
    loop().after(2, [&] {
        log.push_back("b@" + std::to_string(int(loop().now())));
        loop().post(note("from-b"));
        loop().after(0.5, note("b+0.5"));
    });
    loop().advance(0);
    EXPECT_EQ(log, (std::vector<std::string>{"posted@1000", "zero@1000"}));
    loop().advance(2.9);
    loop().advance(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"posted@1000", "zero@1000", "a1@1001", "a2@1001", "b@1002",
                                             "from-b@1002", "b+0.5@1002", "c@1003"}));
    EXPECT_DOUBLE_EQ(loop().now(), 1003.0);
    EXPECT_DOUBLE_EQ(loop().wallNow(), 1003.0);
    EXPECT_FALSE(loop().hasPendingWork());
}

TEST_F(RunLoopTest, CancelByTokenOwnerAndName) {
    int a = 0, b = 0, c = 0, d = 0;
    int ownerA, ownerB;
    auto t = loop().after(1, [&] { ++a; });
    loop().after(1, [&] { ++b; }, &ownerA, "refresh");
    loop().after(2, [&] { ++c; }, &ownerA, "hide");
    loop().after(1, [&] { ++d; }, &ownerB, "refresh");
    EXPECT_TRUE(loop().isScheduled(t));
    EXPECT_NEAR(loop().nextDueIn(), 1.0, 1e-9);
    loop().cancel(t);
    EXPECT_FALSE(loop().isScheduled(t));
    loop().cancel(&ownerA, "refresh");
    loop().advance(1);
    EXPECT_EQ(std::make_tuple(a, b, c, d), std::make_tuple(0, 0, 0, 1));
    loop().cancelAll(&ownerA);
    loop().advance(5);
    EXPECT_EQ(c, 0);
    loop().cancel(RunLoop::Token(0));  // unknown tokens are ignored
    EXPECT_LT(loop().nextDueIn(), 0);
}

TEST_F(RunLoopTest, ScheduledMemberCancelsWhenItsOwnerGoesAway) {
    struct Screen {
        explicit Screen(int* h) : hits(h) {}
        int* hits;
        base::Scheduled scheduled;
        void start() {
            scheduled.after(1, [this] { ++*hits; });
            scheduled.after(2, [this] { ++*hits; }, "later");
        }
    };
    int hits = 0;
    auto screen = std::make_unique<Screen>(&hits);
    screen->start();
    loop().advance(1);
    EXPECT_EQ(hits, 1);
    screen.reset();  // the 2 s call would reach a destroyed object
    loop().advance(5);
    EXPECT_EQ(hits, 1);
}

TEST_F(RunLoopTest, CallCanCancelALaterCallDueAtTheSameTime) {
    int ran = 0;
    RunLoop::Token second = 0;
    loop().after(1, [&] { loop().cancel(second); });
    second = loop().after(1, [&] { ++ran; });
    loop().advance(1);
    EXPECT_EQ(ran, 0);
}

TEST_F(RunLoopTest, RepeatingTimerFiresEveryIntervalUntilInvalidated) {
    std::vector<double> fires;
    auto timer = Timer::scheduled(1.0, true, [&](Timer& t) {
        fires.push_back(loop().now());
        if (fires.size() == 3) t.invalidate();
    });
    std::weak_ptr<Timer> weak = timer;
    timer.reset();  // the loop keeps a valid timer alive
    loop().advance(10);
    EXPECT_EQ(fires, (std::vector<double>{1001, 1002, 1003}));
    EXPECT_TRUE(weak.expired());  // and lets it go once invalid
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceAndCanBeMovedOrStopped) {
    int fired = 0;
    auto once = Timer::scheduled(2, false, [&](Timer&) { ++fired; });
    EXPECT_DOUBLE_EQ(once->fireDate(), 1002);
    once->setFireDate(1005);
    loop().advance(4);
    EXPECT_EQ(fired, 0);
    loop().advance(1);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(once->isValid());
    loop().advance(10);
    EXPECT_EQ(fired, 1);

    int stopped = 0;
    auto other = Timer::scheduled(1, true, [&](Timer&) { ++stopped; });
    other->fire();  // fired by hand: the schedule goes on
    EXPECT_EQ(stopped, 1);
    loop().advance(1);
    EXPECT_EQ(stopped, 2);
    other->invalidate();
    loop().advance(5);
    EXPECT_EQ(stopped, 2);
    EXPECT_FALSE(loop().hasPendingWork());
}

TEST_F(RunLoopTest, CrossThreadPostsArriveOnTheLoopThread) {
    std::atomic<int> got{0};
    std::thread::id ranOn;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            loop().postFromAnyThread([&] {
                ranOn = std::this_thread::get_id();
                ++got;
            });
    });
    EXPECT_TRUE(loop().runUntil([&] { return got == 100; }, 5.0));
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_DOUBLE_EQ(loop().now(), 1000.0);  // waiting does not move the manual clock
}

TEST_F(RunLoopTest, RunUntilGivesUpAtItsRealTimeLimit) {
    EXPECT_FALSE(loop().runUntil([] { return false; }, 0.05));
}

TEST_F(RunLoopTest, RealClockRunStopsFromAnotherThreadAndRunsDueWork) {
    loop().useRealClock();
    int fired = 0;
    loop().after(0.01, [&] { ++fired; });
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        RunLoop::main().postFromAnyThread([] { RunLoop::main().stop(); });
    });
    loop().run();
    stopper.join();
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(loop().wallNow(), double(std::time(nullptr)), 2.0);
}

TEST_F(RunLoopTest, TurnObserversRunAfterEachTurnUntilRemoved) {
    int turns = 0;
    auto token = loop().addTurnObserver([&] { ++turns; });
    loop().post([] {});
    EXPECT_EQ(loop().runUntilIdle(), 1u);
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(loop().runUntilIdle(), 0u);  // no work, no turn
    EXPECT_EQ(turns, 1);
    loop().removeTurnObserver(token);
    loop().post([] {});
    loop().runUntilIdle();
    EXPECT_EQ(turns, 1);
}

TEST_F(RunLoopTest, ShortRepeatingTimerOnTheRealClockLetsTheLoopReturn) {
    loop().useRealClock();
    int fires = 0;
    auto timer = Timer::scheduled(0.0001, true, [&](Timer&) {
        ++fires;
        // Each firing outlasts the interval, so the timer is always due again.
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
        while (std::chrono::steady_clock::now() < until) {
        }
    });
    EXPECT_TRUE(loop().runUntil([&] { return fires >= 3; }, 5.0));
    EXPECT_LE(loop().runUntilIdle(), 1u);
    timer->invalidate();
}
