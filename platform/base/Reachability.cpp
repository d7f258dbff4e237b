/*
 * One shared registry holds the simulated Wi-Fi and internet statuses, a list of started monitors
 * as raw pointers, and the internet-lost handler. setNetwork maps a single status onto
 * setStatuses, which stores both statuses, lets changed() queue a notification for each started
 * monitor whose own status moved, and then runs the handler. Monitors join the list in
 * startNotifier and leave it in stopNotifier or their destructor. reset empties the list without
 * notifying anyone.
 */
#include "base/Reachability.h"

#include <algorithm>
#include <vector>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"

namespace base {

struct ReachabilityRegistry {
    NetworkStatus wifi = NetworkStatus::ReachableViaWiFi;
    NetworkStatus internet = NetworkStatus::ReachableViaWiFi;
    std::vector<Reachability*> notifying;
    std::function<void()> internetLost;

    static ReachabilityRegistry& get() {
        static ReachabilityRegistry r;
        return r;
    }

    void changed() {
        // Each monitor compares against its own lastStatus_. Going from Wi-Fi to cellular changes
        // both kinds, but going from cellular to none changes only the internet monitor.
        for (Reachability* m : std::vector<Reachability*>(notifying)) {
            NetworkStatus now = m->currentReachabilityStatus();
            if (now == m->lastStatus_) continue;
            m->lastStatus_ = now;
            // This is empty for a monitor not owned by a shared_ptr, so such a monitor posts
            // nothing.
            std::weak_ptr<Reachability> weak = m->weak_from_this();
            // Delivered from the loop, as the system's callback was; a monitor gone by then posts nothing.
            RunLoop::main().post([weak] {
                if (auto s = weak.lock())
                    NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, s.get());
            });
        }
    }
};

Reachability::Reachability(Kind kind) : kind_(kind) {}

// Leaving the list here keeps changed() from reaching a destroyed monitor.
Reachability::~Reachability() { stopNotifier(); }

std::shared_ptr<Reachability> Reachability::reachabilityForLocalWiFi() {
    return std::make_shared<Reachability>(Kind::LocalWiFi);
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    return std::make_shared<Reachability>(Kind::Internet);
}

NetworkStatus Reachability::currentReachabilityStatus() const {
    auto& reg = ReachabilityRegistry::get();
    return kind_ == Kind::LocalWiFi ? reg.wifi : reg.internet;
}

bool Reachability::startNotifier() {
    // Starting twice is a no-op, so the pointer is listed at most once and one stop removes it.
    if (notifying_) return true;
    notifying_ = true;
    // Taken at start, so only a later change is reported, not the status already in place.
    lastStatus_ = currentReachabilityStatus();
    ReachabilityRegistry::get().notifying.push_back(this);
    return true;
}

void Reachability::stopNotifier() {
    if (!notifying_) return;
    notifying_ = false;
    auto& n = ReachabilityRegistry::get().notifying;
    n.erase(std::remove(n.begin(), n.end(), this), n.end());
}

void Reachability::setNetwork(NetworkStatus status) {
    switch (status) {
    case NetworkStatus::ReachableViaWiFi: setStatuses(status, status); break;
    case NetworkStatus::ReachableViaWWAN: setStatuses(NetworkStatus::NotReachable, status); break;
    case NetworkStatus::NotReachable: setStatuses(status, status); break;
    }
}

void Reachability::setStatuses(NetworkStatus localWiFi, NetworkStatus internet) {
    auto& reg = ReachabilityRegistry::get();
    // Computed before the overwrite. Only a move from Wi-Fi or cellular to NotReachable counts, so
    // setting none twice runs the handler once.
    const bool lost = reg.internet != NetworkStatus::NotReachable && internet == NetworkStatus::NotReachable;
    // The Wi-Fi monitor only ever reports Wi-Fi or nothing.
    reg.wifi = localWiFi == NetworkStatus::NotReachable ? localWiFi : NetworkStatus::ReachableViaWiFi;
    reg.internet = internet;
    reg.changed();
    // The notifications are only queued on the run loop by now, so the handler runs before
    // observers receive them.
    if (lost && reg.internetLost) reg.internetLost();
}

void Reachability::setInternetLostHandler(std::function<void()> handler) {
    ReachabilityRegistry::get().internetLost = std::move(handler);
}

NetworkStatus Reachability::localWiFiStatus() { return ReachabilityRegistry::get().wifi; }
NetworkStatus Reachability::internetStatus() { return ReachabilityRegistry::get().internet; }

void Reachability::reset() {
    auto& reg = ReachabilityRegistry::get();
    // Flags are cleared so a later stop or destructor finds nothing to remove. The statuses are
    // restored without calling changed() or the handler, and the handler itself is kept.
    for (Reachability* m : std::vector<Reachability*>(reg.notifying)) m->notifying_ = false;
    reg.notifying.clear();
    reg.wifi = NetworkStatus::ReachableViaWiFi;
    reg.internet = NetworkStatus::ReachableViaWiFi;
}

}  // namespace base
