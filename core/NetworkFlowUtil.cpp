/*
 * Adds received bytes, converted to megabytes, to a running total stored in user defaults under
 * kDefaultsKey as a keyed archive, skipping counts made on Wi-Fi. Each other count reads the
 * stored total, adds to it and writes it back with synchronize. networkFlow reloads the stored
 * value, so once anything is stored the defaults, not networkFlow_, hold the total.
 */
#include "core/NetworkFlowUtil.h"

#include <cmath>
#include <mutex>

#include "base/KeyedArchive.h"
#include "base/SharedState.h"
#include "base/UserDefaults.h"
#include "core/DataRequest.h"

namespace {

constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

// The stored total; false when nothing was counted yet.
bool readStored(double& total) {
    base::Value stored = base::UserDefaults::standard().objectForKey(NetworkFlowUtil::kDefaultsKey);
    if (stored.isNull()) return false;
    total = base::KeyedArchive::unarchive(stored.dataValue()).doubleValue();
    // A stored value that is not finite, or is negative, is read as 0 but still counts as present.
    if (!std::isfinite(total) || total < 0) total = 0;
    return true;
}

}  // namespace

NetworkFlowUtil& NetworkFlowUtil::getInstance() {
    static std::once_flag once;
    static NetworkFlowUtil* instance = nullptr;
    std::call_once(once, [] { instance = new NetworkFlowUtil(); });
    return *instance;
}

void NetworkFlowUtil::resetForTests() { getInstance().networkFlow_ = 0; }

void NetworkFlowUtil::setNetworkFlow(double bytes) {
    if (DataRequest::NetworkType() == "WIFI") return;
    // The total only grows: a nonsensical count adds nothing.
    double megabytes = (std::isfinite(bytes) && bytes > 0) ? bytes / kBytesPerMegabyte : 0;
    double stored = 0;
    if (readStored(stored)) megabytes += stored;
    networkFlow_ = megabytes;
    base::UserDefaults& defaults = base::UserDefaults::standard();
    defaults.setData(kDefaultsKey, base::KeyedArchive::archive(base::Value(networkFlow_)));
    defaults.synchronize();
}

double NetworkFlowUtil::networkFlow() {
    double stored = 0;
    if (readStored(stored)) networkFlow_ = stored;
    return networkFlow_;
}

namespace {
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&NetworkFlowUtil::resetForTests);
}  // namespace
