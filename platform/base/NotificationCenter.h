#pragma once
// Notifications by name, delivered synchronously on the main run loop.
// addObserver answers a token that removes the observer when destroyed.

#include <functional>
#include <memory>
#include <string>

#include "base/Value.h"

namespace base {

struct Notification {
    std::string name;
    const void* object = nullptr;
    Value userInfo;
};

class NotificationCenter {
public:
    class Observer {
    public:
        virtual ~Observer() = default;
    };
    using ObserverToken = std::unique_ptr<Observer>;

    static NotificationCenter& defaultCenter();

    // object == nullptr observes every sender of that name.
    [[nodiscard]] ObserverToken addObserver(const std::string& name,
                                            std::function<void(const Notification&)> fn,
                                            const void* object = nullptr);
    void post(const std::string& name, const void* object = nullptr, Value userInfo = {});

    // Tests: forget every observer.
    void reset();

    NotificationCenter();
    ~NotificationCenter();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace base
