/*
 * Drives an MV's detail page: a DetailMvView with poster, title, artist, description and
 * related-MV table, plus a bottom bar of add, favourite, download and share actions. In WeChat
 * mode the table machinery and the action objects are never built. Each appearance calls dealData,
 * which shows the reply cache's record after kCachedRecordDelay or asks video/show.json, resending
 * on transport failure up to kMaxResends times. A shown record is deep-copied into mvDetailDict_,
 * which the description fold and sharing read. The opener's dictionary, detailViewDict_, is filled
 * in from the record's listed keys and serves playing and the bar's actions. The back button
 * dismisses, answers WeChat or pops, possibly to a remembered list screen.
 */
#include "catalogue/DetailMVViewController.h"

#include <algorithm>
#include <cstdio>

#include "base/Analytics.h"
#include "core/ImageManager.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "net/Request.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "sdk/WeChatClient.h"
#include "sharing/DetailShare.h"
#include "ui/AlertErrorObj.h"
#include "ui/CueAlertView.h"
#include "ui/CustomNavigation.h"
#include "ui/ExpandVideoTableViewCell.h"
#include "ui/ProgressHUD.h"
#include "uikit/Application.h"
#include "uikit/GestureRecognizer.h"
#include "uikit/Image.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"
#include "uikit/TabBar.h"
#include "uikit/TabBarController.h"

using namespace uikit;

namespace {
constexpr const char* kCellIdentifier = "DetailMVVideo";
// The tag the action objects' progress HUDs carry; isTouchedOver looks for it among the root's
// subviews.
constexpr int kActionIndicatorTag = 6000;
// The caption "MV描述:" stands where these blanks are on the description's first line.
constexpr const char* kDescriptionIndent = "               ";
// The two %s take the artist name first and the title second.
constexpr const char* kShareTextFormat = "我正在使用#汐·澜声坊 免流量客户端# 观看%s 的《%s》,好音乐好应用，推荐给大家！";
// The keys a record completes in the opener's dictionary, in order.
const char* const kCompletedKeys[] = {"title",   "thumbnailPic", "artistName",  "url",
                                      "hdUrl",   "videoSize",    "hdVideoSize", "uhdVideoSize"};

// Text of a record's key; anything but text (missing, null, a number) shows as empty.
std::string textOf(const base::Value& record, const char* key) { return record[key].stringRef(); }

// Matches "videoSize", "hdVideoSize" and "uhdVideoSize" among the completed keys; "thumbnailPic"
// and "url" do not match.
bool isSizeKey(const std::string& key) { return key.find("Size") != std::string::npos; }

// Whether the record's value may complete the key: text for addresses and
// texts, a number or numeric text for sizes.
bool completes(const std::string& key, const base::Value& value) {
    // Any text may complete any key. A number may complete only a size key: a numeric "title" is
    // refused, a numeric "videoSize" is taken.
    if (value.isString()) return true;
    return isSizeKey(key) && (value.isInt() || value.isDouble());
}
}  // namespace

DetailMVViewController::DetailMVViewController(std::string nibName) : DetailBaseViewController(std::move(nibName)) {}

DetailMVViewController::~DetailMVViewController() {
    // Detaches the page from the share helper, which may outlive it, so no callback reaches a
    // destroyed page.
    if (shareUtil) shareUtil->setDelegate(nullptr);
}

// ---- View ----

void DetailMVViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    auto self = selfAs<DetailMVViewController>();
    std::weak_ptr<DetailMVViewController> weak = self;
    const Rect app = Screen::mainScreen().applicationFrame();
    const double width = app.size.width, height = app.size.height;
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named("Title_MVDetail.png")));

    detailView = DetailMvView::create(Rect{0, 0, width, height});
    // The buttons keep only a weak reference, so the view's targets do not keep the page alive.
    detailView->unfoldButton()->addTarget(weak, [weak](Control&) {
        if (auto s = weak.lock()) s->clickUnfoldButton();
    }, ControlEvent::TouchUpInside);
    detailView->playButton()->addTarget(weak, [weak](Control&) {
        if (auto s = weak.lock()) s->clickPlayButton();
    }, ControlEvent::TouchUpInside);
    // The poster tap plays only outside WeChat mode; the play button always plays.
    if (!isFromWeixin) {
        auto tap = std::make_shared<TapGestureRecognizer>();
        tap->addTarget(weak, [weak](GestureRecognizer&) {
            if (auto s = weak.lock()) s->clickPlayButton();
        });
        detailView->videoHeadImage()->addGestureRecognizer(tap);
    }
    detailView->playBackView()->setHidden(true);
    view()->addSubview(detailView);

    dataRequest = std::make_unique<DataRequest>();
    detailVideoManager = ImageManager::getInstance().managerObj();

    auto table = detailView->theTableView();
    auto line = std::make_shared<ImageView>(Image::named("horizontalLine.png"));
    line->setFrame(Rect{0, 0, width, 2});
    table->addSubview(line);

    // In WeChat mode tableViewControl, cellControl and the action objects stay null; later code
    // checks them before use.
    if (isFromWeixin) {
        detailView->hideUnfoldButton();
        detailView->thirdView->setHidden(true);
    } else {
        tableViewControl = TableViewControl::initWithTableView(table, 0);
        tableViewControl->cellHeight = 82;
        tableViewControl->setTableviewControlDelegate(self);
        favMv = FavObj::initWithTheViewController(self, 0);
        downLoadMv = DownLoadMvObj::initWithTheViewController(self);
        addToPlayList = AddToPlayList::initWithTheViewController(self, view());
        // The tab bar stays null when the page is not inside a tab bar controller.
        ViewPtr tabBar;
        if (auto nav = navigationController())
            if (auto tabs = nav->tabBarController()) tabBar = tabs->tabBar();
        cellControl = VideoCellControl::initWithTableView(table, tabBar, self);
        cellControl->setPlayVideoDelegate(self);
    }

    bottomBar = DetailBottomBar::initWithFrame(DetailBottomBar::frameAtBottom(app),
                                               isFromWeixin ? DetailBottomBar::kWeixinMode : DetailBottomBar::kMvPage);
    bottomBar->setIsWeixinOpen(isWeixinOpen);
    bottomBar->setDelegate(self);
    bottomBar->setAlpha(0);  // invisible, and deaf to taps, until a record is shown
    view()->addSubview(bottomBar);
}

void DetailMVViewController::viewWillAppear(bool animated) {
    DetailBaseViewController::viewWillAppear(animated);
    // Runs on every appearance, including a return from a pushed page or the dismissed player, so
    // the record is shown again each time.
    dealData();
}

void DetailMVViewController::refreshViewData() { dealData(); }

// ---- Loading ----

void DetailMVViewController::dealData() {
    // Without the opener's dictionary there is no id to look up, so nothing loads.
    if (detailViewDict_.isNull()) return;
    showLoadingView();
    base::Value cached = ShareMemCache::getInstance().detailInfoVideoId(mvId());
    if (cached.isNull()) {
        requestDetailMvWithDict(detailViewDict_);
        return;
    }
    if (tableViewControl) tableViewControl->refreshState = 0;
    std::weak_ptr<DetailMVViewController> weak = selfAs<DetailMVViewController>();
    // Unlike the artist page, this scheduled call has no tag, so nothing cancels it; a page
    // released meanwhile is skipped through the weak reference.
    scheduled_.after(kCachedRecordDelay, [weak, cached] {
        if (auto self = weak.lock()) self->dealWithSuccessData(cached);
    });
}

void DetailMVViewController::requestDetailMvWithDict(const base::Value& dict) {
    if (!DataRequest::isReachable()) {
        showErrorView(0, std::string(kWeakNetworkText));
        hideLoadingView();
        // Resets the resend count, so the next attempt starts with the full number of resends.
        retryCount_ = 0;
        return;
    }
    const base::Value id = dict["id"];
    if (id.isNull() || !dataRequest) {
        // Nothing to ask for: the page must not spin for ever.
        hideLoadingView();
        return;
    }
    // The bar is hidden while asking, so its actions wait for a record; dealWithSuccessData makes
    // it visible again.
    if (bottomBar) bottomBar->setAlpha(0);
    if (tableViewControl) tableViewControl->refreshState = 0;
    dataRequest->sendWithError(selfAs<DetailMVViewController>(), ShareConfig::contentBase() + "video/show.json#GET#",
                               base::Value::dict({{"id", id}}), weakCall(&DetailMVViewController::requestSucess),
                               weakCall(&DetailMVViewController::requestError));
}

void DetailMVViewController::requestSucess(const base::Value& reply) {
    // Any answer from the server, even an error, ends the resend cycle.
    retryCount_ = 0;
    const base::Value record = reply.dictValue("success");
    if (reply.has("error") || record.isNull()) {
        hideLoadingView();
        const std::string message = reply.stringValue("display_message");
        // A server error uses error view type 1, with the server's text when it has some.
        showFailure(message.empty() ? std::nullopt : std::optional<std::string>(message), 1);
        return;
    }
    dealWithSuccessData(record);
    // The record is shown even when the id is 0 or missing, but it is stored only under a positive
    // id.
    if (mvId() > 0) ShareMemCache::getInstance().setDetailVideoCache(record, mvId());
}

void DetailMVViewController::requestError(const std::shared_ptr<net::Request>&) {
    // Only transport failures are resent. With a limit of 2, one request is sent and up to two
    // resends follow before the error shows.
    if (retryCount_ < kMaxResends) {
        ++retryCount_;
        requestDetailMvWithDict(detailViewDict_);
        return;
    }
    retryCount_ = 0;
    hideLoadingView();
    showFailure(std::string(kWeakNetworkText), 0);
}

// With related MVs listed the standard error display, else the full-page error view.
void DetailMVViewController::showFailure(const std::optional<std::string>& message, int errorViewType) {
    // When related MVs are already listed, a full-page error would hide them, so the failure shows
    // as an alert instead.
    if (hasRelatedRows())
        AlertErrorObj::alertErrorInfo(message);
    else
        showErrorView(errorViewType, message);
}

// ---- Showing a record ----

void DetailMVViewController::dealWithSuccessData(const base::Value& record) {
    if (record.isNull()) return;
    hideErrorView();
    hideLoadingView();
    // Each record is shown from the top, including a cached one shown again on reappearance.
    detailView->setScrollViewToTop();
    setDetailMvViewWithData(record);
    if (tableViewControl) {
        tableViewControl->tableViewSucessRequest(record);
        cellControl->dataAry = tableViewControl->dataAry;
    }
    // The opener's dictionary is completed before the bar shows, so add, favourite, download and
    // play act on the filled-in values.
    for (const char* key : kCompletedKeys) addDetailVideoDictObject(key, record);
    // Visible again only now; a request sent meanwhile hides it once more.
    bottomBar->setAlpha(1);
}

void DetailMVViewController::addDetailVideoDictObject(const std::string& key, const base::Value& record) {
    completeDetailDict(detailViewDict_, key, record);
}

void DetailMVViewController::completeDetailDict(base::Value& dict, const std::string& key, const base::Value& record) {
    // A missing or non-dictionary opener value is never created or replaced.
    if (!dict.isDict()) return;
    const base::Value current = dict[key];
    if (current.isString() && current.stringRef().empty()) return;  // the opener's empty text stays
    const base::Value value = record[key];
    if (!completes(key, value)) return;
    // An existing non-empty value is overwritten. Example: the opener lacks "hdUrl" and the record
    // has text there, so it is added; the opener's "title" is "", so it stays.
    dict.set(key, value);
}

std::string DetailMVViewController::descriptionText(const base::Value& record) {
    return std::string(kDescriptionIndent) + textOf(record, "description");
}

double DetailMVViewController::measure(const std::string& text) const {
    auto label = detailView->contentLabel();
    // Height of the text wrapped at the label's width, in a box up to 1000 pt tall.
    return label->font().sizeOfText(text, Size{label->frame().size.width, 1000}, LineBreakMode::TruncateTail).height;
}

void DetailMVViewController::setDetailMvViewWithData(const base::Value& record) {
    // A deep copy, so later changes to the record do not reach what the fold and sharing read.
    mvDetailDict_ = record.deepCopy();
    detailView->restoreView();
    detailView->videoTitleLabel()->setText(textOf(record, "title"));
    detailView->nameLabel()->setText(textOf(record, "artistName"));

    auto poster = detailView->videoHeadImage();
    poster->setUrl(textOf(record, "thumbnailPic"));
    // The wheel shows only while no image is cached for the address.
    if (!poster->image()) poster->showLoadingWheel();
    if (detailVideoManager) detailVideoManager->manage(poster);

    const std::string text = descriptionText(record);
    const double h = measure(text);
    auto label = detailView->contentLabel();
    Rect frame = label->frame();
    // The label's height after restoreView is taken as one line. Example with a 16-pt line: a text
    // 30 pt tall gets 32, one 40 pt tall gets 48, one 60 pt tall gets 48 and the unfold button.
    const double line = frame.size.height;
    // A text no taller than one line keeps the frame, and leaves unflodContentLabelHeight_ as it
    // was.
    if (h > line && h <= 2 * line) {
        frame.size.height = 2 * line;
        unflodContentLabelHeight_ = 2 * line;
    } else if (h > 2 * line) {
        frame.size.height = 3 * line;
        unflodContentLabelHeight_ = 3 * line;
    }
    label->setFrame(frame);
    if (h > 3 * line)
        detailView->showUnfoldButton();
    else
        detailView->hideUnfoldButton();
    label->setText(text);
}

void DetailMVViewController::clickUnfoldButton() {
    base::Analytics::shared().event("DetailInfo_Click");
    const double h = measure(descriptionText(mvDetailDict_));
    // d is how far the full text exceeds the folded height. Example: a full text 80 pt tall folded
    // at 48 moves the button and the parts below it by 32.
    const double d = h - unflodContentLabelHeight_;
    const double background = detailView->trendsBackgroundeView->frame().size.height;
    auto label = detailView->contentLabel();
    auto button = detailView->unfoldButton();
    Rect labelFrame = label->frame();
    Rect buttonFrame = button->frame();
    // The button's title tells the state: while it reads the unfold title, the click unfolds;
    // otherwise it folds back by the same d.
    if (detailView->unfoldButonTitle() == PartSecondView::kUnfoldTitle) {
        labelFrame.size.height = h;
        buttonFrame.origin.y += d;
        detailView->pullupDetailView(d);
        detailView->pullupSecondPart(d);
        detailView->setUnfoldButtonTitle(PartSecondView::kFoldTitle);
        detailView->setUnfoldButtonImage(Image::named("regain.png"));
        detailView->trendsBackgroundeView->setViewHeight(background + d);
        detailView->movedownThirdPart(d);
    } else {
        labelFrame.size.height = unflodContentLabelHeight_;
        buttonFrame.origin.y -= d;
        detailView->pulldownDetailView(d);
        detailView->setUnfoldButtonTitle(PartSecondView::kUnfoldTitle);
        detailView->setUnfoldButtonImage(Image::named("unfold.png"));
        detailView->pulldownSecondPart(d);
        detailView->trendsBackgroundeView->setViewHeight(background - d);
        detailView->moveupThirdPart(d);
    }
    // The second part is raised after moving, so the text drawn into the moved area is not
    // covered.
    detailView->bringSecondViewToFront();
    label->setFrame(labelFrame);
    button->setFrame(buttonFrame);
}

// ---- Playing and the related MVs ----

void DetailMVViewController::presentPlayer(const base::Value& mv) {
    base::Analytics::shared().event("Play_Movie", kAnalyticsLabel);
    presentModalViewController(KRMMoviePlayerViewController::initWithDataDict(mv, 0), true);
}

// Plays the opener's dictionary, which dealWithSuccessData completed with the record's addresses
// and sizes.
void DetailMVViewController::clickPlayButton() { presentPlayer(detailViewDict_); }

void DetailMVViewController::playVideoCellRow(int row) {
    // In WeChat mode there is no table control, so no row plays.
    if (!tableViewControl || row < 0 || row >= static_cast<int>(tableViewControl->dataAry.size())) return;
    presentPlayer(tableViewControl->dataAry[static_cast<size_t>(row)]);
}

bool DetailMVViewController::didSelectRowAtIndexPath(const IndexPath& ip) {
    if (!tableViewControl || ip.row < 0 || ip.row >= static_cast<int>(tableViewControl->dataAry.size())) return true;
    auto detail = std::make_shared<DetailMVViewController>("DetailMVViewController");
    detail->setDetailViewDict(tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
    // The new page inherits how this one was opened, so its back button leaves the same way.
    detail->isFromFavView = isFromFavView;
    detail->backType = backType;
    detail->setHidesBottomBarWhenPushed(true);
    // The remembered list screen stays: back from the new page returns straight to it.
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
    return true;
}

std::shared_ptr<TableViewCell> DetailMVViewController::customTableView(TableView& table, const IndexPath&) {
    std::shared_ptr<VideoTableViewCell> cell =
        std::dynamic_pointer_cast<VideoTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (cell)
        cell->videoHeadImage->clear();
    else
        cell = ExpandVideoTableViewCell::initWithStyle(TableViewCellStyle::Default, kCellIdentifier, isFromWeixin);
    cell->setIsFromWeixin(isFromWeixin);
    return cell;
}

void DetailMVViewController::customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    // No cell controller in WeChat mode, so the cell is returned unfilled.
    if (cellControl) cellControl->managerTheCell(std::dynamic_pointer_cast<VideoTableViewCell>(cell), ip);
}

bool DetailMVViewController::customCellDataAry(base::Value& rows, const base::Value& success) {
    // Entries that are not dictionaries are skipped.
    for (const auto& mv : success.arrayValue("relatedVideos").items())
        if (mv.isDict()) rows.append(mv);
    return true;
}

// ---- The bar ----

bool DetailMVViewController::isTouchedOver() {
    for (const auto& v : view()->subviews()) {
        if (v->tag() != kActionIndicatorTag) continue;
        auto hud = std::dynamic_pointer_cast<ProgressHUD>(v);
        // A tagged HUD with an empty label does not block; one showing text means an action is
        // still running.
        if (hud && !hud->labelText().empty()) return false;
    }
    return true;
}

void DetailMVViewController::bottomButtonTouched(int code) {
    // Add, favourite and download wait until the action in progress is done.
    if (code >= 0 && code <= 2 && (!isTouchedOver() || detailViewDict_.isNull())) return;
    auto& analytics = base::Analytics::shared();
    switch (code) {
        case 0:
            // Missing in WeChat mode: the tap is ignored and nothing is recorded.
            if (!addToPlayList) return;
            analytics.event("Add_PlayList", kAnalyticsLabel);
            addToPlayList->setAlertViewInTheView(view());
            addToPlayList->setDataDict(detailViewDict_);
            addToPlayList->showActionSheet();
            break;
        case 1:
            if (!favMv) return;
            analytics.event("Fav_Moive", kAnalyticsLabel);
            favMv->favVideo(detailViewDict_);
            break;
        case 2:
            if (!downLoadMv) return;
            analytics.event("Cache_Video", kAnalyticsLabel);
            downLoadMv->downVideo(detailViewDict_);
            break;
        default:
            // DetailShare maps the remaining codes to the share sheet, sharing to WeChat, or
            // answering WeChat.
            DetailShare::barShareButton(
                code, kAnalyticsLabel, [this] { showShareActionSheet(); }, [this] { publishWeixin(); },
                [this] { publishFromWeixin(); });
            break;
    }
}

// ---- Sharing ----

void DetailMVViewController::showShareActionSheet() {
    // Nothing to share until a record has been shown.
    if (mvDetailDict_.isNull()) return;
    DetailShare::showSheet(kShareSheetTitle, selfAs<DetailMVViewController>(), view());
}

void DetailMVViewController::clickedButtonAtIndex(ActionSheet& sheet, int index) {
    if (mvDetailDict_.isNull()) return;
    DetailShare::Values values;
    values.title = textOf(mvDetailDict_, "title");
    values.thumbnail = textOf(mvDetailDict_, "thumbnailPic");
    values.description = textOf(mvDetailDict_, "description");
    // The link is built from the record's id, not from the opener's.
    values.link = ShareConfig::webSite() + "video/" + mvDetailDict_.stringValue("id");
    const std::string artist = textOf(mvDetailDict_, "artistName");
    // The buffer holds the whole format plus both texts plus the terminator. The formatted text
    // replaces each two-character %s, so it always fits.
    std::vector<char> buffer(std::char_traits<char>::length(kShareTextFormat) + artist.size() + values.title.size() + 1);
    std::snprintf(buffer.data(), buffer.size(), kShareTextFormat, artist.c_str(), values.title.c_str());
    values.text = buffer.data();
    // An earlier helper is kept when the network returns none.
    if (auto share = DetailShare::shareToNetwork(selfAs<DetailMVViewController>(), index, values)) shareUtil = share;
    // A cancelled sheet records an empty share type; otherwise the pressed button's title is
    // recorded.
    base::Analytics::shared().event("Share_Type", index == sheet.cancelButtonIndex() ? "" : sheet.buttonTitleAtIndex(index));
}

void DetailMVViewController::shareNoAuthorize(int type) { DetailShare::askToLink(selfAs<DetailMVViewController>(), type); }

// ---- WeChat ----

void DetailMVViewController::publishWeixin() { sendToWeixin(false); }

void DetailMVViewController::publishFromWeixin() { sendToWeixin(true); }

void DetailMVViewController::sendToWeixin(bool answeringWeixin) {
    if (mvDetailDict_.isNull()) return;
    // Without a WeChat helper nothing is sent.
    shareUtil = DetailShare::weixinShare(selfAs<DetailMVViewController>(), answeringWeixin);
    if (!shareUtil) return;
    // A JSON null goes to WeChat as empty text.
    auto value = [this](const char* key) {
        const base::Value v = mvDetailDict_[key];
        return v.isNull() ? std::string() : v.stringValue();
    };
    // The vid is the record's id as text, or empty when the id is JSON null.
    const std::string link = ShareConfig::apiBasePlain() + "weixin/video?vid=" + value("id");
    DetailShare::sendToWeixin(*shareUtil, answeringWeixin, value("title"), value("description"),
                              detailView->videoHeadImage()->image(), link);
}

// ---- Leaving ----

void DetailMVViewController::clickBackButton(Button&) {
    auto& board = ShareConfig::getInstance();
    // 2, and 4 when WeChat did not launch the app, dismiss the page.
    if (backType == 2 || (backType == 4 && !board.isWeixinLaunch)) {
        dismissModalViewControllerAnimated(true);
        return;
    }
    if (backType == 4) {
        // Opened for WeChat: the page stays and WeChat hears that the user backed out.
        sdk::WeChatClient::shared().sendShowMessageResponse();
        return;
    }
    auto nav = navigationController();
    if (!nav) return;
    // The remembered list screen counts only while it is alive and below this page on this stack.
    auto list = board.sharePopViewController.lock();
    const auto& stack = nav->viewControllers();
    // Example: the stack is home, artist page, this page, and the artist page is remembered.
    // backType 0 pops back to it, and 1 returns to it with a flip.
    const bool remembered = list && list != stack.back() && std::find(stack.begin(), stack.end(), list) != stack.end();
    if (remembered && backType == 0) {
        nav->popToViewController(list, true);
    } else if (remembered && backType == 1) {
        CustomNavigation::popViewController(*nav, list, ViewAnimationTransition::FlipFromRight);
    } else {
        // With no usable remembered screen the memory is cleared, so a stale screen cannot catch a
        // later back, and just this page is popped.
        board.sharePopViewController.reset();
        CustomNavigation::popViewControllerAnimatedWithTransition(*nav, ViewAnimationTransition::FlipFromRight);
    }
}
