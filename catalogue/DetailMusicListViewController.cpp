/*
 * Shows one playlist's detail page: a header with its title, the count of its MVs and a play-all
 * button, a table of its MV rows, and a bar of actions. viewWillAppear calls clearData before
 * refreshData. clearData bumps generation_ and cancels what is pending. refreshData shows the
 * cached record after a delay or asks "playlist/show.json", and every reply or scheduled display
 * carries the generation it was started under, so it is dropped if the page has been cleared
 * since. A shown record fills the rows and completes the opener's dictionary, which the player,
 * the MV pages and sharing then read.
 */
#include "catalogue/DetailMusicListViewController.h"

#include <cstdio>
#include <vector>

#include "base/Analytics.h"
#include "catalogue/DetailMVViewController.h"
#include "core/ImageManager.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "net/Request.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "sdk/WeChatClient.h"
#include "ui/AlertErrorObj.h"
#include "ui/CustomNavigation.h"
#include "ui/ExpandVideoTableViewCell.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Image.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"
#include "uikit/TabBar.h"
#include "uikit/TabBarController.h"

using namespace uikit;

namespace {
// The share text; its one %s takes the playlist title (filled in clickedButtonAtIndex).
constexpr const char* kShareTextFormat = "我正在使用#汐·澜声坊 免流量客户端# 观看澜单《%s》,好音乐好应用，推荐给大家！";
constexpr const char* kWeakNetworkText = "你的网络好像不给力";
// Height of the table header; the 54-point play button at y 18 ends at 72, inside it.
constexpr double kHeaderHeight = 90;
// The keys a record completes in the opener's dictionary, in order.
const char* const kCompletedKeys[] = {"title", "thumbnailPic", "videoSize", "hdVideoSize", "uhdVideoSize"};

std::string textOf(const base::Value& dict, const char* key) { return dict[key].stringRef(); }

// Takes any RGB in 0–255, not only greys: the count label uses it for (112, 144, 31).
Color grey(int r, int g, int b) { return Color::rgb255(r, g, b); }
}  // namespace

DetailMusicListViewController::DetailMusicListViewController(std::string nibName)
    : DetailBaseViewController(std::move(nibName)) {}

DetailMusicListViewController::~DetailMusicListViewController() {
    // Cleared so the share object, if it is held elsewhere, no longer calls back into this page.
    if (shareUtil) shareUtil->setDelegate(nullptr);
}

// ---- View ----

void DetailMusicListViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    auto self = selfAs<DetailMusicListViewController>();
    // The button and the scheduled or request callbacks capture this weak pointer so they never
    // keep the page alive.
    std::weak_ptr<DetailMusicListViewController> weak = self;
    const Rect app = Screen::mainScreen().applicationFrame();
    const double width = app.size.width, height = app.size.height;
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named("Title_MVListDetail.png")));

    // 44 points shorter than the application frame.
    theTableView = std::make_shared<TableView>(Rect{0, 0, width, height - 44});
    theTableView->setBackgroundColor(grey(25, 25, 25));
    theTableView->setOpaque(true);
    theTableView->setBackgroundView(std::make_shared<ImageView>(Image::named("backgroundView.png")));
    theTableView->setSeparatorColor(Color::clearColor());
    view()->addSubview(theTableView);

    // The header: title, the count of MVs with its caption, the play button.
    auto header = std::make_shared<View>(Rect{0, 0, width, kHeaderHeight});
    titleLabel = std::make_shared<Label>(Rect{12, 10, width - 24, 22});
    titleLabel->setTextColor(Color::whiteColor());
    titleLabel->setBackgroundColor(Color::clearColor());
    header->addSubview(titleLabel);
    auto countCaption = std::make_shared<Label>(Rect{12, 40, 60, 16});
    countCaption->setText("收录MV:");
    countCaption->setTextColor(grey(117, 117, 117));
    countCaption->setBackgroundColor(Color::clearColor());
    header->addSubview(countCaption);
    videoCountLabel = std::make_shared<Label>(Rect{72, 40, 60, 16});
    videoCountLabel->setTextColor(grey(112, 144, 31));
    videoCountLabel->setBackgroundColor(Color::clearColor());
    header->addSubview(videoCountLabel);
    playListButton = std::make_shared<Button>(ButtonType::Custom);
    playListButton->setFrame(Rect{width - 66, 18, 54, 54});
    playListButton->setImage(Image::named("PlayButton.png"), ControlState::Normal);
    playListButton->setImage(Image::named("PlayButtonLight.png"), ControlState::Highlighted);
    playListButton->addTarget(weak, [weak](Control&) {
        if (auto s = weak.lock()) s->clickPlayListButton();
    }, ControlEvent::TouchUpInside);
    // Stays hidden until dealWithSuccessData shows a record with rows, and it never shows in
    // WeChat mode.
    playListButton->setHidden(true);
    header->addSubview(playListButton);
    theTableView->setTableHeaderView(header);

    detailVideoListObjManager = ImageManager::getInstance().managerObj();
    tableViewControl = TableViewControl::initWithTableView(theTableView, 0);
    tableViewControl->type = 1;
    tableViewControl->cellHeight = 82;
    // The page is the table control's row delegate and its refresh delegate, which is how
    // reloadHeadRefresh and refreshFail are reached.
    tableViewControl->setTableviewControlDelegate(self);
    tableViewControl->setRefreshDelegate(self);

    dataRequest = std::make_unique<DataRequest>();
    favObj = FavObj::initWithTheViewController(self, 1);

    ViewPtr showIn = view();
    // Cell actions show in the tab bar when there is one and the page is not in WeChat mode;
    // otherwise they show in this view.
    if (!isFromWeixin)
        if (auto nav = navigationController())
            if (auto tabs = nav->tabBarController()) showIn = tabs->tabBar();
    cellControl = VideoCellControl::initWithTableView(theTableView, showIn, self);
    cellControl->isFromWeixin = isFromWeixin;
    cellControl->setPlayVideoDelegate(self);

    // Set so the first appearance loads the list.
    isClear = true;
    bottomBar = DetailBottomBar::initWithFrame(DetailBottomBar::frameAtBottom(app),
                                               isFromWeixin ? DetailBottomBar::kWeixinMode : DetailBottomBar::kPlaylistPage);
    bottomBar->setIsWeixinOpen(isWeixinOpen);
    bottomBar->setDelegate(self);
    // Invisible until a record with rows arrives.
    bottomBar->setAlpha(0);
    view()->addSubview(bottomBar);
}

void DetailMusicListViewController::viewWillAppear(bool animated) {
    DetailBaseViewController::viewWillAppear(animated);
    // isClear is false only when didSelectRowAtIndexPath has pushed an MV page from here.
    if (isClear) {
        clearData();
        refreshData();
    } else {
        isClear = true;  // back from an MV page opened here: the list is as it was
    }
    // Re-enables the navigation buttons that clickPlayListButton disables.
    setSearchButtonEnable(true);
}

void DetailMusicListViewController::refreshViewData() {
    clearData();
    refreshData();
}

// ---- Loading ----

void DetailMusicListViewController::clearData() {
    // Nothing asked or scheduled for the playlist shown so far may land now.
    ++generation_;
    // Drops a pending delayed display of a cached record, the request in flight and any WeChat
    // thumbnail load.
    scheduled_.cancelAll();
    if (dataRequest) dataRequest->cacelRequest();
    thumbnailLoad_.reset();
    // Before the view loads, the labels and table control don't exist yet, so only the pending
    // work is reset.
    if (!isViewLoaded()) return;
    titleLabel->setText("");
    videoCountLabel->setText("");
    playListButton->setHidden(true);
    bottomBar->setAlpha(0);
    tableViewControl->retryNewestCount = 0;
    tableViewControl->retryMoreCount = 0;
    tableViewControl->totalCount = 0;
    tableViewControl->dataAry.clear();
    // cellControl keeps its own dataAry, so it is reassigned after every change to the table's
    // rows, as dealWithSuccessData does too.
    cellControl->dataAry = tableViewControl->dataAry;
    theTableView->reloadData();
}

void DetailMusicListViewController::refreshData() {
    // Offline: error view type 0 with the weak-network text, and no request is sent.
    if (!DataRequest::isReachable()) {
        showErrorView(0, std::string(kWeakNetworkText));
        hideLoadingView();
        return;
    }
    showLoadingView();
    // The cache is keyed by playlistId(). A null value means nothing is cached, so the server is
    // asked with the opener's dictionary.
    base::Value cached = ShareMemCache::getInstance().detailInfoVideoListId(playlistId());
    if (cached.isNull()) {
        refreshFristWithData(detailViewDict_);
        return;
    }
    tableViewControl->refreshState = 0;
    std::weak_ptr<DetailMusicListViewController> weak = selfAs<DetailMusicListViewController>();
    const unsigned generation = generation_;
    // The captured generation makes a clearData that runs before the delay ends discard this
    // display.
    scheduled_.after(kCachedRecordDelay, [weak, cached, generation] {
        auto self = weak.lock();
        if (self && self->generation_ == generation) self->dealWithSuccessData(cached);
    });
}

void DetailMusicListViewController::refreshFristWithData(const base::Value& playlist) {
    const base::Value id = playlist["id"];
    if (id.isNull() || !dataRequest) {
        hideLoadingView();  // nothing to ask for: the page must not spin for ever
        return;
    }
    tableViewControl->refreshState = 0;
    bottomBar->setAlpha(0);
    std::weak_ptr<DetailMusicListViewController> weak = selfAs<DetailMusicListViewController>();
    const unsigned generation = generation_;
    // Both callbacks carry the generation of this request, so replies for an earlier playlist are
    // ignored.
    dataRequest->sendWithError(
        selfAs<DetailMusicListViewController>(), ShareConfig::contentBase() + "playlist/show.json#GET#",
        base::Value::dict({{"id", id}}),
        [weak, generation](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSucess(reply, generation);
        },
        [weak, generation](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestError(failed, generation);
        });
}

void DetailMusicListViewController::requestSucess(const base::Value& reply, unsigned generation) {
    if (generation != generation_) return;  // asked for a playlist no longer on the page
    const base::Value record = reply.dictValue("success");
    // A reply counts as a failure when it has "error" or no "success" dictionary. An empty
    // display_message becomes nullopt. With rows on screen an alert keeps the list; without rows,
    // error view type 1 replaces it.
    if (reply.has("error") || record.isNull()) {
        hideLoadingView();
        const std::string message = reply.stringValue("display_message");
        const auto shown = message.empty() ? std::nullopt : std::optional<std::string>(message);
        if (hasRows())
            AlertErrorObj::alertErrorInfo(shown);
        else
            showErrorView(1, shown);
        return;
    }
    dealWithSuccessData(record);
    // Only records with a positive id are cached, after they are shown.
    if (playlistId() > 0) ShareMemCache::getInstance().setDetailVideoListCache(record, playlistId());
}

void DetailMusicListViewController::requestError(const std::shared_ptr<net::Request>& failed, unsigned generation) {
    if (generation != generation_) return;
    // Handed to the table control, whose retry counters clearData resets.
    tableViewControl->tableViewErrorRequest(failed);
}

// Always asks the server, bypassing the cache refreshData would use.
void DetailMusicListViewController::reloadHeadRefresh() {
    if (DataRequest::isReachable())
        refreshFristWithData(detailViewDict_);
    else
        showErrorView(0, std::string(kWeakNetworkText));
}

void DetailMusicListViewController::refreshFail(const std::shared_ptr<net::Request>& failed) {
    hideLoadingView();
    if (hasRows()) {
        // A cancelled request raises no alert, e.g. one cancelled by clearData or the back button;
        // a null request still alerts.
        if (!failed || failed->errorCode() != TableViewControl::kCancelledCode)
            AlertErrorObj::alertErrorInfo(std::string(kRetryLaterText));
    } else {
        showErrorView(0, std::string(kWeakNetworkText));
    }
}

// ---- Showing a record ----

void DetailMusicListViewController::dealWithSuccessData(const base::Value& record) {
    // A null record changes nothing, and the loading view stays as it was.
    if (record.isNull()) return;
    hideLoadingView();
    hideErrorView();
    tableViewControl->refreshState = 0;
    // The table control builds the rows through customCellDataAry below.
    tableViewControl->tableViewSucessRequest(record);
    cellControl->dataAry = tableViewControl->dataAry;
    // Completes the opener's dictionary key by key in kCompletedKeys order, so the player and
    // sharing, which read detailViewDict_, see the server's title, thumbnail and sizes.
    for (const char* key : kCompletedKeys) addDetailVideoDictObject(key, record);
    titleLabel->setText(textOf(record, "title"));
    char count[16];
    // The count comes from the record's "videoCount", not from the rows; 16 bytes hold any int.
    std::snprintf(count, sizeof count, "%d", record.intValue("videoCount"));
    videoCountLabel->setText(count);
    // The bar and the play button appear only when there are rows.
    if (hasRows()) {
        bottomBar->setAlpha(1);
        if (!isFromWeixin) playListButton->setHidden(false);
    } else {
        playListButton->setHidden(true);
        bottomBar->setAlpha(0);
    }
}

void DetailMusicListViewController::addDetailVideoDictObject(const std::string& key, const base::Value& record) {
    // The same rule the MV detail page uses to complete its own opener's dictionary.
    DetailMVViewController::completeDetailDict(detailViewDict_, key, record);
}

// ---- Rows and playing ----

std::shared_ptr<TableViewCell> DetailMusicListViewController::customTableView(TableView& table, const IndexPath&) {
    // A dequeued cell that is not a VideoTableViewCell casts to null, and a new cell is made.
    auto cell = std::dynamic_pointer_cast<VideoTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (cell)
        cell->videoHeadImage->clear();
    else
        cell = ExpandVideoTableViewCell::initWithStyle(TableViewCellStyle::Default, kCellIdentifier, isFromWeixin);
    return cell;
}

void DetailMusicListViewController::customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    cellControl->managerTheCell(std::dynamic_pointer_cast<VideoTableViewCell>(cell), ip);
}

bool DetailMusicListViewController::customCellDataAry(base::Value& rows, const base::Value& success) {
    // Only dictionary entries of "videos" become rows; any other entry is skipped.
    for (const auto& mv : success.arrayValue("videos").items())
        if (mv.isDict()) rows.append(mv);
    return true;
}

bool DetailMusicListViewController::didSelectRowAtIndexPath(const IndexPath& ip) {
    // In WeChat mode or for a row out of range nothing opens; true is returned in every case.
    if (isFromWeixin || ip.row < 0 || ip.row >= static_cast<int>(tableViewControl->dataAry.size())) return true;
    auto nav = navigationController();
    if (!nav) return true;
    base::Analytics::shared().event("To_MVDetail", kAnalyticsLabel);
    auto detail = std::make_shared<DetailMVViewController>("DetailMVViewController");
    // The MV page gets this row's dictionary and completes it with its own record.
    detail->setDetailViewDict(tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
    detail->isFromWeixin = isFromWeixin;
    // Keeps the list as it is when the MV page is popped (see viewWillAppear).
    isClear = false;
    ShareConfig::getInstance().setSharePopViewController(selfAs<DetailMusicListViewController>());
    nav->pushViewController(detail, true);
    return true;
}

void DetailMusicListViewController::presentPlayer(int from, bool fromNavigation) {
    base::Analytics::shared().event("Play_Movie", kAnalyticsLabel);
    // The player gets the whole completed playlist dictionary and starts at row from.
    auto player = KRMMoviePlayerViewController::initWithDataDict(detailViewDict_, 1);
    player->setCurrentPlay(from);
    auto nav = navigationController();
    // Presented from the navigation controller only when asked and one exists; otherwise from this
    // page.
    if (fromNavigation && nav)
        nav->presentModalViewController(player, true);
    else
        presentModalViewController(player, true);
}

void DetailMusicListViewController::playVideoCellRow(int row) {
    // Row plays come from cellControl; nothing plays in WeChat mode or for a row out of range.
    if (isFromWeixin || row < 0 || row >= static_cast<int>(tableViewControl->dataAry.size())) return;
    presentPlayer(row, false);
}

void DetailMusicListViewController::clickPlayListButton() {
    setSearchButtonEnable(false);  // until the next appearance
    // Play-all starts at the first row.
    presentPlayer(0, true);
}

void DetailMusicListViewController::setSearchButtonEnable(bool enabled) {
    auto item = navigationItem();
    // Whichever of the two bar items exist are switched together.
    if (auto right = item->rightBarButtonItem()) right->setEnabled(enabled);
    if (auto left = item->leftBarButtonItem()) left->setEnabled(enabled);
}

// ---- The bar ----

void DetailMusicListViewController::bottomButtonTouched(int code) {
    auto& analytics = base::Analytics::shared();
    switch (code) {
        case 1:
            // No wait for an action in progress before a favourite.
            analytics.event("Fav_Moive", kAnalyticsLabel);
            // No favourite is made without a dictionary or a FavObj.
            if (!detailViewDict_.isNull() && favObj) favObj->favVideo(detailViewDict_);
            break;
        default:
            // Every other code goes to the shared bar handling, with this page's sheet, WeChat
            // send and WeChat answer as its three actions.
            DetailShare::barShareButton(
                code, kAnalyticsLabel, [this] { showShareActionSheet(); }, [this] { publishWeixin(); },
                [this] { publishFromWeixin(); });
            break;
    }
}

// ---- Sharing ----

void DetailMusicListViewController::showShareActionSheet() {
    // Nothing is shared before the page has a dictionary.
    if (detailViewDict_.isNull()) return;
    DetailShare::showSheet(kShareSheetTitle, selfAs<DetailMusicListViewController>(), view());
}

void DetailMusicListViewController::clickedButtonAtIndex(ActionSheet&, int index) {
    if (detailViewDict_.isNull()) return;
    DetailShare::Values values;
    values.title = textOf(detailViewDict_, "title");
    values.thumbnail = textOf(detailViewDict_, "thumbnailPic");
    values.description = textOf(detailViewDict_, "description");
    // An empty description is replaced by the default one.
    if (values.description.empty()) values.description = kDefaultDescription;
    values.link = ShareConfig::webSite() + "playlist/" + detailViewDict_.stringValue("id");
    // Sized for the whole format plus the title plus the terminator; the unused "%s" leaves two
    // spare bytes. A 10-byte title gives the format's length plus 11.
    std::vector<char> buffer(std::char_traits<char>::length(kShareTextFormat) + values.title.size() + 1);
    std::snprintf(buffer.data(), buffer.size(), kShareTextFormat, values.title.c_str());
    values.text = buffer.data();
    // shareUtil is replaced only when a share object comes back, so otherwise the previous one is
    // kept.
    if (auto share = DetailShare::shareToNetwork(selfAs<DetailMusicListViewController>(), index, values)) shareUtil = share;
}

void DetailMusicListViewController::shareNoAuthorize(int type) {
    DetailShare::askToLink(selfAs<DetailMusicListViewController>(), type);
}

// ---- WeChat ----

void DetailMusicListViewController::publishWeixin() { sendToWeixin(false); }

void DetailMusicListViewController::publishFromWeixin() { sendToWeixin(true); }

// answeringWeixin true answers WeChat's request (publishFromWeixin); false sends a new message
// (publishWeixin).
void DetailMusicListViewController::sendToWeixin(bool answeringWeixin) {
    if (detailViewDict_.isNull()) return;
    shareUtil = DetailShare::weixinShare(selfAs<DetailMusicListViewController>(), answeringWeixin);
    // Without a share object nothing is sent.
    if (!shareUtil) return;
    const base::Value description = detailViewDict_["description"];
    const std::string title = detailViewDict_["title"].isNull() ? std::string() : detailViewDict_.stringValue("title");
    // Only a missing description takes the default here; an empty one is sent empty, unlike the
    // sheet's shares.
    const std::string text = description.isNull() ? std::string(kDefaultDescription) : description.stringValue();
    const std::string link = ShareConfig::apiBasePlain() + "weixin/playlist?pid=" + detailViewDict_.stringValue("id");
    // Held so that clearData can drop the thumbnail load.
    thumbnailLoad_ = DetailShare::sendToWeixinWithThumbnail(shareUtil, answeringWeixin, title, text,
                                                            detailVideoListObjManager,
                                                            textOf(detailViewDict_, "thumbnailPic"), link);
}

// ---- Leaving ----

void DetailMusicListViewController::clickBackButton(Button&) {
    // Cancelled first so no reply lands on a page that is leaving.
    if (dataRequest) dataRequest->cacelRequest();
    hideLoadingView();
    // Back type 2 dismisses, and so does 4 unless the app was launched from WeChat.
    if (backType == 2 || (backType == 4 && !ShareConfig::getInstance().isWeixinLaunch)) {
        dismissModalViewControllerAnimated(true);
        return;
    }
    if (backType == 4) {
        // Opened for WeChat: the page stays and WeChat hears that the user backed out.
        sdk::WeChatClient::shared().sendShowMessageResponse();
        return;
    }
    // Any other back type pops with a flip; with no navigation controller nothing happens.
    if (auto nav = navigationController())
        CustomNavigation::popViewControllerAnimatedWithTransition(*nav, ViewAnimationTransition::FlipFromRight);
}
