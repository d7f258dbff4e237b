// The push handler's dispatch on an outside payload: the first byte says
// whether the application is active, the rest is the notification as JSON.
// A recording delegate takes the navigation the handler asks for. Nothing out
// of bounds reaches the user defaults or the delegate.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzProcess.h"
#include "account/PushControl.h"
#include "base/RunLoop.h"
#include "base/UserDefaults.h"
#include "catalogue/FirstViewController.h"
#include "catalogue/MVViewController.h"
#include "catalogue/MusicListViewController.h"
#include "catalogue/QViewController.h"
#include "catalogue/UserOrderViewController.h"

namespace {

// What a stored pushed value may weigh: a small "data" archived.
constexpr size_t kMaxStoredBytes = 16 * 1024;

class RecordingDelegate : public PushDelegate {
public:
    bool respondsToPushOperation(Operation) const override { return true; }
    void pushQchart() override { ++calls; }
    void pushHomePage() override { ++calls; }
    void pushVideo(const base::Value& data, const std::string&, bool) override { check(data); }
    void pushMVList(const base::Value& data, const std::string&, bool) override { check(data); }
    int calls = 0;

private:
    void check(const base::Value& data) {
        ++calls;
        FUZZ_CHECK(data.isDict());
        FUZZ_CHECK(data.longLongValue("id") >= 0);
    }
};

const char* const kStoredKeys[] = {FirstViewController::kPushDataKey, QViewController::kPushDataKey,
                                   MVViewController::kPushDataKey, MusicListViewController::kPushDataKey,
                                   UserOrderViewController::kSubMessageKey};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzing::prepareProcess();
    const bool active = data[0] & 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    auto delegate = std::make_shared<RecordingDelegate>();
    auto handler = PushControl::initWithDelegate(delegate);
    handler->setIsActive(active);
    handler->pushWithDictionary(base::Value::parseJSON(text));
    base::RunLoop::main().runUntilIdle();

    auto& defaults = base::UserDefaults::standard();
    for (const char* key : kStoredKeys) {
        const std::string stored = defaults.dataForKey(key);
        FUZZ_CHECK(stored.size() <= kMaxStoredBytes);
        defaults.removeObjectForKey(key);
    }
    return 0;
}
