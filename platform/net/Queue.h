#pragma once
// Queues of transfers. A queue runs at most maxConcurrent() requests at once;
// the rest wait in the order they were added. One request's failure does not
// touch the others. Main run loop only.
//
// Queue::shared() is the process's request queue (4 at once);
// DownloadQueue runs 2 at once and is meant for file downloads. Every
// transfer follows the device's network (net::setFollowDeviceNetwork): while
// the internet is not reachable one that starts fails at once with
// ConnectionFailure, and losing the network fails the running ones, media
// streams included, the same way.

#include <memory>
#include <vector>

#include "net/Request.h"

namespace net {

class Queue {
public:
    explicit Queue(int maxConcurrent = 4);
    virtual ~Queue();  // cancels what is still queued or running
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    static Queue& shared();

    // Queues the request (ignored when it was started before).
    void add(const Request::Ptr& request);
    // Requests waiting and running, in the order added.
    std::vector<Request::Ptr> operations() const;
    size_t operationCount() const;
    size_t runningCount() const;
    void cancelAllOperations();

    int maxConcurrent() const;
    void setMaxConcurrent(int n);

    // Tests: cancel everything in every queue of the process.
    static void cancelEverything();

    struct Core;

private:
    friend class Request;
    // Media streams run at once, outside the shared queues; kept here so that
    // they follow the network and the tests' reset like every transfer.
    static Queue& streams();
    std::shared_ptr<Core> core_;
};

class DownloadQueue : public Queue {
public:
    DownloadQueue() : Queue(2) {}
};

}  // namespace net
