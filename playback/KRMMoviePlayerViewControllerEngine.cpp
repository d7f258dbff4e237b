// The player's engine: the movie controller of each item and its first load,
// the once-a-second monitor, play statistics, traffic, the play history and
// the definition switch.

#include "playback/KRMMoviePlayerViewController.h"

#include <algorithm>
#include <cmath>

#include "core/CoreDataObject.h"
#include "core/DataRequest.h"
#include "core/NetworkFlowUtil.h"
#include "core/RecentlyVideo.h"
#include "core/ShareConfig.h"
#include "core/VideoInfo.h"
#include "media/MoviePlayerController.h"
#include "net/Request.h"
#include "playback/DefinitionModeView.h"
#include "playback/KRMMoviePlayerViewControllerInternal.h"
#include "playback/KRMPlayMvView.h"
#include "playback/KRMPlayVideoListView.h"
#include "playback/PlayLoadingView.h"
#include "playback/PlayModeView.h"
#include "ui/AlertInputRules.h"
#include "uikit/Screen.h"

using namespace movie_player;

// ---------------------------------------------------------------------------
// The movie controller

void KRMMoviePlayerViewController::makeMovieController(const std::string& url) {
    // Each call replaces any earlier controller in mpController; its first load is then picked up
    // by moviePlayerLoadStateChanged, which compares the new controller's view with the player's
    // view.
    mpController = std::make_shared<media::MoviePlayerController>(url);
    // A fresh controller counts as not stopped, so the play button and the share handlers, which
    // skip a stopped movie, act on it again.
    movieStopped_ = false;
    setMoviePlayerUserSettings();
    addMoviePlayNotification();
    // The new stream of a definition switch starts where the old one was:
    // nothing before that is fetched, so the traffic counted from there is
    // the traffic there is.
    if (isDefinitionSwitch) mpController->setCurrentPlaybackTime(currentPalyBackTime);
    // The observers are registered just above, before loading starts, so the load-state changes
    // that follow reach moviePlayerLoadStateChanged.
    mpController->prepareToPlay();
}

void KRMMoviePlayerViewController::setMoviePlayerUserSettings() {
    mpController->movieSourceType = media::MovieSourceType::File;
    mpController->shouldAutoplay = true;
    mpController->setAllowsAirPlay(true);
    mpController->controlStyle = media::MovieControlStyle::None;
    mpController->backgroundView()->setBackgroundColor(uikit::Color::blackColor());
}

void KRMMoviePlayerViewController::addMoviePlayNotification() {
    // Starts from an empty list of observer handles, so after each call the list holds only the
    // handles registered below for the current controller: four, or three when the AirPlay
    // observer is skipped.
    removeMoviePlayNotification();
    // The callbacks hold the player weakly: once it is gone, lock() fails and a late notification
    // does nothing.
    std::weak_ptr<KRMMoviePlayerViewController> weak = selfAs<KRMMoviePlayerViewController>();
    auto& center = base::NotificationCenter::defaultCenter();
    const void* object = mpController.get();
    movieObservers_.push_back(center.addObserver(media::kMoviePlayerLoadStateDidChangeNotification,
                                                 [weak](const base::Notification&) {
                                                     if (auto s = weak.lock()) s->moviePlayerLoadStateChanged();
                                                 }, object));
    movieObservers_.push_back(center.addObserver(media::kMoviePlayerPlaybackStateDidChangeNotification,
                                                 [weak](const base::Notification&) {
                                                     if (auto s = weak.lock()) s->moviePlayerPlaybackStateChanged();
                                                 }, object));
    if (!alert_input::systemBelow5()) {
        movieObservers_.push_back(center.addObserver(media::kMoviePlayerIsAirPlayVideoActiveDidChangeNotification,
                                                     [weak](const base::Notification&) {
                                                         if (auto s = weak.lock()) s->addAirPlayBtn();
                                                     }, object));
    }
    movieObservers_.push_back(center.addObserver(media::kMoviePlayerPlaybackDidFinishNotification,
                                                 [weak](const base::Notification& n) {
                                                     if (auto s = weak.lock()) s->moviePlayBackDidFinish(n);
                                                 }, object));
}

void KRMMoviePlayerViewController::removeMoviePlayNotification() { movieObservers_.clear(); }

void KRMMoviePlayerViewController::moviePlayerLoadStateChanged() {
    // The local copy keeps this controller alive for the whole handler, even if mpController is
    // replaced meanwhile.
    auto mp = mpController;
    if (!mp) return;
    const unsigned state = mp->loadState();
    // The branch runs once per controller: afterwards its view is a subview of the player's view.
    // A definition switch takes the old view out (switchDefinition), so the new stream's first
    // load comes here again.
    if (state != media::MovieLoadState::Unknown && mp->view()->superview() != view()) {
        // The first load: the picture, with the overlay on top of it (the
        // panel stays underneath).
        playLoadingView->activityView->stopAnimating();
        const auto app = uikit::Screen::mainScreen().applicationFrame();
        // The application frame's height and width are used swapped, each 20 larger, starting 20
        // above the top; e.g. a 320×460 frame gives a 480×340 view at y = -20.
        mp->view()->setFrame({0, -20, app.size.height + 20, app.size.width + 20});
        view()->addSubview(mp->view());
        // The overlay goes on screen before its set-up, which places the
        // pickers from where its buttons really are.
        if (playType_ == 1 && playVideoListView) {
            view()->addSubview(playVideoListView);
            setpPlayVideoListView();
            view()->bringSubviewToFront(definitionView);
            view()->bringSubviewToFront(modeView);
        } else if (playMvView) {
            view()->addSubview(playMvView);
            setpPlayMvView();
            view()->bringSubviewToFront(definitionView);
        }
        showThePlayView(true);
        // The overlay shows for 2 s at the first load; later hides use 5 s.
        hideOverlayAfter(2.0);
        setIdleTimerDisabled(true);
        videoView->hideLoadingView();
        // The new stream of a switch was fetched from its start position on:
        // what lies before it is not traffic (also when the stream it
        // replaces never got as far as knowing its duration).
        if (isDefinitionSwitch && mp->duration() > 0)
            oldProgress = std::clamp(currentPalyBackTime / mp->duration(), 0.0, 1.0);
        // Cleared at every first load, which lets the favourite and share buttons act again.
        isDefinitionSwitch = false;
        loadingActivity->stopAnimating();
        loadingActivity->setHidden(true);
        alertLabel->setHidden(true);
        palyMovie();
        return;
    }
    // After the first load, load-state changes only drive the buffering indicator.
    if (!videoView) return;
    if (state & media::MovieLoadState::Stalled) {
        isBufferState = true;
        // No hide is left pending, so the overlay stays up for as long as the stream is stalled.
        cancelPendingHide();
        showThePlayView(true);
        videoView->showLoadingView();
    } else if (isBufferState) {
        videoView->hideLoadingView();
        isBufferState = false;
        hideOverlayAfter(5.0);
    }
}

void KRMMoviePlayerViewController::moviePlayerPlaybackStateChanged() {
    if (!mpController || !videoView) return;
    const int state = mpController->playbackState();
    // Other states (stopped, interrupted, seeking) leave the button's image as it was.
    if (state != media::MoviePlaybackState::Playing && state != media::MoviePlaybackState::Paused) return;
    // While playing, the button shows the "PlayStop" image; while paused, "PlayMovie".
    const std::string image = state == media::MoviePlaybackState::Playing ? "PlayStop" : "PlayMovie";
    videoView->playBackBtn->setImage(uikit::Image::named(image + ".png"));
    videoView->playBackBtn->setImage(uikit::Image::named(image + "Hight.png"), uikit::ControlState::Highlighted);
}

void KRMMoviePlayerViewController::palyMovie() {
    mpController->setCurrentPlaybackTime(currentPalyBackTime);
    mpController->play();
    videoView->totalTimerLabel->setText(timeText(mpController->duration(), mpController->duration()));
    // On an empty list the 0 becomes its head. The first second watched then exceeds it, which
    // sends the first statistics request, and the reply to that request fills in the thresholds.
    statisticsProgressAry.append(0);
    // The first tick comes after 0.1 s; each tick schedules the next a second later.
    scheduleMonitor(0.1);
}

void KRMMoviePlayerViewController::scheduleMonitor(double seconds) {
    // Named so that beginTrackingWithTouch can cancel a pending tick by kMonitorName.
    scheduled_.after(seconds, [this] { monitorPlaybackTime(); }, kMonitorName);
}

// Once a second while an item plays: the seek bar and the times, buffering,
// the statistics thresholds and the traffic.
void KRMMoviePlayerViewController::monitorPlaybackTime() {
    auto mp = mpController;
    if (!mp) return;
    // Counts seconds actually spent playing, not the position, so a seek forward does not count as
    // watched.
    if (mp->playbackState() == media::MoviePlaybackState::Playing) playedSeconds += 1;
    const double duration = mp->duration();
    // A NaN duration fails the first test; an infinite one fails the second.
    if (!(duration > 0) || !std::isfinite(duration)) {
        // Nothing is known to measure against yet.
        videoView->currentTimerLabel->setText("00:00");
        scheduleMonitor(1.0);
        return;
    }
    const double current = mp->currentPlaybackTime();
    const double playable = mp->playableDuration();
    // E.g. 30 seconds played of a 120 s item gives 0.25, capped at 1.0.
    const double watched = std::min(playedSeconds / duration, 1.0);
    // A threshold is removed only by a successful reply, so each tick checks again until then; a
    // request still running is not sent twice.
    if (!statisticsProgressAry.empty() && statisticsProgressAry[0].doubleValue() < watched) {
        const auto& req = dataRequest->req();
        if (!req || req->isFinished()) refreshDataStatistcs();
    }
    videoView->timerProgress->setProgress(current / duration, playable / duration);
    // After a seek past the buffer, only the range from the position to the end of what is
    // buffered counts. Otherwise the buffered share of the whole is used, e.g. 50 s buffered of
    // 200 s gives 0.25.
    setNetworkFlowCount(isSeeked ? std::fabs(playable - current) / duration : playable / duration);
    videoView->currentTimerLabel->setText(timeText(current, duration));
    // The picture waits for data while the position is past what is buffered,
    // or while the controller reports itself stalled there.
    if (playable < current || (mp->loadState() & media::MovieLoadState::Stalled)) {
        cancelPendingHide();
        showThePlayView(true);
        isBufferState = true;
        videoView->showLoadingView();
    } else if (isBufferState) {
        isBufferState = false;
        videoView->hideLoadingView();
        hideOverlayAfter(5.0);
    }
    // No further tick is scheduled once mpController is null, because the check at the top returns
    // first.
    scheduleMonitor(1.0);
}

// ---------------------------------------------------------------------------
// Play statistics

void KRMMoviePlayerViewController::refreshDataStatistcs() {
    if (!dataDict_.isDict() || statisticsProgressAry.empty()) return;
    // The progress sent is the head of the list: 0 for the first request, later the threshold just
    // crossed.
    base::Value params = base::Value::dict({{"id", dataDict_.longLongValue("id")}, {"progress", statisticsProgressAry[0]}});
    // The "s" value exists only after a successful reply and is sent with every later request.
    if (refreshStr) params.set("s", *refreshStr);
    const std::string spec =
        ShareConfig::apiBase() + "video/statistics.json#GET#" + (DataRequest::isLogin() ? "TOKEN" : "");
    std::weak_ptr<KRMMoviePlayerViewController> weak = selfAs<KRMMoviePlayerViewController>();
    dataRequest->sendWithError(
        selfAs<KRMMoviePlayerViewController>(), spec, params,
        [weak](base::Value reply) {
            if (auto s = weak.lock()) s->requestSuccessStatistcs(reply);
        },
        [weak](const Request& failed) {
            if (auto s = weak.lock()) s->requestErrorStatistcs(failed);
        });
}

void KRMMoviePlayerViewController::requestSuccessStatistcs(const base::Value& reply) {
    // Any reply, error or not, resets the retry count.
    statisticsRetryCount = 0;
    if (reply.has("error")) {
        // Emptying the list stops statistics for this item; palyMovie puts a 0 back in at the next
        // item's start.
        statisticsProgressAry.clear();
        return;
    }
    base::Value success = reply.dictValue("success");
    base::Value thresholds = success.arrayValue("doStatistics");
    if (!thresholds.isArray() || statisticsProgressAry.empty()) return;
    // Thresholds are appended only in the reply to the initial 0; e.g. [0] and a reply of [0.1,
    // 0.5, 0.9] become [0.1, 0.5, 0.9] after the head is removed. Later replies only remove the
    // head.
    if (statisticsProgressAry[0].doubleValue() == 0) {
        for (const auto& t : thresholds.items())
            if (t.isNumber()) statisticsProgressAry.append(t.doubleValue());
    }
    statisticsProgressAry.removeAt(0);
    if (!refreshStr) {
        // Taken once, from the first successful reply; a value that is not a string is passed on
        // as nullopt.
        base::Value s = success["s"];
        refreshStr = ShareConfig::s2kString(s.isString() ? std::optional<std::string>(s.stringValue()) : std::nullopt);
    }
}

void KRMMoviePlayerViewController::requestErrorStatistcs(const Request&) {
    // Up to three retries, so four attempts for one threshold; after that the list is cleared and
    // statistics stop for the item.
    if (statisticsRetryCount < 3) {
        ++statisticsRetryCount;
        refreshDataStatistcs();
    } else {
        statisticsProgressAry.clear();
    }
}

// ---------------------------------------------------------------------------
// Traffic

void KRMMoviePlayerViewController::setNetworkFlowCount(double fraction) {
    // Once the whole stream is counted (1.0), or when fileType is 0, no traffic is added.
    if (oldProgress == 1.0 || fileType == 0) return;
    const double delta = fraction - oldProgress;
    // The base moves even when the fraction drops, so growth after a seek is measured from the
    // new, lower value.
    oldProgress = fraction;
    if (!(delta > 0)) return;
    const int definition = ShareConfig::getInstance().movieDefinition;
    if (definition != 0 && definition != 1) return;
    const long long size = currentDict.longLongValue(definition == 0 ? "videoSize" : "hdVideoSize");
    if (size <= 0) return;
    // E.g. oldProgress 0.25, fraction 0.40 and a videoSize of 80,000,000 add 0.15 × 80,000,000 =
    // 12,000,000 in the size's units.
    NetworkFlowUtil::getInstance().setNetworkFlow(delta * static_cast<double>(size));
}

// ---------------------------------------------------------------------------
// Play history

void KRMMoviePlayerViewController::addPlayHistoryList(const base::Value& item, const std::optional<std::string>& url) {
    CoreDataObject* store = CoreDataObject::getInstance();
    if (!store) return;
    const double now = base::RunLoop::main().wallNow();
    auto found = store->queryResultsByEntityName(
        VideoInfo::kEntityName, store::Predicate::equal("videoId", store::Field{static_cast<std::int64_t>(item.longLongValue("id"))}),
        {}, true);
    if (!found) return;
    // A record that already has a history entry only has its date refreshed; it gets no new entry
    // and no videoRef increment.
    for (const auto& o : *found) {
        auto video = std::dynamic_pointer_cast<VideoInfo>(o);
        if (!video) continue;
        if (auto entry = video->recentlyVideo()) {
            // A replay only moves its entry to the top.
            entry->setRecentlyDate(now);
            store->updateEntityByContext(store->context);
            return;
        }
    }
    // Room is made before the new entry is inserted.
    store->trimHistoryForNewEntry();
    // The last record found for this id is reused; a new record is inserted only when none was
    // found.
    std::shared_ptr<VideoInfo> record = found->empty() ? nullptr : std::dynamic_pointer_cast<VideoInfo>(found->back());
    if (!record) {
        record = store->context->insert<VideoInfo>(VideoInfo::kEntityName);
        if (!record) return;
        // Filled from a copy: the item belongs to its list or the reply cache.
        base::Value fields = item.deepCopy();
        // A given url replaces the item's; without one, the record keeps no url at all.
        if (url)
            fields.set("url", *url);
        else
            fields.remove("url");
        record->setDataForDict(fields);
    }
    // Each new history entry adds one to the record's videoRef.
    record->setVideoRef(record->videoRef() + 1);
    auto entry = store->context->insert<RecentlyVideo>(RecentlyVideo::kEntityName);
    if (!entry) return;
    entry->setRecentlyVideo(record);
    entry->setRecentlyDate(now);
    // The record and its entry point at each other before the save.
    record->setRecentlyVideo(entry);
    store->saveData();
}

// ---------------------------------------------------------------------------
// Definitions

void KRMMoviePlayerViewController::setDefinitionButtonImages(int definition) {
    // Keeps the index inside the three-image arrays; e.g. 5 uses index 2 and -1 uses index 0.
    const auto d = static_cast<size_t>(std::clamp(definition, 0, 2));
    videoView->definitionBtn->setImage(videoView->definitionTypeImageAry[d]);
    videoView->definitionBtn->setImage(videoView->definitionTypeImageHightAry[d], uikit::ControlState::Highlighted);
}

void KRMMoviePlayerViewController::switchDefinition(int definition) {
    auto& board = ShareConfig::getInstance();
    // Only definitions 0 and 1 can be switched to, and only when they differ from the current one.
    if (definition == board.movieDefinition || definition < 0 || definition > 1 || !mpController) return;
    setDefinitionButtonImages(definition);
    // Set before the reload, so setNetworkFlowCount uses the new definition's size from then on.
    board.movieDefinition = definition;
    // A stream that never showed its picture (a switch that failed) has no
    // position of its own: the one saved for it still holds.
    if (mpController->view()->superview() == view()) currentPalyBackTime = mpController->currentPlaybackTime();
    definitionView->hideTheView();
    // Order matters here. The old item is quit and its view removed so that the first-load check
    // runs again for the new stream. The flag is set before readyPalyMovie so that
    // makeMovieController starts the new stream at the saved position.
    quitPlayVideo();
    setpSwitchLoadView();
    mpController->view()->removeFromSuperview();
    isDefinitionSwitch = true;
    readyPalyMovie();
}

void KRMMoviePlayerViewController::setpSwitchLoadView() {
    // A switch shows only a small spinner and text at the centre, not the item panel with its
    // title and tips.
    playLoadingView->setHidden(true);
    const auto b = view()->bounds();
    loadingActivity->setCenter({b.size.width / 2, b.size.height / 2 - 20});
    loadingActivity->setHidden(false);
    loadingActivity->startAnimating();
    alertLabel->setText(kLoadingText);
    alertLabel->setCenter({b.size.width / 2, b.size.height / 2 + 20});
    alertLabel->setHidden(false);
    // Both go to the front, above the picture and the overlay.
    view()->bringSubviewToFront(loadingActivity);
    view()->bringSubviewToFront(alertLabel);
}
