/*
 * Each Queue owns a shared Core holding its slot count, a waiting deque and a running list; add
 * appends a Ready request to waiting and pump starts requests from the front while slots are free.
 * A request leaves through Request::endInQueue, which calls ended to drop it and refill the slot.
 * Cores are registered by weak pointer so network loss and cancelEverything reach every queue
 * still alive.
 */
#include "net/Queue.h"

#include <algorithm>
#include <deque>
#include <limits>

#include "base/Reachability.h"
#include "net/NetSettings.h"

namespace net {

struct Queue::Core {
    int max = 4;
    std::deque<Request::Ptr> waiting;
    std::vector<Request::Ptr> running;

    void pump() {
        while (static_cast<int>(running.size()) < max && !waiting.empty()) {
            auto r = waiting.front();
            waiting.pop_front();
            running.push_back(r);
            // A request that fails at once still holds its slot until its posted failure ends it
            // through endInQueue.
            r->beginTransfer();  // fails at once while the device is offline
        }
    }

    void networkLost() {
        for (auto& r : std::vector<Request::Ptr>(running))
            r->failSoon({ConnectionFailure, "The network connection was lost"});
    }

    void ended(Request* r) {
        std::erase_if(running, [r](const Request::Ptr& p) { return p.get() == r; });
        // A request cancelled while waiting is removed here too; pump then fills any freed slot.
        std::erase_if(waiting, [r](const Request::Ptr& p) { return p.get() == r; });
        pump();
    }

    void cancelAll() {
        // Snapshots both lists, since each cancel re-enters ended, which edits them and pumps.
        auto all = std::vector<Request::Ptr>(waiting.begin(), waiting.end());
        all.insert(all.end(), running.begin(), running.end());
        for (auto& r : all) r->cancel();
    }
};

namespace {
std::vector<std::weak_ptr<Queue::Core>>& registry();

// Losing the network ends every transfer under way, in every queue.
void networkLost() {
    if (!deviceOffline()) return;
    for (auto& w : std::vector<std::weak_ptr<Queue::Core>>(registry()))
        if (auto c = w.lock()) c->networkLost();
}

std::vector<std::weak_ptr<Queue::Core>>& registry() {
    static std::vector<std::weak_ptr<Queue::Core>> r;
    // Installed once, on the first call, which the first Queue construction makes.
    static const bool following = [] {
        base::Reachability::setInternetLostHandler(networkLost);
        return true;
    }();
    (void)following;
    return r;
}
}  // namespace

Queue::Queue(int maxConcurrent) : core_(std::make_shared<Core>()) {
    core_->max = std::max(1, maxConcurrent);
    auto& reg = registry();
    std::erase_if(reg, [](const auto& w) { return w.expired(); });
    reg.push_back(core_);
}

Queue::~Queue() { core_->cancelAll(); }

Queue& Queue::shared() {
    // Never destroyed: transfers may still run while the process exits.
    static Queue* q = new Queue(4);
    return *q;
}

Queue& Queue::streams() {
    static Queue* q = new Queue(std::numeric_limits<int>::max());
    return *q;
}

void Queue::add(const Request::Ptr& request) {
    // Only Ready requests are taken, so one started, finished or cancelled before is ignored.
    if (!request || request->state_ != Request::State::Ready) return;
    request->state_ = Request::State::Queued;
    request->queue_ = core_;
    core_->waiting.push_back(request);
    core_->pump();
}

std::vector<Request::Ptr> Queue::operations() const {
    std::vector<Request::Ptr> all(core_->running.begin(), core_->running.end());
    // Running ones were added before the waiting ones.
    all.insert(all.end(), core_->waiting.begin(), core_->waiting.end());
    return all;
}

size_t Queue::operationCount() const { return core_->running.size() + core_->waiting.size(); }
size_t Queue::runningCount() const { return core_->running.size(); }
void Queue::cancelAllOperations() { core_->cancelAll(); }
int Queue::maxConcurrent() const { return core_->max; }

void Queue::setMaxConcurrent(int n) {
    // Clamped to at least 1; lowering it stops nothing running, it only keeps new ones waiting.
    core_->max = std::max(1, n);
    core_->pump();
}

void Queue::cancelEverything() {
    for (auto& w : registry()) {
        if (auto c = w.lock()) c->cancelAll();
    }
}

void Request::endInQueue() {
    auto q = std::static_pointer_cast<Queue::Core>(queue_.lock());
    // queue_ is cleared before ended runs, so a second end of the same request finds no queue and
    // does nothing.
    queue_.reset();
    if (q) q->ended(this);
}

}  // namespace net
