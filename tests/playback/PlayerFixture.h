#pragma once
// The player's tests: a window whose root screen presents the player, the
// stand-in serving the catalogue's MVs and 澜单 over real HTTP, the manual
// clock, and a fresh object store, reply cache and settings board per test.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/Random.h"
#include "base/Reachability.h"
#include "core/CoreDataObject.h"
#include "core/DataRequest.h"
#include "core/ImageManager.h"
#include "core/NetworkFlowUtil.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "core/VideoDataStore.h"
#include "media/MoviePlayerController.h"
#include "net/Request.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "playback/KRMPlayMvView.h"
#include "playback/PlayLoadingView.h"
#include "playback/ShareDownFileObj.h"
#include "support/Harness.h"
#include "uikit/Application.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"

namespace playertest {

// MVs of the fixture catalogue the tests lean on.
inline constexpr long long kMv = 100001;     // "url", "hdUrl" and "uhdUrl", 153 s
inline constexpr long long kOtherMv = 100002;
inline constexpr long long kGoneMv = 100008;     // "status" 404
inline constexpr long long kHdOnlyMv = 100062;   // no "url"
inline constexpr long long kEmptyHdMv = 100063;  // "hdUrl" is ""
inline constexpr long long kPlaylist = 9002;     // six MVs

class PlayerTest : public krmtest::HarnessTest {
protected:
    void SetUp() override {
        reset();
        window = std::make_shared<uikit::Window>(uikit::Rect{0, 0, 320, 480});
        root = std::make_shared<uikit::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        base::Random::seed(7);
    }
    void TearDown() override {
        player.reset();
        if (window) window->setHidden(true);
        window.reset();
        root.reset();
        reset();
    }
    static void reset() {
        uikit::resetForTests();
        ShareConfig::resetForTests();
        ShareMemCache::resetForTests();
        NetworkFlowUtil::resetForTests();
        UserAccountInfo::resetForTests();
        ImageManager::resetForTests();
        CoreDataObject::resetForTesting();
        VideoDataStore::resetForTesting();
        ShareDownFileObj::resetForTests();
        KRMMoviePlayerViewController::resetForTests();
    }

    // A catalogue MV as a list row hands it over (the player's copy is its own).
    base::Value mv(long long id) { return harness.service().catalogue().mv(id).deepCopy(); }
    // A 澜单 reply as the detail page leaves it in the reply cache.
    base::Value playlistReply(const std::vector<base::Value>& items, long long id = 7001) {
        base::Value videos = base::Value::array();
        for (const auto& item : items) videos.append(item);
        return base::Value::dict({{"id", id},
                                  {"title", "缓存的澜单"},
                                  {"thumbnailPic", "http://img.krm.test/img/playlist/7001.png"},
                                  {"videoCount", static_cast<long long>(items.size())},
                                  {"videos", videos}});
    }
    base::Value playlistReply(std::initializer_list<long long> ids) {
        std::vector<base::Value> items;
        for (long long id : ids) items.push_back(mv(id));
        return playlistReply(items);
    }
    // Opens a cached 澜单 of these items at an index.
    std::shared_ptr<KRMMoviePlayerViewController> openPlaylist(const base::Value& reply, int currentPlay = 0) {
        ShareMemCache::getInstance().setDetailVideoListCache(reply, reply.longLongValue("id"));
        return open(base::Value::dict({{"id", reply.longLongValue("id")}}), 1, currentPlay);
    }
    // The device on the cellular network (traffic counts).
    static void cellular() {
        base::Reachability::setStatuses(base::NetworkStatus::NotReachable, base::NetworkStatus::ReachableViaWWAN);
    }
    // A downloaded MV file, with the bytes the media host serves for a path.
    void writeDownload(long long id, const std::string& path, std::int64_t size) {
        krmtest::writeFile(ShareDownFileObj::downFilePath(id), service::Service::mediaBytes(path, 0, size));
    }

    // Creates the player and presents it, as an opener does (without the animation).
    std::shared_ptr<KRMMoviePlayerViewController> open(const base::Value& dict, int playType, int currentPlay = 0,
                                                       int backType = 0) {
        player = KRMMoviePlayerViewController::initWithDataDict(dict, playType);
        player->setCurrentPlay(currentPlay);
        player->setBackType(backType);
        root->presentViewController(player, false);
        return player;
    }
    bool isOpen() const { return player && root->presentedViewController() == player; }

    // The movie view is on screen: the first load of the current item has come.
    bool pictureShown() const {
        return player && player->mpController && player->mpController->view()->superview() == player->view();
    }
    bool waitPicture() {
        return harness.runUntil([&] { return pictureShown(); });
    }
    // Runs the loop (time standing still) until the current stream is all in.
    bool waitWholeStream() {
        return harness.runUntil([&] {
            auto mp = player ? player->mpController : nullptr;
            return mp && mp->duration() > 0 && mp->playableDuration() >= mp->duration();
        });
    }
    // The body bytes the media host sent for a path, from its nth request on.
    // The host notes a send only after it returns, which can be after the
    // client has the bytes: waits (time standing still) until the note comes
    // near what the client counted, or a while has passed.
    double servedSince(const std::string& path, size_t first, double counted) {
        auto served = [&] {
            double bytes = 0;
            const auto sent = harness.service().requests(path);
            for (size_t i = first; i < sent.size(); ++i) bytes += static_cast<double>(sent[i].bytesSent);
            return bytes;
        };
        harness.runUntil([&] {
            return served() + static_cast<double>(media::MoviePlayerController::kHeaderProbe) >= counted;
        });
        return served();
    }
    // Until the player's request in flight (a report) has been answered.
    bool waitRequestDone() {
        return harness.runUntil([&] {
            const auto& req = player->dataRequest->req();
            return !req || req->isFinished();
        });
    }
    std::string panelAlert() const { return player->playLoadingView->alertLabel->text(); }
    size_t requests(const std::string& path) { return harness.service().requestCount(path); }

    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<uikit::ViewController> root;
    std::shared_ptr<KRMMoviePlayerViewController> player;
};

}  // namespace playertest
