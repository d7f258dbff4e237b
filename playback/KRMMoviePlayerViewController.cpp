#include "playback/KRMMoviePlayerViewController.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/Analytics.h"
#include "base/Random.h"
#include "core/CoreDataObject.h"
#include "core/DataRequest.h"
#include "core/ImageManager.h"
#include "core/ImageObjectManager.h"
#include "core/NSString_TimeReversal.h"
#include "core/NetworkFlowUtil.h"
#include "core/RecentlyVideo.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "core/VideoInfo.h"
#include "media/MoviePlayerController.h"
#include "net/FormEncoding.h"
#include "net/Request.h"
#include "playback/DefinitionModeView.h"
#include "playback/DownLoadMvObj.h"
#include "playback/FavObj.h"
#include "playback/KRMPlayMvView.h"
#include "playback/KRMPlayVideoListView.h"
#include "playback/NSMutabledict_PlayUrl.h"
#include "playback/PlayLoadingView.h"
#include "playback/PlayModeView.h"
#include "playback/PlayMvListCell.h"
#include "playback/ShareDownFileObj.h"
#include "sdk/WeChatClient.h"
#include "ui/AlertInputRules.h"
#include "ui/PublicTool.h"
#include "uikit/Application.h"
#include "uikit/Screen.h"

namespace {

constexpr const char* kHideName = "hidThePlayView";
constexpr const char* kMonitorName = "monitorPlaybackTime";
constexpr const char* kPickerHideName = "hideModeView";
// A strip cell's extent along the strip.
constexpr double kStripCellWidth = 120;
constexpr double kScalingDuration = 0.3;
constexpr double kPickerHideDelay = 1.0;
constexpr const char* kCloseThisView = "closeThisView";

constexpr const char* kNoNetworkText = "网络无连接,请稍后重试!";
constexpr const char* kRequestFailedText = "请求数据失败,请返回后重试";
constexpr const char* kInvalidAddressText = "你所播放的视频地址无效!";
constexpr const char* kGoneText = "对不起，您所访问的视频已不存在!";
constexpr const char* kBlockedText = "对不起，您所在的区域因版权问题无法播放该视频!";
constexpr const char* kPlaybackNoNetworkText = "网络无连接,请返回重试!";
constexpr const char* kLoadingText = "加载中...";
constexpr const char* kMvHeading = "即将播放MV:";
constexpr const char* kPlaylistHeading = "即将播放澜单:";

bool tallScreen() {
    auto mode = uikit::Screen::mainScreen().currentModeSize();
    return mode.width == 640 && mode.height == 1136;
}

// Only a web address is handed to the movie controller as a stream.
bool isStreamAddress(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// A file URL of an absolute path, each path part escaped.
std::string fileURL(const std::string& path) {
    std::string url = "file://";
    for (size_t start = 0;;) {
        const size_t slash = path.find('/', start);
        url += net::percentEncode(std::string_view(path).substr(start, slash - start));
        if (slash == std::string::npos) return url;
        url += '/';
        start = slash + 1;
    }
}

// A 32-bit random number, as the shuffles and the tips draw them.
std::uint32_t random32() { return static_cast<std::uint32_t>(base::Random::nextUInt64()); }

// A time in the pattern the duration calls for.
std::string timeText(double seconds, double duration) {
    return NSString_TimeReversal::timeFormatted(seconds, NSString_TimeReversal::timeFormat(duration));
}

bool inRange(int index, const base::Value& array) { return index >= 0 && static_cast<size_t>(index) < array.size(); }

void setStatusBarHidden(bool hidden) {
    uikit::Application::sharedApplication().setStatusBarHidden(hidden, uikit::StatusBarAnimation::Fade);
}

void setIdleTimerDisabled(bool disabled) { uikit::Application::sharedApplication().setIdleTimerDisabled(disabled); }

void event(const std::string& id, const std::string& label = {}) { base::Analytics::shared().event(id, label); }

}  // namespace

double KRMMoviePlayerViewController::playedSeconds = 0;
int KRMMoviePlayerViewController::statisticsRetryCount = 0;

void KRMMoviePlayerViewController::resetForTests() {
    playedSeconds = 0;
    statisticsRetryCount = 0;
}

const std::vector<std::string>& KRMMoviePlayerViewController::tips() {
    static const std::vector<std::string> all = {
        "你知道吗？现在国内90%的唱片公司都会选择在澜声坊进行新MV首发。",
        "你知道吗？您现在用手机进行的这一次观看也将会影响到这首MV在澜声Q榜上的排名哦。",
        "你知道吗？澜声坊的饭团是国内最大的粉丝社区，几乎所有的艺人在澜声坊都有自己的饭团哦。",
        "你知道吗？澜声Q榜的排名完全是根据澜友们针对MV的观看、收藏、推荐、下载以及分享得来的，是真正澜友可以影响的音乐排行榜哦。",
        "你知道吗？澜声坊的客服MM是24小时在线的，任何时候只要您有问题客服MM都会第一时间帮您解决的。",
        "你知道吗？现在已经有超过200万名澜友通过在新浪微博上关注@澜声坊的方式来享受澜声坊每天带来的好音乐。",
        "你知道吗？为了给澜友们一个更好的体验，澜声坊的所有视频都只有唯一个最高清的版本。",
        "你知道吗？澜声坊针对手机视频做了特殊的优化，在保证高清品质的前提下对视频体积做了最大化的压缩处理，让您用更少的流量享受更高清的画质。",
        "你知道吗？澜声坊会在每周五周六两天直播韩国综艺打歌节目音乐银行和音乐中心。",
        "你知道吗？现在澜声坊已经有1000多万名注册用户，并且还在以每天2万的速度增长。",
        "你知道吗？澜声Q榜是全球第一个只针对MV并且整合了多项开放平台数据的音乐榜单。",
        "你知道吗？澜声坊现在已经有50多万首高清MV，并且每天都会新增上千首哦。",
        "你知道吗？每天有超过200万名的澜友和你一起在澜声坊享受音乐。",
    };
    return all;
}

std::shared_ptr<KRMMoviePlayerViewController> KRMMoviePlayerViewController::initWithDataDict(
    const base::Value& dataDict, int playType) {
    return std::make_shared<KRMMoviePlayerViewController>(dataDict, playType);
}

// The dictionary is the opener's (a list row, a cached reply): the player
// works on its own copy, so that nothing it adds reaches the opener.
KRMMoviePlayerViewController::KRMMoviePlayerViewController(const base::Value& dataDict, int playType)
    : dataDict_(dataDict.isDict() ? dataDict.deepCopy() : base::Value::dict()), playType_(playType) {}

KRMMoviePlayerViewController::~KRMMoviePlayerViewController() {
    auto& board = ShareConfig::getInstance();
    if (board.shareMovieController.expired()) board.shareMovieController.reset();
}

std::string KRMMoviePlayerViewController::playLabel() const { return playType_ == 0 ? "MV播放" : "澜单播放"; }

// ---------------------------------------------------------------------------
// Loading

void KRMMoviePlayerViewController::loadView() {
    // The screen in landscape.
    auto frame = uikit::Screen::mainScreen().applicationFrame();
    auto root = std::make_shared<uikit::View>(uikit::Rect{0, 0, frame.size.height, frame.size.width});
    root->setBackgroundColor(uikit::Color::blackColor());
    root->setTag(kViewTag);
    setView(root);
}

void KRMMoviePlayerViewController::viewDidLoad() {
    uikit::ViewController::viewDidLoad();
    auto self = selfAs<KRMMoviePlayerViewController>();
    ShareConfig::getInstance().setShareMovieController(self);
    isInit = true;

    const auto bounds = view()->bounds();
    loadingActivity = std::make_shared<uikit::ActivityIndicatorView>(uikit::ActivityIndicatorViewStyle::WhiteLarge);
    if (!alert_input::systemBelow5()) loadingActivity->setColor(uikit::Color::rgb255(112, 144, 31));
    loadingActivity->setHidden(true);
    view()->addSubview(loadingActivity);
    alertLabel = std::make_shared<uikit::Label>(uikit::Rect{0, 0, bounds.size.width, 20});
    alertLabel->setFont(uikit::Font::systemFont(12));
    alertLabel->setTextColor(uikit::Color::lightGrayColor());
    alertLabel->setBackgroundColor(uikit::Color::clearColor());
    alertLabel->setTextAlignment(uikit::TextAlignment::Center);
    alertLabel->setShadowColor(uikit::Color::blackColor());
    alertLabel->setShadowOffset({0, 1});
    alertLabel->setHidden(true);
    view()->addSubview(alertLabel);

    currentPalyBackTime = 0.1;
    isBufferState = false;
    isCurrentView = true;
    fileType = 1;
    dataRequest = std::make_shared<DataRequest>();
    mvObjManager = ImageManager::getInstance().managerObj();

    PlayLoadingView::registerNibs();
    playLoadingView = PublicTool::cellForNibName<PlayLoadingView>(tallScreen() ? PlayLoadingView::kTallNibName
                                                                               : PlayLoadingView::kNibName);
    playLoadingView->setFrame(bounds);
    playLoadingView->backBtn->addTarget(self, &KRMMoviePlayerViewController::clickBackButton,
                                        uikit::ControlEvent::TouchUpInside);
    view()->addSubview(playLoadingView);

    favMv = FavObj::initWithTheViewController(self, 0);
    downLoadMv = DownLoadMvObj::initWithTheViewController(self);

    loadOverlay();
    auto& cache = ShareMemCache::getInstance();
    const long long id = dataDict_.longLongValue("id");
    if (playType_ == 1) {
        base::Value cached = cache.detailInfoVideoListId(id);
        if (cached.isDict()) {
            dealPlayListData(cached);
            dealWithPlayListSuccessData(cached);
        } else if (!DataRequest::isReachable()) {
            showAlertText(kNoNetworkText);
        } else {
            setpLoadView();
            requestData("playlist/show.json");
        }
    } else if (backType_ != 4) {
        readyPalyer();
    } else {
        base::Value cached = cache.detailInfoVideoId(id);
        if (cached.isDict()) {
            dealWithVideoSuccessData(cached);
        } else if (!DataRequest::isReachable()) {
            showAlertText(kNoNetworkText);
        } else {
            setpLoadView();
            requestData("video/show.json");
        }
    }

    isDefinitionSwitch = false;
    std::weak_ptr<KRMMoviePlayerViewController> weak = self;
    closeObserver_ = base::NotificationCenter::defaultCenter().addObserver(kCloseThisView, [weak](const base::Notification&) {
        if (auto s = weak.lock()) s->clickBackButton(*s->videoView->returnBtn);
    });
}

void KRMMoviePlayerViewController::loadOverlay() {
    const bool tall = tallScreen();
    if (playType_ == 1) {
        KRMPlayVideoListView::registerNibs();
        playVideoListView = PublicTool::cellForNibName<KRMPlayVideoListView>(
            tall ? KRMPlayVideoListView::kTallNibName : KRMPlayVideoListView::kNibName);
        videoView = playVideoListView;
    } else {
        KRMPlayMvView::registerNibs();
        playMvView = PublicTool::cellForNibName<KRMPlayMvView>(tall ? KRMPlayMvView::kTallNibName : KRMPlayMvView::kNibName);
        videoView = playMvView;
    }
    if (!ShareConfig::isAdvancedDevice()) videoView->definitionBtn->setHidden(true);
    connectOverlayActions(*videoView);
}

// The connections the layouts make to their owner.
void KRMMoviePlayerViewController::connectOverlayActions(KRMPlayMvView& overlay) {
    using Self = KRMMoviePlayerViewController;
    auto self = selfAs<Self>();
    const auto up = uikit::ControlEvent::TouchUpInside;
    overlay.returnBtn->addTarget(self, &Self::clickBackButton, up);
    overlay.playBackBtn->addTarget(self, &Self::clickPlayBackBtn, up);
    overlay.definitionBtn->addTarget(self, &Self::clickDefinitionSwtichBtn, up);
    overlay.repeatBtn->addTarget(self, &Self::clickRepeateBtn, up);
    overlay.screenBtn->addTarget(self, &Self::clickScreenBtn, up);
    overlay.playFavBtn->addTarget(self, &Self::clickFavMvButton, up);
    overlay.playDownBtn->addTarget(self, &Self::clickDownMvButton, up);
    overlay.playShareBtn->addTarget(self, &Self::clickShareMvButton, up);
    // The overlay lives as long as the player: the set-up of each item finds
    // these in place rather than adding them again.
    overlay.timerProgress->addTarget(self, &Self::sliderValueChange, uikit::ControlEvent::ValueChanged);
    if (auto list = dynamic_cast<KRMPlayVideoListView*>(&overlay)) {
        list->playLastBtn->addTarget(self, &Self::clickPlayLastBtn, up);
        list->playNextBtn->addTarget(self, &Self::clickPlayNextBtn, up);
        list->videoListBtn->addTarget(self, &Self::clickPlayListBtn, up);
        auto press = std::make_shared<uikit::LongPressGestureRecognizer>();
        std::weak_ptr<Self> weak = self;
        press->addTarget(weak, [weak](uikit::GestureRecognizer& g) {
            if (auto s = weak.lock()) s->longClickRepeateBtn(g);
        });
        list->repeatBtn->addGestureRecognizer(press);
    }
}

// ---------------------------------------------------------------------------
// The two fetches

void KRMMoviePlayerViewController::requestData(const char* path) {
    const bool playlist = playType_ == 1;
    std::weak_ptr<KRMMoviePlayerViewController> weak = selfAs<KRMMoviePlayerViewController>();
    dataRequest->sendWithError(
        selfAs<KRMMoviePlayerViewController>(), ShareConfig::contentBase() + path + "#GET#",
        base::Value::dict({{"id", dataDict_.longLongValue("id")}}),
        [weak, playlist](base::Value reply) {
            auto s = weak.lock();
            if (!s) return;
            if (playlist)
                s->requestPlayListSuccess(reply);
            else
                s->requestVideoSuccess(reply);
        },
        [weak](const Request&) {
            if (auto s = weak.lock()) s->requestError();
        });
}

void KRMMoviePlayerViewController::requestPlayListSuccess(const base::Value& reply) { takeReply(reply, true); }

void KRMMoviePlayerViewController::requestVideoSuccess(const base::Value& reply) { takeReply(reply, false); }

// A reply of either fetch: a server error is said; an object is played and
// then kept in the reply cache; anything else has nothing to play.
void KRMMoviePlayerViewController::takeReply(const base::Value& reply, bool playlist) {
    if (reply.has("error")) {
        showAlertText(reply.stringValue("display_message"));
        return;
    }
    base::Value success = reply.dictValue("success");
    if (!success.isDict()) {
        showAlertText(kInvalidAddressText);
        return;
    }
    if (playlist) {
        dealPlayListData(success);
        dealWithPlayListSuccessData(success);
    } else {
        dealWithVideoSuccessData(success);
    }
    const long long id = dataDict_.longLongValue("id");
    if (id <= 0) return;
    auto& cache = ShareMemCache::getInstance();
    if (playlist)
        cache.setDetailVideoListCache(success, id);
    else
        cache.setDetailVideoCache(success, id);
}

void KRMMoviePlayerViewController::requestError() { showAlertText(kRequestFailedText); }

// The 澜单's title, picture and count, for the panel and the shares.
void KRMMoviePlayerViewController::dealPlayListData(const base::Value& success) {
    for (const char* key : {"title", "thumbnailPic", "videoCount"})
        if (success.has(key)) dataDict_.set(key, success[key]);
}

void KRMMoviePlayerViewController::dealWithPlayListSuccessData(const base::Value& success) {
    if (!success.isDict()) return;
    for (const auto& item : success.arrayValue("videos").items())
        if (item.isDict()) playListUrlAry.append(item);
    totalVideoCount = static_cast<unsigned>(playListUrlAry.size());
    // An opener's index outside the list starts at the first item.
    if (!inRange(currentPlay_, playListUrlAry)) currentPlay_ = 0;
    readyPalyer();
}

void KRMMoviePlayerViewController::dealWithVideoSuccessData(const base::Value& success) {
    if (!success.isDict()) return;
    dataDict_ = success.deepCopy();
    readyPalyer();
}

// A failure or a state, on whichever line is on screen: the panel's, or the
// player's own over the picture.
void KRMMoviePlayerViewController::showAlertText(const std::string& text) {
    alertLabel->setText(text);
    playLoadingView->alertLabel->setText(text);
    playLoadingView->activityView->stopAnimating();
    loadingActivity->stopAnimating();
    loadingActivity->setHidden(true);
    if (mpController && mpController->view()->superview() == view()) {
        const auto b = view()->bounds();
        alertLabel->setCenter({b.size.width / 2, b.size.height / 2});
        alertLabel->setHidden(false);
        view()->bringSubviewToFront(alertLabel);
    }
}

// ---------------------------------------------------------------------------
// Items

base::Value KRMMoviePlayerViewController::itemAt(int index) const {
    const base::Value& list = playVideoState == 1 ? randomPlayListAry : playListUrlAry;
    return inRange(index, list) ? list[static_cast<size_t>(index)] : base::Value();
}

void KRMMoviePlayerViewController::readyPalyer() {
    setpLoadView();
    readyPalyMovie();
}

void KRMMoviePlayerViewController::readyPalyMovie() {
    const base::Value item = playType_ == 0 ? dataDict_ : itemAt(currentPlay_);
    currentDict = item;
    auto& board = ShareConfig::getInstance();
    const bool switching = isDefinitionSwitch;
    const long long id = item.longLongValue("id");
    if (item.isDict() && ShareDownFileObj::isExistDownFile(id)) {
        fileType = 0;
        oldProgress = 0;
        isSeeked = false;
        addPlayHistoryList(item, std::nullopt);
        // The file plays in the definition it was fetched in, where its download records it.
        const int fetched = ShareDownFileObj::downFileDefinition(id);
        board.movieDefinition = fetched >= 0 ? fetched : ShareConfig::isAdvancedDevice() ? 1 : 0;
        makeMovieController(fileURL(ShareDownFileObj::downFilePath(id)));
        return;
    }
    fileType = 1;
    int definition = board.movieDefinition;
    auto url = getUrlForDefinition(item, definition);
    board.movieDefinition = definition;
    if (!url || !isStreamAddress(*url)) {
        showAlertText(kInvalidAddressText);
        return;
    }
    const int status = item.intValue("status");
    if (status == 404 || status == 403) {
        showAlertText(status == 404 ? kGoneText : kBlockedText);
        return;
    }
    addPlayHistoryList(item, url);
    // Across a definition switch the part already played counts as fetched;
    // a new item or a replay starts counting from its beginning.
    const double duration = mpController ? mpController->duration() : 0;
    oldProgress = switching && duration > 0 ? std::clamp(mpController->currentPlaybackTime() / duration, 0.0, 1.0) : 0;
    isSeeked = false;
    makeMovieController(*url);
}

// Shuffles the play list with the current item first; false (nothing
// changed) when there is no item at the current index.
void KRMMoviePlayerViewController::createRandomListAry() {
    const base::Value& from = playVideoState == 1 && !randomPlayListAry.empty() ? randomPlayListAry : playListUrlAry;
    if (!inRange(currentPlay_, from)) return;
    base::Value rest = base::Value::array();
    for (const auto& item : from.items()) rest.append(item);
    base::Value current = rest[static_cast<size_t>(currentPlay_)];
    rest.removeAt(static_cast<size_t>(currentPlay_));
    base::Value shuffled = base::Value::array({current});
    while (!rest.empty()) {
        const size_t i = random32() % rest.size();
        shuffled.append(rest[i]);
        rest.removeAt(i);
    }
    randomPlayListAry = shuffled;
    currentPlay_ = 0;
}

int KRMMoviePlayerViewController::newCurrentPlay() const {
    if (!inRange(currentPlay_, randomPlayListAry)) return 0;
    const base::Value item = randomPlayListAry[static_cast<size_t>(currentPlay_)];
    for (size_t i = 0; i < playListUrlAry.size(); ++i)
        if (playListUrlAry[i] == item) return static_cast<int>(i);
    return 0;
}

// A new play mode for a 澜单: the index maps back into the play list when
// shuffle ends, and a new shuffle starts with the current item. Entering
// shuffle with no item at the current index changes nothing.
void KRMMoviePlayerViewController::changePlayMode(int mode) {
    if (mode == playVideoState || mode < 0 || mode > 3) return;
    const int index = playVideoState == 1 ? newCurrentPlay() : currentPlay_;
    if (mode == 1 && !inRange(index, playListUrlAry)) return;
    currentPlay_ = index;
    playVideoState = mode == 1 ? 0 : mode;
    if (mode == 1) {
        createRandomListAry();  // from the play list, in mode 0
        playVideoState = 1;
    }
    refreshPlayNextLastBtn();
    if (playVideoListView) {
        const auto m = static_cast<size_t>(mode);
        playVideoListView->repeatBtn->setImage(playVideoListView->playTypeImageAry[m]);
        playVideoListView->repeatBtn->setImage(playVideoListView->playTypeImageHightAry[m],
                                               uikit::ControlState::Highlighted);
    }
}

void KRMMoviePlayerViewController::refreshPlayNextLastBtn() {
    if (!playVideoListView) return;
    const int last = static_cast<int>(playListUrlAry.size()) - 1;
    bool previous = true, next = true;
    if (playVideoState != 2) {
        if (currentPlay_ < 1)
            previous = false;
        else if (currentPlay_ >= last)
            next = false;
    }
    playVideoListView->playLastBtn->setEnabled(previous);
    playVideoListView->playNextBtn->setEnabled(next);
    playVideoListView->columTableView->setSelectedIndexPath(uikit::IndexPath::make(currentPlay_, 0));
}

void KRMMoviePlayerViewController::clickPlayLastBtn(uikit::Control&) {
    event("PlayLastButton_CLick");
    if (playVideoState == 2 && currentPlay_ == 0)
        currentPlay_ = static_cast<int>(playListUrlAry.size()) - 1;
    else
        --currentPlay_;
    playLastVideo();
}

void KRMMoviePlayerViewController::playLastVideo() {
    quitCurrentPlayVideo();
    if (currentPlay_ < 0) return;
    clearLaodView();
    currentPalyBackTime = 0.1;
    readyPalyer();
}

void KRMMoviePlayerViewController::clickPlayNextBtn(uikit::Control&) {
    event("PlayNextButton_CLick");
    if (playVideoState == 2 && currentPlay_ == static_cast<int>(playListUrlAry.size()) - 1)
        currentPlay_ = 0;
    else
        ++currentPlay_;
    playNextVideo();
}

void KRMMoviePlayerViewController::playNextVideo() {
    quitPlayVideo();
    if (inRange(currentPlay_, playListUrlAry)) {
        clearPlayView();
        clearLaodView();
        currentPalyBackTime = 0.1;
        readyPalyer();
        return;
    }
    endPlayer();
}

// Past the last item: the player goes without the closing's extras.
void KRMMoviePlayerViewController::endPlayer() {
    if (closed_) return;
    closed_ = true;
    closeObserver_.reset();
    setStatusBarHidden(false);
    setIdleTimerDisabled(false);
    dismissViewController(true);
}

void KRMMoviePlayerViewController::replayCurrentItem() {
    quitCurrentPlayVideo();
    currentPalyBackTime = 0.1;
    clearLaodView();
    readyPalyer();
}

void KRMMoviePlayerViewController::moviePlayBackDidFinish(const base::Notification& n) {
    const int reason = n.userInfo.intValue(media::kMoviePlayerPlaybackDidFinishReasonUserInfoKey);
    if (reason == media::MovieFinishReason::UserExited) {
        clickBackButton(*videoView->returnBtn);
        return;
    }
    if (reason == media::MovieFinishReason::PlaybackError) {
        quitPlayVideo();
        base::Value error = n.userInfo.dictValue(media::kMoviePlayerErrorKey);
        if (!error.isDict()) return;
        currentPlay_ = 0;
        showAlertText(error.intValue(media::kMoviePlayerErrorCodeKey) == media::MovieError::NetworkFailure
                          ? std::string(kPlaybackNoNetworkText)
                          : error.stringValue(media::kMoviePlayerErrorDescriptionKey));
        return;
    }
    if (playType_ == 0) {
        if (reason == media::MovieFinishReason::PlaybackEnded && playVideoState == 3)
            replayCurrentItem();
        else
            clickBackButton(*videoView->returnBtn);
        return;
    }
    const int last = static_cast<int>(playListUrlAry.size()) - 1;
    if (playVideoState == 2 && currentPlay_ == last)
        currentPlay_ = 0;
    else if (playVideoState != 3)
        ++currentPlay_;
    playNextVideo();
}

// ---------------------------------------------------------------------------
// Play modes

void KRMMoviePlayerViewController::clickRepeateBtn(uikit::Control&) {
    event("PlayStatus_Button", playLabel());
    hideOverlayAfter(5.0);
    if (playType_ == 0) {
        auto& button = *videoView->repeatBtn;
        auto normal = button.imageForState(uikit::ControlState::Normal);
        const bool repeatOne = normal && normal->name() == "repeatPlay";
        button.setImage(uikit::Image::named(repeatOne ? "repeatPlayHight.png" : "repeatPlay.png"));
        playVideoState = repeatOne ? 3 : 0;
        return;
    }
    if (modeView) modeView->hideTheView();
    changePlayMode((playVideoState + 1) % 4);
}

void KRMMoviePlayerViewController::touchView(ModeView& view, int index) {
    if (&view == definitionView.get()) {
        cancelPendingHide();
        switchDefinition(index);
    } else if (&view == modeView.get()) {
        hideOverlayAfter(5.0);
        changePlayMode(index);
    }
}

// ---------------------------------------------------------------------------
// Closing and stopping

void KRMMoviePlayerViewController::clickBackButton(uikit::Control&) {
    if (closed_) return;
    closed_ = true;
    auto& board = ShareConfig::getInstance();
    if (fileType == 0) board.movieDefinition = 0;
    quitPlayVideo();
    closeObserver_.reset();
    setStatusBarHidden(false);
    setIdleTimerDisabled(false);
    dismissViewController(true);
    if (backType_ == 4 && board.isWeixinLaunch) sdk::WeChatClient::shared().sendShowMessageResponse();
}

void KRMMoviePlayerViewController::quitPlayVideo() {
    scheduled_.cancel(kHideName);
    scheduled_.cancel(kMonitorName);
    scheduled_.cancel(kPickerHideName);
    setStatusBarHidden(false);
    hideSharePanel();
    if (modeView && modeView->modeViewIsShow()) modeView->hideTheView();
    if (definitionView && definitionView->modeViewIsShow()) definitionView->hideTheView();
    playedSeconds = 0;
    statisticsProgressAry.clear();
    dataRequest->cacelRequest();
    favMv->cancelFav();
    downLoadMv->cancelDown();
    removeMoviePlayNotification();
    if (mpController) {
        mpController->stop();
        movieStopped_ = true;
    }
}

void KRMMoviePlayerViewController::quitCurrentPlayVideo() {
    quitPlayVideo();
    clearPlayView();
}

void KRMMoviePlayerViewController::clearPlayView() {
    if (videoView) videoView->removeFromSuperview();
    if (mpController) mpController->view()->removeFromSuperview();
}

// ---------------------------------------------------------------------------
// Life cycle

void KRMMoviePlayerViewController::viewWillAppear(bool animated) {
    uikit::ViewController::viewWillAppear(animated);
    isCurrentView = true;
    if (mpController && !movieStopped_ && mpController->playbackState() == media::MoviePlaybackState::Paused)
        mpController->play();
    base::Analytics::shared().beginLogPageView(className());
    if (!isInit) hideOverlayAfter(5.0);
    isInit = false;
}

void KRMMoviePlayerViewController::viewWillDisappear(bool animated) {
    uikit::ViewController::viewWillDisappear(animated);
    isCurrentView = false;
    base::Analytics::shared().endLogPageView(className());
    setIdleTimerDisabled(false);
    if (mpController && !movieStopped_ && mpController->playbackState() != media::MoviePlaybackState::Paused)
        mpController->pause();
    cancelPendingHide();
    showThePlayView(false);
}

bool KRMMoviePlayerViewController::shouldAutorotateToInterfaceOrientation(uikit::InterfaceOrientation o) {
    return o == uikit::InterfaceOrientation::LandscapeRight;
}

// ---------------------------------------------------------------------------
// The overlay's showing and hiding

void KRMMoviePlayerViewController::hidThePlayView(bool animated) {
    if (!isCurrentView || !videoView) return;
    videoView->hidenView(animated);
    if (definitionView) definitionView->hideTheView();
    hideSharePanel();
    // The play-mode picker stays: a long press may still be choosing in it.
    if (playVideoListView) playVideoListView->flodListBtnAnimation();
}

void KRMMoviePlayerViewController::showThePlayView(bool animated) {
    if (videoView) videoView->showView(animated);
}

void KRMMoviePlayerViewController::hideOverlayAfter(double seconds) {
    // Owned by the member: the call dies with the player.
    scheduled_.cancel(kHideName);
    hideToken_ = scheduled_.after(seconds, [this] { hidThePlayView(true); }, kHideName);
}

void KRMMoviePlayerViewController::cancelPendingHide() { scheduled_.cancel(kHideName); }

bool KRMMoviePlayerViewController::isHidePending() const {
    return hideToken_ != 0 && base::RunLoop::main().isScheduled(hideToken_);
}

// ---------------------------------------------------------------------------
// The movie controller

void KRMMoviePlayerViewController::makeMovieController(const std::string& url) {
    mpController = std::make_shared<media::MoviePlayerController>(url);
    movieStopped_ = false;
    setMoviePlayerUserSettings();
    addMoviePlayNotification();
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
    removeMoviePlayNotification();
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
    auto mp = mpController;
    if (!mp) return;
    const unsigned state = mp->loadState();
    if (state != media::MovieLoadState::Unknown && mp->view()->superview() != view()) {
        // The first load: the picture, with the overlay on top of it (the
        // panel stays underneath).
        playLoadingView->activityView->stopAnimating();
        const auto app = uikit::Screen::mainScreen().applicationFrame();
        mp->view()->setFrame({0, -20, app.size.height + 20, app.size.width + 20});
        view()->addSubview(mp->view());
        if (playType_ == 1 && playVideoListView) {
            setpPlayVideoListView();
            view()->addSubview(playVideoListView);
            view()->bringSubviewToFront(definitionView);
            view()->bringSubviewToFront(modeView);
        } else if (playMvView) {
            setpPlayMvView();
            view()->addSubview(playMvView);
            view()->bringSubviewToFront(definitionView);
        }
        showThePlayView(true);
        hideOverlayAfter(2.0);
        setIdleTimerDisabled(true);
        videoView->hideLoadingView();
        isDefinitionSwitch = false;
        loadingActivity->stopAnimating();
        loadingActivity->setHidden(true);
        alertLabel->setHidden(true);
        palyMovie();
        return;
    }
    if (!videoView) return;
    if (state & media::MovieLoadState::Stalled) {
        isBufferState = true;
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
    if (state != media::MoviePlaybackState::Playing && state != media::MoviePlaybackState::Paused) return;
    const std::string image = state == media::MoviePlaybackState::Playing ? "PlayStop" : "PlayMovie";
    videoView->playBackBtn->setImage(uikit::Image::named(image + ".png"));
    videoView->playBackBtn->setImage(uikit::Image::named(image + "Hight.png"), uikit::ControlState::Highlighted);
}

void KRMMoviePlayerViewController::palyMovie() {
    mpController->setCurrentPlaybackTime(currentPalyBackTime);
    mpController->play();
    videoView->totalTimerLabel->setText(timeText(mpController->duration(), mpController->duration()));
    statisticsProgressAry.append(0);
    scheduleMonitor(0.1);
}

void KRMMoviePlayerViewController::scheduleMonitor(double seconds) {
    scheduled_.after(seconds, [this] { monitorPlaybackTime(); }, kMonitorName);
}

// Once a second while an item plays: the seek bar and the times, buffering,
// the statistics thresholds and the traffic.
void KRMMoviePlayerViewController::monitorPlaybackTime() {
    auto mp = mpController;
    if (!mp) return;
    if (mp->playbackState() == media::MoviePlaybackState::Playing) playedSeconds += 1;
    const double duration = mp->duration();
    if (!(duration > 0) || !std::isfinite(duration)) {
        // Nothing is known to measure against yet.
        videoView->currentTimerLabel->setText("00:00");
        scheduleMonitor(1.0);
        return;
    }
    const double current = mp->currentPlaybackTime();
    const double playable = mp->playableDuration();
    const double watched = std::min(playedSeconds / duration, 1.0);
    if (!statisticsProgressAry.empty() && statisticsProgressAry[0].doubleValue() < watched) {
        const auto& req = dataRequest->req();
        if (!req || req->isFinished()) refreshDataStatistcs();
    }
    videoView->timerProgress->setProgress(current / duration, playable / duration);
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
    scheduleMonitor(1.0);
}

// ---------------------------------------------------------------------------
// Play statistics

void KRMMoviePlayerViewController::refreshDataStatistcs() {
    if (!dataDict_.isDict() || statisticsProgressAry.empty()) return;
    base::Value params = base::Value::dict({{"id", dataDict_.longLongValue("id")}, {"progress", statisticsProgressAry[0]}});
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
    statisticsRetryCount = 0;
    if (reply.has("error")) {
        statisticsProgressAry.clear();
        return;
    }
    base::Value success = reply.dictValue("success");
    base::Value thresholds = success.arrayValue("doStatistics");
    if (!thresholds.isArray() || statisticsProgressAry.empty()) return;
    if (statisticsProgressAry[0].doubleValue() == 0) {
        for (const auto& t : thresholds.items())
            if (t.isNumber()) statisticsProgressAry.append(t.doubleValue());
    }
    statisticsProgressAry.removeAt(0);
    if (!refreshStr) {
        base::Value s = success["s"];
        refreshStr = ShareConfig::s2kString(s.isString() ? std::optional<std::string>(s.stringValue()) : std::nullopt);
    }
}

void KRMMoviePlayerViewController::requestErrorStatistcs(const Request&) {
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
    if (oldProgress == 1.0 || fileType == 0) return;
    const double delta = fraction - oldProgress;
    oldProgress = fraction;
    if (!(delta > 0)) return;
    const int definition = ShareConfig::getInstance().movieDefinition;
    if (definition != 0 && definition != 1) return;
    const long long size = currentDict.longLongValue(definition == 0 ? "videoSize" : "hdVideoSize");
    if (size <= 0) return;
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
    store->trimHistoryForNewEntry();
    std::shared_ptr<VideoInfo> record = found->empty() ? nullptr : std::dynamic_pointer_cast<VideoInfo>(found->back());
    if (!record) {
        record = store->context->insert<VideoInfo>(VideoInfo::kEntityName);
        if (!record) return;
        // Filled from a copy: the item belongs to its list or the reply cache.
        base::Value fields = item.deepCopy();
        if (url)
            fields.set("url", *url);
        else
            fields.remove("url");
        record->setDataForDict(fields);
    }
    record->setVideoRef(record->videoRef() + 1);
    auto entry = store->context->insert<RecentlyVideo>(RecentlyVideo::kEntityName);
    if (!entry) return;
    entry->setRecentlyVideo(record);
    entry->setRecentlyDate(now);
    record->setRecentlyVideo(entry);
    store->saveData();
}

// ---------------------------------------------------------------------------
// Definitions

void KRMMoviePlayerViewController::setDefinitionButtonImages(int definition) {
    const auto d = static_cast<size_t>(std::clamp(definition, 0, 2));
    videoView->definitionBtn->setImage(videoView->definitionTypeImageAry[d]);
    videoView->definitionBtn->setImage(videoView->definitionTypeImageHightAry[d], uikit::ControlState::Highlighted);
}

void KRMMoviePlayerViewController::clickDefinitionSwtichBtn(uikit::Control&) {
    if (!definitionView) return;
    if (definitionView->modeViewIsShow()) {
        definitionView->hideTheView();
        return;
    }
    hideOverlayAfter(5.0);
    definitionView->showViewSelectIndex(ShareConfig::getInstance().movieDefinition);
}

void KRMMoviePlayerViewController::switchDefinition(int definition) {
    auto& board = ShareConfig::getInstance();
    if (definition == board.movieDefinition || definition < 0 || definition > 1 || !mpController) return;
    setDefinitionButtonImages(definition);
    board.movieDefinition = definition;
    currentPalyBackTime = mpController->currentPlaybackTime();
    definitionView->hideTheView();
    quitPlayVideo();
    setpSwitchLoadView();
    mpController->view()->removeFromSuperview();
    isDefinitionSwitch = true;
    readyPalyMovie();
}

void KRMMoviePlayerViewController::setpSwitchLoadView() {
    playLoadingView->setHidden(true);
    const auto b = view()->bounds();
    loadingActivity->setCenter({b.size.width / 2, b.size.height / 2 - 20});
    loadingActivity->setHidden(false);
    loadingActivity->startAnimating();
    alertLabel->setText(kLoadingText);
    alertLabel->setCenter({b.size.width / 2, b.size.height / 2 + 20});
    alertLabel->setHidden(false);
    view()->bringSubviewToFront(loadingActivity);
    view()->bringSubviewToFront(alertLabel);
}

// ---------------------------------------------------------------------------
// The overlay's set-up at an item's first load

void KRMMoviePlayerViewController::setpPlayView(KRMPlayMvView& overlay) {
    using Self = KRMMoviePlayerViewController;
    auto self = selfAs<Self>();
    overlay.setCallbackOnViewSingleTap(self, &Self::clickSinglePlayView);
    overlay.setCallbackOnViewDoubleTap(self, &Self::clickDoublePlayView);
    overlay.timerProgress->setTrackDelegate(self);
    auto& board = ShareConfig::getInstance();
    setDefinitionButtonImages(board.movieDefinition);
    overlay.timerProgress->setProgress(0);
    overlay.currentTimerLabel->setText("");
    overlay.totalTimerLabel->setText("");
    mpController->setCurrentPlaybackTime(0);
    addAirPlayBtn();
    overlay.showView(true);

    if (!definitionView) {
        definitionView = ModeView::create<DefinitionModeView>();
        definitionView->setDelegate(selfAs<KRMMoviePlayerViewController>());
    }
    if (definitionView->superview() != view()) view()->addSubview(definitionView);
    definitionView->setImageViewImage();
    if (fileType == 1) {
        if (!hasPlayUrl(currentDict, "url")) definitionView->setInvalidImage(0);
        if (!hasPlayUrl(currentDict, "hdUrl")) definitionView->setInvalidImage(1);
    } else {
        // A downloaded file has the one definition it was fetched in.
        definitionView->setInvalidImage(board.movieDefinition == 1 ? 0 : 1);
    }
    const auto button = overlay.definitionBtn->superview()->convertPointTo(overlay.definitionBtn->center(), view().get());
    definitionView->setCenter({button.x - 20, 225});
    definitionView->setAlpha(0);
}

void KRMMoviePlayerViewController::setpPlayMvView() {
    setpPlayView(*playMvView);
    playMvView->repeatBtn->setImage(uikit::Image::named(playVideoState == 3 ? "repeatPlayHight.png" : "repeatPlay.png"));
}

void KRMMoviePlayerViewController::setpPlayVideoListView() {
    auto& overlay = *playVideoListView;
    setpPlayView(overlay);
    refreshPlayNextLastBtn();
    overlay.screenBtn->setImage(uikit::Image::named("FullScreen.png"));
    overlay.screenBtn->setImage(uikit::Image::named("FullScreenHight.png"), uikit::ControlState::Highlighted);
    if (!modeView) {
        modeView = ModeView::create<PlayModeView>();
        modeView->setDelegate(selfAs<KRMMoviePlayerViewController>());
    }
    if (modeView->superview() != view()) view()->addSubview(modeView);
    const auto button = overlay.repeatBtn->superview()->convertPointTo(overlay.repeatBtn->center(), view().get());
    modeView->setCenter({button.x - 48, 192});
    modeView->setAlpha(0);
    view()->bringSubviewToFront(modeView);
    auto& strip = *overlay.columTableView;
    strip.setDelegate(selfAs<KRMMoviePlayerViewController>());
    strip.reloadData();
    strip.setContentOffset({currentPlay_ * kStripCellWidth, 0});
    // A 澜单 starts with its strip folded under the lower bar.
    overlay.flodListBtn();
}

// The volume view's route button, in the player's images.
void KRMMoviePlayerViewController::addAirPlayBtn() {
    if (!videoView) return;
    auto& volume = *videoView->airplayView;
    volume.setShowsVolumeSlider(false);
    volume.setShowsRouteButton(true);
    for (const auto& sub : volume.subviews()) {
        auto button = std::dynamic_pointer_cast<uikit::Button>(sub);
        if (!button) continue;
        videoView->airPlayBtn = button;
        button->removeTarget(this, uikit::ControlEvent::TouchUpInside);
        button->addTarget(selfAs<KRMMoviePlayerViewController>(), &KRMMoviePlayerViewController::touchesAirPlayHandler,
                          uikit::ControlEvent::TouchUpInside);
        button->setImage(uikit::Image::named("AirPlay.png")->stretchableImage(0, 0));
        button->setImage(uikit::Image::named("AirPlayHight.png")->stretchableImage(0, 0), uikit::ControlState::Highlighted);
        button->setBounds({0, 0, 40, 40});
    }
    if (videoView->airPlayBtn && mpController && mpController->airPlayVideoActive())
        videoView->airPlayBtn->setImage(uikit::Image::named("AirPlayHight.png")->stretchableImage(0, 0));
}

// ---------------------------------------------------------------------------
// Controls of the lower bar

void KRMMoviePlayerViewController::clickPlayBackBtn(uikit::Control&) {
    event("Play_Button", playLabel());
    hideSharePanel();
    hideOverlayAfter(5.0);
    // An item the player stopped (a failure) does not start again unobserved.
    if (!mpController || movieStopped_) return;
    if (mpController->playbackState() == media::MoviePlaybackState::Paused)
        mpController->play();
    else
        mpController->pause();
}

void KRMMoviePlayerViewController::clickScreenBtn(uikit::Control&) {
    event("Show_Button", playLabel());
    hideSharePanel();
    hideOverlayAfter(5.0);
    screenScal();
}

void KRMMoviePlayerViewController::screenScal() {
    if (!mpController || !videoView) return;
    auto mp = mpController;
    auto button = videoView->screenBtn;
    uikit::View::animate(kScalingDuration, [mp, button] {
        const bool fill = mp->scalingMode == media::MovieScalingMode::AspectFill;
        mp->scalingMode = fill ? media::MovieScalingMode::AspectFit : media::MovieScalingMode::AspectFill;
        const std::string image = fill ? "FullScreen" : "Screen";
        button->setImage(uikit::Image::named(image + ".png"));
        button->setImage(uikit::Image::named(image + "Hight.png"), uikit::ControlState::Highlighted);
    });
}

// ---------------------------------------------------------------------------
// The loading panel

void KRMMoviePlayerViewController::setpLoadView() {
    loadingActivity->stopAnimating();
    loadingActivity->setHidden(true);
    alertLabel->setHidden(true);
    playLoadingView->setHidden(false);

    std::string heading = kMvHeading;
    base::Value dict = dataDict_;
    if (playType_ == 1) {
        if (!playListUrlAry.empty() && currentPlay_ != 0) {
            if (!inRange(currentPlay_, playListUrlAry)) return;
            dict = playListUrlAry[static_cast<size_t>(currentPlay_)];
        } else {
            heading = kPlaylistHeading;
        }
        if (playVideoState == 1) {
            if (!inRange(currentPlay_, randomPlayListAry)) return;
            dict = randomPlayListAry[static_cast<size_t>(currentPlay_)];
        }
    }
    if (!dict.isDict()) return;
    auto& panel = *playLoadingView;
    panel.playTypeLabel->setText(heading);
    panel.titleLabel->setText(dict.stringValue("title"));
    panel.nameLabel->setText(dict.stringValue("artistName"));
    panel.tipsLabel->setText(tips()[random32() % tips().size()]);
    const double middle = panel.bounds().size.width / 2;
    panel.alertLabel->setText(kLoadingText);
    panel.alertLabel->setCenter({middle, 272});
    panel.activityView->setCenter({middle - 8, 240});
    panel.activityView->startAnimating();
}

void KRMMoviePlayerViewController::clearLaodView() {
    playLoadingView->tipsLabel->setText("");
    playLoadingView->nameLabel->setText("");
}

// ---------------------------------------------------------------------------
// Taps on the picture

void KRMMoviePlayerViewController::clickSinglePlayView(KRMPlayMvView& overlay) {
    if (overlay.isShow()) {
        hideOverlayAfter(0);
        return;
    }
    showThePlayView(true);
    hideOverlayAfter(5.0);
}

void KRMMoviePlayerViewController::clickDoublePlayView(KRMPlayMvView&) {
    hideSharePanel();
    hideOverlayAfter(5.0);
    screenScal();
}

// ---------------------------------------------------------------------------
// Favourite, download and share

base::Value KRMMoviePlayerViewController::currentItem() const {
    return playType_ == 0 ? dataDict_ : itemAt(currentPlay_);
}

void KRMMoviePlayerViewController::clickFavMvButton(uikit::Control&) {
    // The new stream of a definition switch has not come yet.
    if (isDefinitionSwitch) return;
    const base::Value item = currentItem();
    if (!item.isDict()) return;
    event("Fav_Moive", playLabel());
    hideSharePanel();
    hideOverlayAfter(5.0);
    favMv->favVideo(item);
}

void KRMMoviePlayerViewController::clickDownMvButton(uikit::Control&) {
    const base::Value item = currentItem();
    if (!item.isDict()) return;
    event("Cache_Video", playLabel());
    hideSharePanel();
    hideOverlayAfter(5.0);
    downLoadMv->downVideo(item);
}

void KRMMoviePlayerViewController::clickShareMvButton(uikit::Control& sender) {
    if (isDefinitionSwitch) return;
    hideOverlayAfter(5.0);
    if (!sharePanel) {
        sharePanel = SharePanel::init();
        sharePanel->setVideoType(playType_ == 1 ? SharePanel::kListType : SharePanel::kVideoType);
        sharePanel->setDelegate(selfAs<KRMMoviePlayerViewController>());
        const auto centre = sender.superview() ? sender.superview()->convertPointTo(sender.center(), view().get())
                                                : sender.center();
        sharePanel->setCenter({centre.x + 3, centre.y + 14});
        view()->addSubview(sharePanel);
    }
    if (playType_ == 1 && !currentItem().isDict()) return;
    // A 澜单 shares the 澜单 itself, not the MV playing.
    sharePanel->setDictionary(dataDict_);
    if (sharePanel->visiable())
        sharePanel->hide();
    else
        sharePanel->show();
    view()->bringSubviewToFront(sharePanel);
}

void KRMMoviePlayerViewController::hideSharePanel() {
    if (sharePanel && sharePanel->visiable()) sharePanel->hide();
}

void KRMMoviePlayerViewController::touchesAirPlayHandler(uikit::Control&) { hideSharePanel(); }

// A share is being composed: the movie waits for it.
void KRMMoviePlayerViewController::shareBeginHandler() {
    if (mpController && !movieStopped_) mpController->pause();
}

void KRMMoviePlayerViewController::dismissWithClickedButtonIndex(int) {
    if (mpController && !movieStopped_ && mpController->playbackState() == media::MoviePlaybackState::Paused)
        mpController->play();
}

// ---------------------------------------------------------------------------
// The list button and the long press on the repeat button

void KRMMoviePlayerViewController::clickPlayListBtn(uikit::Control&) {
    event("PlayListButton_Click");
    hideSharePanel();
    cancelPendingHide();
    if (playVideoListView) playVideoListView->rotateListBtn();
    hideOverlayAfter(5.0);
}

void KRMMoviePlayerViewController::longClickRepeateBtn(uikit::GestureRecognizer& press) {
    if (!playVideoListView) return;
    const auto state = press.state();
    // One press is one event, however long the finger slides.
    if (state == uikit::GestureState::Began) event("PlayStatusButton_Click");
    hideSharePanel();
    auto button = playVideoListView->repeatBtn;
    const uikit::Point inPicker = modeView ? press.locationInView(modeView.get()) : uikit::Point{};
    const uikit::Point inButton = press.locationInView(button.get());
    switch (state) {
    case uikit::GestureState::Began:
        if (!modeView) return;
        cancelPendingHide();
        modeView->showViewSelectIndex(playVideoState);
        modeView->toucheBeganPoint(inPicker);
        break;
    case uikit::GestureState::Changed:
        if (modeView && modeView->modeViewIsShow()) modeView->toucheMovePoint(inPicker);
        break;
    case uikit::GestureState::Ended:
        hideOverlayAfter(5.0);
        if (button->bounds().contains(inButton)) {
            // Lifted where it began: the picker stays a moment for a tap on a row.
            scheduled_.after(kPickerHideDelay, [this] {
                if (modeView) modeView->hideTheView();
            }, kPickerHideName);
        } else if (modeView && modeView->modeViewIsShow()) {
            modeView->toucheEndedPoint(inPicker);
        }
        break;
    case uikit::GestureState::Cancelled:
        if (modeView) modeView->hideTheView();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The seek bar

void KRMMoviePlayerViewController::beginTrackingWithTouch(const uikit::Touch&) {
    cancelPendingHide();
    scheduled_.cancel(kMonitorName);
}

void KRMMoviePlayerViewController::continueTrackingWithTouch(const uikit::Touch&) {
    if (!mpController || !videoView) return;
    const double duration = mpController->duration();
    if (!(duration > 0)) return;
    videoView->currentTimerLabel->setText(timeText(videoView->timerProgress->progress() * duration, duration));
}

void KRMMoviePlayerViewController::sliderValueChange(uikit::Control&) {
    auto mp = mpController;
    if (!mp || !videoView || movieStopped_) return;
    const double duration = mp->duration();
    if (duration > 0 && std::isfinite(duration)) {
        const double position = videoView->timerProgress->progress() * duration;
        // What was playable before the seek: a seek beyond it starts a new
        // range there, so afterwards the playable part ends at the position.
        const double playable = mp->playableDuration();
        mp->setCurrentPlaybackTime(position);
        videoView->currentTimerLabel->setText(timeText(position, duration));
        cancelPendingHide();
        if (playable < position) {
            // Beyond the bytes there are: the picture waits, the overlay stays.
            isBufferState = true;
            showThePlayView(true);
            videoView->showLoadingView();
            isSeeked = true;
            oldProgress = 0;
        } else {
            if (isBufferState) {
                isBufferState = false;
                videoView->hideLoadingView();
            }
            hideOverlayAfter(5.0);
        }
    }
    monitorPlaybackTime();
}

// ---------------------------------------------------------------------------
// The strip of a 澜单's items

std::optional<int> KRMMoviePlayerViewController::numberOfCellsForSwivelTableView(SwivelTableView&, int) {
    return static_cast<int>(playListUrlAry.size());
}

uikit::ViewPtr KRMMoviePlayerViewController::swivelTableViewViewForRect(SwivelTableView&, const uikit::Rect& rect) {
    return PlayMvListCell::initWithFrame(rect);
}

void KRMMoviePlayerViewController::swivelTableViewSetDataForView(SwivelTableView&, const uikit::ViewPtr& view,
                                                                 const uikit::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<PlayMvListCell>(view);
    if (!cell) return;
    cell->videoImage->clear();
    cell->currentPlayImageView->setHidden(true);
    const base::Value item = itemAt(indexPath.row);
    if (!item.isDict()) {
        cell->nameLabel->setText("");
        return;
    }
    cell->videoImage->setUrl(item.stringValue("thumbnailPic"));
    cell->videoImage->showLoadingWheel();
    if (mvObjManager) mvObjManager->manage(cell->videoImage);
    cell->currentPlayImageView->setHidden(indexPath.row != currentPlay_);
    cell->nameLabel->setText(item.stringValue("title"));
}

void KRMMoviePlayerViewController::swivelTableViewSelectedView(SwivelTableView&, const uikit::ViewPtr&,
                                                               const uikit::IndexPath& indexPath,
                                                               const uikit::ViewPtr&) {
    playStripItem(indexPath.row);
}

// The strip shows the shuffled order in shuffle mode, so the row indexes the
// list the index runs through.
void KRMMoviePlayerViewController::playStripItem(int row) {
    if (!itemAt(row).isDict()) return;
    hideSharePanel();
    quitCurrentPlayVideo();
    currentPlay_ = row;
    if (playVideoState == 1) createRandomListAry();
    currentPalyBackTime = 0.1;
    clearLaodView();
    readyPalyer();
}

void KRMMoviePlayerViewController::swivelTableViewBeginScrolledToOffset(SwivelTableView&, uikit::Point) {
    hideOverlayAfter(5.0);
}

void KRMMoviePlayerViewController::swivelTableViewEndScrolledToOffset(SwivelTableView&, uikit::Point) {
    hideOverlayAfter(5.0);
}
