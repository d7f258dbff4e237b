// The player's entry, loading and preparation of items, the play list with
// its play modes, moving between items, closing and the life cycle. The
// engine (the movie controller, monitoring, statistics, traffic, history and
// the definition switch) is KRMMoviePlayerViewControllerEngine.cpp; the
// overlay's controls, the loading panel and the strip are
// KRMMoviePlayerViewControllerOverlay.cpp.

#include "playback/KRMMoviePlayerViewController.h"

#include <algorithm>
#include <cctype>

#include "core/DataRequest.h"
#include "core/ImageManager.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "media/MoviePlayerController.h"
#include "net/FormEncoding.h"
#include "playback/DefinitionModeView.h"
#include "playback/DownLoadMvObj.h"
#include "playback/FavObj.h"
#include "playback/KRMMoviePlayerViewControllerInternal.h"
#include "playback/KRMPlayMvView.h"
#include "playback/KRMPlayVideoListView.h"
#include "playback/NSMutabledict_PlayUrl.h"
#include "playback/PlayLoadingView.h"
#include "playback/PlayModeView.h"
#include "playback/ShareDownFileObj.h"
#include "sdk/WeChatClient.h"
#include "ui/AlertInputRules.h"
#include "ui/PublicTool.h"
#include "uikit/Screen.h"

using namespace movie_player;

namespace {

// Name of the notification observed in viewDidLoad; posting it closes the player as if its return
// button were tapped.
constexpr const char* kCloseThisView = "closeThisView";

// Shown when the device is unreachable and there is no cached detail for the item or 澜单; a network
// failure reported during playback uses kPlaybackNoNetworkText instead.
constexpr const char* kNoNetworkText = "网络无连接,请稍后重试!";
// Shown by requestError, when the detail fetch itself fails rather than returning an error reply.
constexpr const char* kRequestFailedText = "请求数据失败,请返回后重试";
// Shown when a reply's "success" is not a dictionary, or when the chosen definition gives no URL
// or one that is not http or https.
constexpr const char* kInvalidAddressText = "你所播放的视频地址无效!";
// Shown for an item whose "status" is 404; the next text is for 403.
constexpr const char* kGoneText = "对不起，您所访问的视频已不存在!";
constexpr const char* kBlockedText = "对不起，您所在的区域因版权问题无法播放该视频!";
constexpr const char* kPlaybackNoNetworkText = "网络无连接,请返回重试!";

// Only a screen mode of exactly 640 by 1136 counts as tall; any other size picks the regular
// layouts of the loading panel and the overlays.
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
        // For the last part slash is npos, so the length asked for runs past the end;
        // string_view::substr clamps it, and the rest of the path is taken whole.
        url += net::percentEncode(std::string_view(path).substr(start, slash - start));
        if (slash == std::string::npos) return url;
        url += '/';
        start = slash + 1;
    }
}

}  // namespace

// Class-wide, so every player instance shares them; quitPlayVideo sets playedSeconds back to 0 for
// each item.
double KRMMoviePlayerViewController::playedSeconds = 0;
int KRMMoviePlayerViewController::statisticsRetryCount = 0;

// Puts both class-wide counters back to 0 so one test does not see another's counts.
void KRMMoviePlayerViewController::resetForTests() {
    playedSeconds = 0;
    statisticsRetryCount = 0;
}

// The function-local static is built once, on the first call, and the returned reference stays
// valid for the rest of the process.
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

// Made as a shared object because viewDidLoad and the request callbacks take weak pointers to it.
std::shared_ptr<KRMMoviePlayerViewController> KRMMoviePlayerViewController::initWithDataDict(
    const base::Value& dataDict, int playType) {
    return std::make_shared<KRMMoviePlayerViewController>(dataDict, playType);
}

// The dictionary is the opener's (a list row, a cached reply): the player
// works on its own copy, so that nothing it adds reaches the opener.
KRMMoviePlayerViewController::KRMMoviePlayerViewController(const base::Value& dataDict, int playType)
    : dataDict_(dataDict.isDict() ? dataDict.deepCopy() : base::Value::dict()), playType_(playType) {}

// A weak reference to this player has already expired while it is being destroyed, so the shared
// slot is cleared; one that refers to another live player stays.
KRMMoviePlayerViewController::~KRMMoviePlayerViewController() {
    auto& board = ShareConfig::getInstance();
    if (board.shareMovieController.expired()) board.shareMovieController.reset();
}

// Type 0 gives the first label and any other type the second; it is passed to the analytics event
// of the repeat button.
std::string KRMMoviePlayerViewController::playLabel() const { return playType_ == 0 ? "MV播放" : "澜单播放"; }

// ---------------------------------------------------------------------------
// Loading

void KRMMoviePlayerViewController::loadView() {
    // The screen in landscape.
    auto frame = uikit::Screen::mainScreen().applicationFrame();
    // Width and height are swapped so the root view is landscape: an application frame of 320 by
    // 460 gives a root of 460 by 320.
    auto root = std::make_shared<uikit::View>(uikit::Rect{0, 0, frame.size.height, frame.size.width});
    root->setBackgroundColor(uikit::Color::blackColor());
    // The tag lets other code find the player's root view by viewWithTag-style lookups.
    root->setTag(kViewTag);
    setView(root);
}

void KRMMoviePlayerViewController::viewDidLoad() {
    uikit::ViewController::viewDidLoad();
    auto self = selfAs<KRMMoviePlayerViewController>();
    ShareConfig::getInstance().setShareMovieController(self);
    // isInit stops the first viewWillAppear, which follows this, from scheduling the overlay to
    // hide.
    isInit = true;

    const auto bounds = view()->bounds();
    loadingActivity = std::make_shared<uikit::ActivityIndicatorView>(uikit::ActivityIndicatorViewStyle::WhiteLarge);
    // The tint is set only when systemBelow5 reports false; otherwise the indicator keeps its
    // style's colour.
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

    // Set to 0.1 again each time the player moves to another item or replays one.
    currentPalyBackTime = 0.1;
    isBufferState = false;
    isCurrentView = true;
    // 1 marks a streamed item; readyPalyMovie sets 0 when a downloaded file plays instead, and
    // closing reads it.
    fileType = 1;
    dataRequest = std::make_shared<DataRequest>();
    mvObjManager = ImageManager::getInstance().managerObj();

    // The nibs are registered before cellForNibName loads the panel from them.
    PlayLoadingView::registerNibs();
    playLoadingView = PublicTool::cellForNibName<PlayLoadingView>(tallScreen() ? PlayLoadingView::kTallNibName
                                                                               : PlayLoadingView::kNibName);
    playLoadingView->setFrame(bounds);
    // The loading panel's own back button closes the player the same way as the overlay's return
    // button.
    playLoadingView->backBtn->addTarget(self, &KRMMoviePlayerViewController::clickBackButton,
                                        uikit::ControlEvent::TouchUpInside);
    view()->addSubview(playLoadingView);

    // Both helpers are cancelled in quitPlayVideo, so a favourite or download under way ends with
    // the item.
    favMv = FavObj::initWithTheViewController(self, 0);
    downLoadMv = DownLoadMvObj::initWithTheViewController(self);

    // The overlay is built before any item loads, so videoView and its return button exist for
    // readyPalyer and for the close notification.
    loadOverlay();
    auto& cache = ShareMemCache::getInstance();
    const long long id = dataDict_.longLongValue("id");
    // A 澜单 plays at once from a cached detail reply; without one it is fetched, but only while the
    // network is reachable.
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

    // Cleared here so the first item starts as a plain load, not as a definition switch.
    isDefinitionSwitch = false;
    std::weak_ptr<KRMMoviePlayerViewController> weak = self;
    // The token is reset on closing, so the notification cannot close the player a second time.
    closeObserver_ = base::NotificationCenter::defaultCenter().addObserver(kCloseThisView, [weak](const base::Notification&) {
        // clickBackButton takes a control, so the overlay's return button is passed for it.
        if (auto s = weak.lock()) s->clickBackButton(*s->videoView->returnBtn);
    });
}

void KRMMoviePlayerViewController::loadOverlay() {
    const bool tall = tallScreen();
    if (playType_ == 1) {
        KRMPlayVideoListView::registerNibs();
        playVideoListView = PublicTool::cellForNibName<KRMPlayVideoListView>(
            tall ? KRMPlayVideoListView::kTallNibName : KRMPlayVideoListView::kNibName);
        // videoView is the common handle; playMvView or playVideoListView keeps the typed one, and
        // only one of them is set.
        videoView = playVideoListView;
    } else {
        KRMPlayMvView::registerNibs();
        playMvView = PublicTool::cellForNibName<KRMPlayMvView>(tall ? KRMPlayMvView::kTallNibName : KRMPlayMvView::kNibName);
        videoView = playMvView;
    }
    // The layout is made for the whole landscape screen; the overlay lies
    // over the player's own view, whose bounds leave out the status bar.
    videoView->setFrame(view()->bounds());
    // Devices that ShareConfig does not count as advanced get no definition switch.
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
    // The previous, next and list buttons and the long press exist only on the 澜单 overlay; the MV
    // overlay skips this block.
    if (auto list = dynamic_cast<KRMPlayVideoListView*>(&overlay)) {
        list->playLastBtn->addTarget(self, &Self::clickPlayLastBtn, up);
        list->playNextBtn->addTarget(self, &Self::clickPlayNextBtn, up);
        list->videoListBtn->addTarget(self, &Self::clickPlayListBtn, up);
        auto press = std::make_shared<uikit::LongPressGestureRecognizer>();
        std::weak_ptr<Self> weak = self;
        // The recognizer holds only a weak pointer, so it does not keep the player alive.
        press->addTarget(weak, [weak](uikit::GestureRecognizer& g) {
            if (auto s = weak.lock()) s->longClickRepeateBtn(g);
        });
        list->repeatBtn->addGestureRecognizer(press);
    }
}

// ---------------------------------------------------------------------------
// The two fetches

void KRMMoviePlayerViewController::requestData(const char* path) {
    // Which handler runs is fixed when the request is sent, from playType_.
    const bool playlist = playType_ == 1;
    std::weak_ptr<KRMMoviePlayerViewController> weak = selfAs<KRMMoviePlayerViewController>();
    dataRequest->sendWithError(
        selfAs<KRMMoviePlayerViewController>(), ShareConfig::contentBase() + path + "#GET#",
        base::Value::dict({{"id", dataDict_.longLongValue("id")}}),
        [weak, playlist](base::Value reply) {
            // A reply that arrives after the player has gone is dropped.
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
    // A server error shows the server's own message and nothing is played or cached.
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
    // Only a positive id is cached; viewDidLoad then finds the detail next time without a fetch.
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
    // Only these three keys are copied; a key missing from the reply leaves the opener's value in
    // place.
    for (const char* key : {"title", "thumbnailPic", "videoCount"})
        if (success.has(key)) dataDict_.set(key, success[key]);
}

void KRMMoviePlayerViewController::dealWithPlayListSuccessData(const base::Value& success) {
    if (!success.isDict()) return;
    // Items that are not dictionaries are skipped, so totalVideoCount counts only playable
    // entries.
    for (const auto& item : success.arrayValue("videos").items())
        if (item.isDict()) playListUrlAry.append(item);
    totalVideoCount = static_cast<unsigned>(playListUrlAry.size());
    // An opener's index outside the list starts at the first item.
    if (!inRange(currentPlay_, playListUrlAry)) currentPlay_ = 0;
    readyPalyer();
}

void KRMMoviePlayerViewController::dealWithVideoSuccessData(const base::Value& success) {
    if (!success.isDict()) return;
    // A deep copy, so later changes to dataDict_ do not reach the cached reply.
    dataDict_ = success.deepCopy();
    readyPalyer();
}

// A failure or a state, on whichever line is on screen: the panel's, or the
// player's own over the picture.
void KRMMoviePlayerViewController::showAlertText(const std::string& text) {
    // Both labels get the text and both indicators stop, whichever is visible.
    alertLabel->setText(text);
    playLoadingView->alertLabel->setText(text);
    playLoadingView->activityView->stopAnimating();
    loadingActivity->stopAnimating();
    loadingActivity->setHidden(true);
    // The centred label is only shown when the movie view is a direct child of the root view, that
    // is while a picture is on screen.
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
    // In shuffle (mode 1) indices run through the shuffled list; an index outside the list gives a
    // null value.
    const base::Value& list = playVideoState == 1 ? randomPlayListAry : playListUrlAry;
    return inRange(index, list) ? list[static_cast<size_t>(index)] : base::Value();
}

void KRMMoviePlayerViewController::readyPalyer() {
    setpLoadView();
    readyPalyMovie();
}

void KRMMoviePlayerViewController::readyPalyMovie() {
    // A single MV (type 0) always plays dataDict_; a 澜单 plays the item at currentPlay_.
    const base::Value item = playType_ == 0 ? dataDict_ : itemAt(currentPlay_);
    currentDict = item;
    auto& board = ShareConfig::getInstance();
    // Read before anything changes, since it decides below whether the played fraction is carried
    // over.
    const bool switching = isDefinitionSwitch;
    const long long id = item.longLongValue("id");
    // A downloaded copy wins over the stream.
    if (item.isDict() && ShareDownFileObj::isExistDownFile(id)) {
        fileType = 0;
        oldProgress = 0;
        isSeeked = false;
        addPlayHistoryList(item, std::nullopt);
        // The file plays in the definition it was fetched in, where its download records it.
        const int fetched = ShareDownFileObj::downFileDefinition(id);
        // A recorded definition of -1 falls back to 1 on advanced devices and 0 on others.
        board.movieDefinition = fetched >= 0 ? fetched : ShareConfig::isAdvancedDevice() ? 1 : 0;
        makeMovieController(fileURL(ShareDownFileObj::downFilePath(id)));
        return;
    }
    fileType = 1;
    // getUrlForDefinition takes the definition by reference and may change it; the value it
    // settles on is written back to the shared board.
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
    // A switch at 30 s into a 120 s item gives 0.25; the clamp keeps the fraction within 0 to 1
    // should the time exceed the duration.
    oldProgress = switching && duration > 0 ? std::clamp(mpController->currentPlaybackTime() / duration, 0.0, 1.0) : 0;
    isSeeked = false;
    makeMovieController(*url);
}

// Shuffles the play list with the current item first; false (nothing
// changed) when there is no item at the current index.
void KRMMoviePlayerViewController::createRandomListAry() {
    // Reshuffles the current shuffled list when already in shuffle and it has items; otherwise
    // shuffles the play list.
    const base::Value& from = playVideoState == 1 && !randomPlayListAry.empty() ? randomPlayListAry : playListUrlAry;
    if (!inRange(currentPlay_, from)) return;
    base::Value rest = base::Value::array();
    for (const auto& item : from.items()) rest.append(item);
    base::Value current = rest[static_cast<size_t>(currentPlay_)];
    rest.removeAt(static_cast<size_t>(currentPlay_));
    // With [A, B, C, D] and currentPlay_ 2, C goes first and A, B, D follow in random order;
    // currentPlay_ then points at C as index 0.
    base::Value shuffled = base::Value::array({current});
    while (!rest.empty()) {
        // Each pick removes its item, so the loop runs exactly once per remaining item.
        const size_t i = random32() % rest.size();
        shuffled.append(rest[i]);
        rest.removeAt(i);
    }
    randomPlayListAry = shuffled;
    currentPlay_ = 0;
}

// Maps the shuffled position back to the play list by value: the first equal item wins, and no
// match or no valid index gives 0.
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
    // Only modes 0 to 3 are taken, and choosing the mode already set changes nothing.
    if (mode == playVideoState || mode < 0 || mode > 3) return;
    const int index = playVideoState == 1 ? newCurrentPlay() : currentPlay_;
    if (mode == 1 && !inRange(index, playListUrlAry)) return;
    currentPlay_ = index;
    // Setting mode 0 before createRandomListAry makes it shuffle the full play list rather than
    // the old shuffled list.
    playVideoState = mode == 1 ? 0 : mode;
    if (mode == 1) {
        createRandomListAry();  // from the play list, in mode 0
        playVideoState = 1;
    }
    refreshPlayNextLastBtn();
    // The strip shows the list the index now runs through, its mark included.
    reloadStrip();
    if (playVideoListView) {
        // The image arrays are indexed by mode, 0 to 3.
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
    // Mode 2 wraps at both ends, so both buttons stay enabled; otherwise the first item disables
    // previous, and with 5 items index 4 disables next.
    if (playVideoState != 2) {
        if (currentPlay_ < 1)
            previous = false;
        else if (currentPlay_ >= last)
            next = false;
    }
    playVideoListView->playLastBtn->setEnabled(previous);
    playVideoListView->playNextBtn->setEnabled(next);
    // The strip's selected row follows the index just set.
    playVideoListView->columTableView->setSelectedIndexPath(uikit::IndexPath::make(currentPlay_, 0));
}

void KRMMoviePlayerViewController::clickPlayLastBtn(uikit::Control&) {
    event("PlayLastButton_CLick");
    // Only mode 2 wraps from the first item to the last; otherwise the index may drop to -1.
    if (playVideoState == 2 && currentPlay_ == 0)
        currentPlay_ = static_cast<int>(playListUrlAry.size()) - 1;
    else
        --currentPlay_;
    playLastVideo();
}

void KRMMoviePlayerViewController::playLastVideo() {
    quitCurrentPlayVideo();
    // An index of -1 stops the current item and loads nothing more.
    if (currentPlay_ < 0) return;
    clearLaodView();
    currentPalyBackTime = 0.1;
    readyPalyer();
}

void KRMMoviePlayerViewController::clickPlayNextBtn(uikit::Control&) {
    event("PlayNextButton_CLick");
    // Only mode 2 wraps from the last item back to 0.
    if (playVideoState == 2 && currentPlay_ == static_cast<int>(playListUrlAry.size()) - 1)
        currentPlay_ = 0;
    else
        ++currentPlay_;
    playNextVideo();
}

void KRMMoviePlayerViewController::playNextVideo() {
    quitPlayVideo();
    // An index past the list ends the player instead of loading an item.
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
    // closed_ is shared with clickBackButton, so whichever closing comes first is the only one
    // that runs.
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
    // The user leaving the controller's own interface closes the player like the return button.
    if (reason == media::MovieFinishReason::UserExited) {
        clickBackButton(*videoView->returnBtn);
        return;
    }
    if (reason == media::MovieFinishReason::PlaybackError) {
        quitPlayVideo();
        // A definition switch that failed is over: the item stays the item,
        // its buttons work again, and the saved position waits for the next
        // pick.
        const bool switching = isDefinitionSwitch;
        isDefinitionSwitch = false;
        base::Value error = n.userInfo.dictValue(media::kMoviePlayerErrorKey);
        if (!error.isDict()) return;
        // A failure of a plain load resets the index to the first item; a failed switch keeps it.
        if (!switching) currentPlay_ = 0;
        // A network failure gets the fixed text; any other error shows the controller's
        // description.
        showAlertText(error.intValue(media::kMoviePlayerErrorCodeKey) == media::MovieError::NetworkFailure
                          ? std::string(kPlaybackNoNetworkText)
                          : error.stringValue(media::kMoviePlayerErrorDescriptionKey));
        return;
    }
    if (playType_ == 0) {
        // A single MV replays only when it ended normally in repeat-one (mode 3); any other finish
        // closes.
        if (reason == media::MovieFinishReason::PlaybackEnded && playVideoState == 3)
            replayCurrentItem();
        else
            clickBackButton(*videoView->returnBtn);
        return;
    }
    // In mode 2 the last item wraps to 0; in mode 3 the index stays and the same item plays again;
    // other modes advance and may run past the end, which closes the player.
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
        // A single MV toggles by the current image's name: the repeat-one image sets mode 3, any
        // other sets mode 0.
        const bool repeatOne = normal && normal->name() == "repeatPlay";
        button.setImage(uikit::Image::named(repeatOne ? "repeatPlayHight.png" : "repeatPlay.png"));
        playVideoState = repeatOne ? 3 : 0;
        return;
    }
    if (modeView) modeView->hideTheView();
    // 澜单 modes cycle 0, 1, 2, 3, then back to 0.
    changePlayMode((playVideoState + 1) % 4);
}

void KRMMoviePlayerViewController::touchView(ModeView& view, int index) {
    // The two pickers share this callback, so the sender is told apart by identity.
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
    // A downloaded file set the definition from its record; closing puts it back to 0 for the next
    // stream.
    if (fileType == 0) board.movieDefinition = 0;
    quitPlayVideo();
    closeObserver_.reset();
    setStatusBarHidden(false);
    setIdleTimerDisabled(false);
    dismissViewController(true);
    // The response is sent only when the player was opened with backType_ 4 and the app was
    // launched for WeChat.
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
    // Statistics start again for each item because these are reset on every stop.
    playedSeconds = 0;
    statisticsProgressAry.clear();
    // The detail fetch, favourite and download under way are cancelled with the item.
    dataRequest->cacelRequest();
    favMv->cancelFav();
    downLoadMv->cancelDown();
    removeMoviePlayNotification();
    if (mpController) {
        mpController->stop();
        // movieStopped_ keeps viewWillAppear from resuming a stopped controller.
        movieStopped_ = true;
    }
}

void KRMMoviePlayerViewController::quitCurrentPlayVideo() {
    quitPlayVideo();
    clearPlayView();
}

// Only removes the views; the controller stays until the next item replaces it.
void KRMMoviePlayerViewController::clearPlayView() {
    if (videoView) videoView->removeFromSuperview();
    if (mpController) mpController->view()->removeFromSuperview();
}

// ---------------------------------------------------------------------------
// Life cycle

void KRMMoviePlayerViewController::viewWillAppear(bool animated) {
    uikit::ViewController::viewWillAppear(animated);
    isCurrentView = true;
    // Only a paused, not stopped, movie resumes, as viewWillDisappear leaves it.
    if (mpController && !movieStopped_ && mpController->playbackState() == media::MoviePlaybackState::Paused)
        mpController->play();
    base::Analytics::shared().beginLogPageView(className());
    // Every appearance but the first after loading schedules the overlay to hide after 5 s.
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
    // The player turns only to landscape right.
    return o == uikit::InterfaceOrientation::LandscapeRight;
}
