#pragma once
// The movie player's tests: controllers over the stand-in's media host on the
// manual clock, and a recorder of what one controller posts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/NotificationCenter.h"
#include "media/MoviePlayerController.h"
#include "support/Harness.h"

namespace mediatest {

using krmtest::readFile;
using krmtest::writeFile;
using media::MoviePlayerController;

// What one notification told, with the clock time it came at.
struct Event {
    std::string name;  // "load", "playback", "airplay", "finish"
    unsigned loadState = 0;
    int playbackState = 0;
    int reason = -1;
    int errorCode = 0;
    std::string errorDescription;
    double at = 0;
    const void* object = nullptr;

    // "load 5", "playback 1", "finish 0", "finish 1 -1", "airplay 1"
    std::string text() const;
};

// Observes the four notifications of one controller (the test keeps it alive
// while the recorder lives), or of every controller.
class Recorder {
public:
    explicit Recorder(const std::shared_ptr<MoviePlayerController>& controller);
    Recorder();
    const std::vector<Event>& events() const { return events_; }
    std::vector<std::string> texts() const;
    // The last finish, or null.
    const Event* finish() const;
    void clear() { events_.clear(); }

private:
    void observe(const void* object);
    const MoviePlayerController* target_ = nullptr;
    std::vector<Event> events_;
    std::vector<base::NotificationCenter::ObserverToken> tokens_;
};

// A media file's layout as served: where the media data start, read from the bytes.
struct Layout {
    std::int64_t size = 0;
    std::int64_t dataStart = 0;
    std::int64_t dataSize() const { return size - dataStart; }
};
Layout layoutOf(const std::string& path, std::int64_t size);

// ISO media boxes for hand-made headers.
std::string be32(std::uint32_t v);
std::string be64(std::uint64_t v);
std::string box(const std::string& type, const std::string& payload);
std::string ftyp();
std::string mvhd0(std::uint32_t timeScale, std::uint32_t duration);
std::string mvhd1(std::uint32_t timeScale, std::uint64_t duration);

class MediaTest : public krmtest::HarnessTest {
protected:
    std::shared_ptr<MoviePlayerController> stream(const std::string& path) {
        return std::make_shared<MoviePlayerController>(krmtest::Harness::url(krmtest::kMediaHost, path));
    }
    bool runUntil(const std::function<bool()>& pred) { return harness.runUntil(pred); }
    double now() { return harness.loop().now(); }
};

}  // namespace mediatest
