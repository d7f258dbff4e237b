/*
 * Drives an artist's page. It builds the header and the table in code, fills the header from the
 * artist reply, and pages the artist's MVs through a ListPageFlow that tracks which request is
 * current. dealData picks the source in order: it waits for a pending subscription write, else
 * shows the reply cache's record after a short delay, else sends a first-page request. sendPage is
 * the only way requests leave, and it first cancels any scheduled cached reply. Answers pass
 * through requestSuccess into dealWithSuccessData, which syncs the opener's row, redraws the
 * header and hands the videos to TableViewControl, whose rows VideoCellControl then mirrors. The
 * subscribe button goes through ArtistSubObj, which answers through subSuccess, subError or
 * subOutcomeUnknown.
 */
#include "catalogue/DetailArtistViewController.h"

#include "base/Analytics.h"
#include "base/NotificationCenter.h"
#include "catalogue/DetailMVViewController.h"
#include "core/ImageManager.h"
#include "core/ImageObjectManager.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "net/Request.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "sdk/WeChatClient.h"
#include "ui/AlertErrorObj.h"
#include "ui/CustomNavigation.h"
#include "ui/ExpandVideoTableViewCell.h"
#include "ui/KRMUIAlertView.h"
#include "uikit/Image.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

using namespace uikit;

namespace {
constexpr const char* kNoNetworkText = "网络无连接,请刷新重试!";
constexpr const char* kWeakNetworkText = "你的网络好像不给力";
constexpr const char* kCellIdentifier = "BelongMV";
constexpr const char* kAnalyticsLabel = "艺人详情";
// Seconds between dealData finding a stored reply and showing it; the call is tagged "cachedReply"
// so that a request or a change of login can cancel it.
constexpr double kCachedReplyDelay = 0.1;

const Color kCountGreen = Color::rgb255(112, 144, 31);
const Color kCaptionGrey = Color::rgb255(117, 117, 117);

// Empty display text counts as no message at all, so the error display gets nullopt rather than an
// empty string.
std::optional<std::string> messageOf(const base::Value& reply) {
    const std::string message = reply.stringValue("display_message");
    return message.empty() ? std::nullopt : std::optional<std::string>(message);
}

// The first occurrence of part gets the colour (and the font, when given).
void highlight(AttributedLabel& label, const std::string& part, const Color& color,
               const std::optional<Font>& font = std::nullopt) {
    // A part that is not found, such as an empty count text, leaves the label as it is.
    auto range = label.rangeOfString(part);
    if (!range) return;
    label.setTextColor(color, *range);
    if (font) label.setFont(*font, *range);
}
}  // namespace

DetailArtistViewController::DetailArtistViewController(std::string nibName)
    : DetailBaseViewController(std::move(nibName)) {}

// The page is pushed only when the list sits in a navigation controller; otherwise it is built and
// dropped.
void DetailArtistViewController::openFromArtistList(uikit::ViewController& list, const base::Value& artist) {
    base::Analytics::shared().event("To_ArtistDetail", "艺人详情");
    auto detail = std::make_shared<DetailArtistViewController>();
    detail->artistDict = artist;
    if (auto nav = list.navigationController())
        CustomNavigation::pushViewController(*nav, detail, ViewAnimationTransition::FlipFromLeft);
}

// Before the view is loaded only the flag is stored; customTableView and customCell read it when
// rows are made, so a later change reaches the visible rows through the reload.
void DetailArtistViewController::setIsFromWeiXin(bool v) {
    isFromWeiXin_ = v;
    if (theTableView && isViewLoaded()) theTableView->reloadData();
}

// ---- View ----

// The interface file's views: the name, the two counts and the button beside
// the avatar (10.5, 14.5, 90, 90), and the table under it.
void DetailArtistViewController::buildInterfaceFile() {
    // Needs the root view that the base loadView created, because every width here is taken from
    // its bounds.
    auto root = view();
    const double width = root->bounds().size.width;
    // x = 112 puts the texts right of the avatar, which ends at 10.5 + 90 = 100.5; width - 122
    // leaves a 10-pt right margin.
    artistNameLabel = std::make_shared<Label>(Rect{112, 16, width - 122, 22});
    artistNameLabel->setBackgroundColor(Color::clearColor());
    artistNameLabel->setTextColor(Color::whiteColor());
    artistNameLabel->setFont(Font::boldSystemFont(17));
    root->addSubview(artistNameLabel);
    mvCountLabel = std::make_shared<AttributedLabel>(Rect{112, 42, 90, 18});
    // The subscriber count starts where the MV count's 90 pt end (112 + 90 = 202) and also stops
    // 10 pt short of the right edge.
    userCountLabel = std::make_shared<AttributedLabel>(Rect{202, 42, width - 212, 18});
    for (const auto& label : {mvCountLabel, userCountLabel}) {
        label->setBackgroundColor(Color::clearColor());
        label->setTextColor(kCaptionGrey);
        label->setFont(Font::systemFont(13));
        root->addSubview(label);
    }
    subBtn = Button::buttonWithType(ButtonType::Custom);
    subBtn->setFrame(Rect{112, 70, 104, 30});
    root->addSubview(subBtn);
    // 119 is just under the avatar's bottom edge at 14.5 + 90 = 104.5 and under the button's
    // bottom edge at 70 + 30 = 100.
    const double top = 119;
    theTableView = std::make_shared<TableView>(Rect{0, top, width, root->bounds().size.height - top});
    // Because of the flexible mask, the table still fills the root after viewDidLoad resizes the
    // root to the application frame.
    theTableView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    theTableView->setBackgroundColor(Color::clearColor());
    theTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    root->addSubview(theTableView);
}

void DetailArtistViewController::loadView() {
    DetailBaseViewController::loadView();
    buildInterfaceFile();
}

void DetailArtistViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    auto self = selfAs<DetailArtistViewController>();
    const Rect app = Screen::mainScreen().applicationFrame();
    // The resize comes after the views are built, so the table's autoresizing takes the new
    // height.
    view()->setFrame(app);

    artistHeadImageView = std::make_shared<CachedImageView>(Rect{10.5, 14.5, 90, 90});
    artistHeadImageView->setCallbackOnSetImage(self);
    // On a 90-pt square, a radius of 46, just over half the side, clips the avatar to a circle.
    artistHeadImageView->layer().cornerRadius = kAvatarCornerRadius;
    artistHeadImageView->layer().masksToBounds = true;
    view()->addSubview(artistHeadImageView);

    subObj_ = std::make_shared<ArtistSubObj>();
    subObj_->setDelegate(self);
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named("Title_DetailArtist")));
    detailAritistObjManager = ImageManager::getInstance().managerObj();

    auto line = std::make_shared<ImageView>(Image::named("horizontalLine"));
    // The divider sits at y = 30 inside the table, just under the 30-pt header view, and scrolls
    // with the content.
    line->setFrame(Rect{0, kHeaderHeight, app.size.width, 2});
    theTableView->addSubview(line);

    const double tableWidth = theTableView->frame().size.width;
    auto header = std::make_shared<View>(Rect{0, 0, tableWidth, kHeaderHeight});
    artistNameLabelTips = std::make_shared<AttributedLabel>(Rect{10, 7, tableWidth, 20});
    artistNameLabelTips->setBackgroundColor(Color::clearColor());
    artistNameLabelTips->setTextColor(kCaptionGrey);
    artistNameLabelTips->setFont(Font::systemFont(12));
    artistNameLabelTips->setShadowColor(Color::blackColor());
    artistNameLabelTips->setShadowOffset(Size{0, 1});
    header->addSubview(artistNameLabelTips);
    theTableView->setTableHeaderView(header);

    tableViewControl = TableViewControl::initWithTableView(theTableView, TableViewControl::kFloor);
    tableViewControl->setTableviewControlDelegate(self);
    tableViewControl->setRefreshDelegate(self);

    // The controller is not put in WeChat mode: on this page a thumbnail
    // plays in that mode too, while the cells themselves take the mode.
    cellControl = VideoCellControl::initWithTableView(theTableView, view(), self);
    cellControl->setPlayVideoDelegate(self);
    // dataRequest must exist before pages_, which keeps a reference to it.
    dataRequest = std::make_unique<DataRequest>();
    pages_ = std::make_unique<ListPageFlow>(*this, tableViewControl, *dataRequest);
    pages_->useCount();
    // Captured weakly so the notification centre's block does not keep a page alive after it has
    // been left.
    std::weak_ptr<DetailArtistViewController> weak = self;
    // A subscription of the artist with an unknown outcome: the page asks the server, as after a change of login.
    subStateObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        ArtistSubObj::kStateUnknownNotification, [weak](const base::Notification& note) {
            auto page = weak.lock();
            if (!page) return;
            // One match is enough: the return stops the loop, so an id listed twice still triggers
            // only one loginChanged.
            const long long id = page->artistDict.longLongValue("id");
            for (const auto& unknown : note.userInfo.arrayValue("ids").items())
                if (unknown.longLongValue() == id) return page->loginChanged();
        });

    // When offline at load, the page goes straight to the error view; the stored reply is tried
    // only when dealData runs later, for example from refreshViewData.
    if (DataRequest::isReachable())
        dealData();
    else
        showErrorView(0, std::string(kWeakNetworkText));
}

void DetailArtistViewController::didReceiveMemoryWarning() {
    DetailBaseViewController::didReceiveMemoryWarning();
    // Views still on the page stay owned: the header is drawn again after a
    // subscription. Only views that left the page are let go.
    auto root = view();
    // Each member is reset only when it no longer hangs under the root view. Views still shown
    // keep their owner, because setDetailView writes to them again.
    auto dropIfGone = [&root](auto& v) {
        if (v && !v->isDescendantOf(root.get())) v.reset();
    };
    dropIfGone(artistHeadImageView);
    dropIfGone(artistNameLabel);
    dropIfGone(artistNameLabelTips);
    dropIfGone(mvCountLabel);
    dropIfGone(userCountLabel);
    dropIfGone(subBtn);
    dropIfGone(theTableView);
}

void DetailArtistViewController::clickBackButton(Button&) {
    // 4 answers WeChat when WeChat launched the app and dismisses otherwise; 2 dismisses; any
    // other value pops with a flip, and does nothing without a navigation controller.
    switch (backType) {
        case 4:
            if (ShareConfig::getInstance().isWeixinLaunch)
                sdk::WeChatClient::shared().sendShowMessageResponse();
            else
                dismissModalViewControllerAnimated(true);
            break;
        case 2: dismissModalViewControllerAnimated(true); break;
        default:
            if (auto nav = navigationController())
                CustomNavigation::popViewControllerAnimatedWithTransition(*nav, ViewAnimationTransition::FlipFromRight);
            break;
    }
}

// ---- Header and subscription ----

void DetailArtistViewController::setDetailView(const base::Value& artist) {
    // A missing count label means the header views are not built, or were released, so nothing is
    // drawn.
    if (!artist.isDict() || !mvCountLabel) return;
    const std::string name = artist.stringValue("name");
    artistNameLabel->setText(name);
    mvCountLabel->setText(std::to_string(artist.intValue("videoCount")) + "首MV");
    userCountLabel->setText(std::to_string(artist.intValue("subCount")) + "个人订阅");
    artistNameLabelTips->setText(name + "  的MV");

    const std::string avatar = artist.stringValue("smallAvatar");
    // The image is cleared and the address reset only when the address changes, so a redraw with
    // the same avatar keeps the loaded picture without flicker.
    if (artistHeadImageView->url() != avatar) {
        artistHeadImageView->clear();
        artistHeadImageView->setUrl(avatar);
    }
    // The image manager is asked to load only when there is an address and no picture yet.
    if (detailAritistObjManager && !avatar.empty() && !artistHeadImageView->image())
        detailAritistObjManager->manage(artistHeadImageView);

    // The first place where the count's own text appears in the label is coloured green. If that
    // text is empty or not found, the whole label stays grey.
    highlight(*mvCountLabel, artist["videoCount"].stringValue(), kCountGreen);
    highlight(*userCountLabel, artist["subCount"].stringValue(), kCountGreen);
    for (const auto& label : {mvCountLabel, userCountLabel}) {
        label->setShadowColor(Color::blackColor());
        label->setShadowOffset(Size{0, 1});
    }
    // The name inside the caption is drawn white at 14 pt; the rest keeps the 12-pt grey.
    highlight(*artistNameLabelTips, name, Color::whiteColor(), Font::systemFont(14));

    // The button shows the action still possible: the cancel image while "sub" is true, the
    // subscribe image otherwise. Each has a "_Sel" variant for the pressed state.
    const std::string image = artist.boolValue("sub") ? "Cancel_Subscription_Button" : "Artist_Order_Btn";
    subBtn->setImage(Image::named(image), ControlState::Normal);
    subBtn->setImage(Image::named(image + "_Sel"), ControlState::Highlighted);
    // Setting the target again on every redraw without removing it first would stack handlers, and
    // one tap would then subscribe more than once.
    subBtn->removeTarget(this, ControlEvent::TouchUpInside);
    subBtn->addTarget(selfAs<DetailArtistViewController>(), &DetailArtistViewController::clickSubBtn,
                      ControlEvent::TouchUpInside);
}

void DetailArtistViewController::clickSubBtn(Control&) {
    // The opener's record, which took the state the header shows when the page received it.
    showLoadingView(std::string(artistDict.boolValue("sub") ? "取消订阅中" : "订阅中"));
    subObj_->subArtist(artistDict);
}

// A null result is ignored and leaves the loading view up; the outcome then comes through one of
// the other callbacks.
void DetailArtistViewController::subSuccess(const base::Value& success) {
    if (success.isNull()) return;
    hideLoadingView();
    // The action has told the rows showing the artist.
    setDetailView(artistDict);
    auto tip = std::make_shared<KRMUIAlertView>();
    tip->setType(0);
    // The title follows the result's "subState": true picks the cancellation text, false the
    // subscription text.
    tip->setTitle(success.boolValue("subState") ? "取消订阅成功" : "订阅成功");
    tip->show();
}

void DetailArtistViewController::takeSubscriptionState(const base::Value& shown) {
    // There is nothing to copy when either value is not a dictionary or when both are the same
    // object.
    if (!shown.isDict() || !artistDict.isDict() || shown.sameObject(artistDict)) return;
    const bool sub = shown.boolValue("sub");
    // Example: the row holds sub=false, subCount=10 and the reply shows sub=true, subCount=11.
    // Both keys are copied and "refreshCell" is posted. Without a "subCount" in the reply, only
    // "sub" is compared and copied.
    const bool changed = artistDict.boolValue("sub") != sub ||
                         (shown.has("subCount") && artistDict.longLongValue("subCount") != shown.longLongValue("subCount"));
    // When nothing differs, no notification is posted, so the opener's list is not redrawn for
    // nothing.
    if (!changed) return;
    artistDict.set("sub", base::Value(sub));
    if (shown.has("subCount")) artistDict.set("subCount", base::Value(shown.longLongValue("subCount")));
    base::NotificationCenter::defaultCenter().post(kRefreshCellNotification);
}

void DetailArtistViewController::subError(const base::Value& error) {
    hideLoadingView();
    AlertErrorObj::alertErrorInfo(messageOf(error));
}

void DetailArtistViewController::subOutcomeUnknown() {
    // Nothing to tell: the rows and the page ask the service what it holds.
    hideLoadingView();
}

void DetailArtistViewController::managedImageSet(CachedImageView& view) { view.setImageCorner(); }

void DetailArtistViewController::managedImageCancelled(CachedImageView&) {}

// ---- Pages ----

std::string DetailArtistViewController::artistKey() const { return artistDict["id"].stringValue(); }

// Order of sources: a pending subscription write, then the reply cache, then the network, then the
// error view.
void DetailArtistViewController::dealData() {
    // Until its answer, neither the cached reply nor the server's can say whether the user subscribes.
    if (!subObj_->writing() && subscriptionWait_.waitFor(ArtistSubObj::writeKey(artistDict), [this] { dealData(); })) {
        scheduled_.cancel("cachedReply");
        pages_->drop();
        showLoadingView();
        return;
    }
    base::Value stored = ShareMemCache::getInstance().detailArtistInfoArtistId(artistDict.longLongValue("id"));
    if (!stored.isNull()) {
        // The stored reply wins over a page still on its way.
        pages_->drop();
        showLoadingView();
        std::weak_ptr<DetailArtistViewController> weak = selfAs<DetailArtistViewController>();
        // The stored reply is shown as a first page at offset 0, so the header and the total are
        // taken from it.
        const ListPageRequest request{artistKey(), 0, ListPageRequest::Kind::FirstPage};
        // The reply is captured by value and the page weakly, so a page left within the delay is
        // not kept alive and nothing is shown.
        scheduled_.after(kCachedReplyDelay, [weak, stored, request] {
            if (auto self = weak.lock()) self->dealWithSuccessData(stored, request);
        }, "cachedReply");
        return;
    }
    if (DataRequest::isReachable()) {
        showLoadingView();
        refreshNewestData();
        return;
    }
    // No cached reply and no network: the error view replaces the spinner.
    showErrorView(0, std::string(kWeakNetworkText));
    hideLoadingView();
}

void DetailArtistViewController::refreshNewestData() {
    showLoadingView();
    // The table control gets 0 for a first page, and refreshMoreData sets 1 for a further page.
    tableViewControl->refreshState = 0;
    sendPage({artistKey(), 0, ListPageRequest::Kind::FirstPage});
}

void DetailArtistViewController::refreshMoreData() {
    tableViewControl->refreshState = 1;
    sendPage(pages_->nextPage());
}

void DetailArtistViewController::sendPage(const ListPageRequest& request) {
    // Cancelling first stops a stored reply that is still scheduled from landing after, and over,
    // this request's answer.
    scheduled_.cancel("cachedReply");
    pages_->begin(request);
    // First pages and pull-downs both ask artist/show.json without an offset; only a pull-up asks
    // the list path with the request's offset.
    const bool first = request.kind != ListPageRequest::Kind::PullUp;
    // An artist without an "id" is asked for with an empty artistId.
    base::Value params = base::Value::dict({{"artistId", artistDict.has("id") ? artistDict["id"] : base::Value("")}});
    if (!first) params.set("offset", request.offset);
    std::weak_ptr<DetailArtistViewController> weak = selfAs<DetailArtistViewController>();
    dataRequest->sendWithError(
        shared_from_this(), ShareConfig::apiBase() + (first ? kShowPath : kListPath) + "#GET#TOKEN", params,
        [weak, request](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSuccess(reply, request);
        },
        [weak, request](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestError(failed, request);
        });
}

void DetailArtistViewController::requestSuccess(const base::Value& reply, const ListPageRequest& request) {
    base::Value success = reply.dictValue("success");
    // An "error" key or a missing "success" is a server failure: the rows already listed stay.
    if (reply.has("error") || success.isNull()) {
        // The pull that asked ends too, so the footer takes the next pull; the rows stay.
        pages_->serverError(reply, request);
        return;
    }
    pages_->answered();
    // Only first-page replies are stored, because they carry the artist; pull-ups would overwrite
    // them with a later page.
    if (request.kind != ListPageRequest::Kind::PullUp)
        ShareMemCache::getInstance().setDetailArtistCache(success, artistDict.longLongValue("id"));
    dealWithSuccessData(success, request);
}

void DetailArtistViewController::requestError(const std::shared_ptr<net::Request>& failed,
                                              const ListPageRequest& request) {
    pages_->failed(failed, request);
}

void DetailArtistViewController::dealWithSuccessData(const base::Value& success, const ListPageRequest& request) {
    if (success.isNull()) return;
    hideLoadingView();
    hideErrorView();
    artistDetailDict = success;
    if (request.kind != ListPageRequest::Kind::PullUp) {
        const long long total = success["artist"].longLongValue("videoCount");
        // A negative count is clamped, so a videoCount of -1 gives a total of 0.
        tableViewControl->totalCount = total < 0 ? 0 : static_cast<unsigned>(total);
        // The opener's row is synced before the header is drawn, so the row and the button show
        // the same state.
        takeSubscriptionState(success["artist"]);
        setDetailView(success["artist"]);
    }
    // Counted before the table asks whether there is more.
    pages_->shown(request, success.arrayValue("videos").size());
    tableViewControl->tableViewSucessRequest(success, request);
    // The cell controller gets the engine's rows after the engine has added this page, so a row
    // index means the same video to both.
    cellControl->dataAry = tableViewControl->dataAry;
}

void DetailArtistViewController::reloadFloorRefresh() {
    auto self = selfAs<DetailArtistViewController>();
    // ListPageFlow gets both ways to ask: resending a given request through sendPage, or starting
    // the next page through refreshMoreData.
    pages_->pull(ListPageRequest::Kind::PullUp, true, [self](const ListPageRequest& r) { self->sendPage(r); },
                 [self] { self->refreshMoreData(); });
}

// The list engine's resend of a failed first request (the page has no pull-down).
void DetailArtistViewController::reloadHeadRefresh() {
    auto self = selfAs<DetailArtistViewController>();
    pages_->pull(ListPageRequest::Kind::PullDown, true, [self](const ListPageRequest& r) { self->sendPage(r); },
                 [self] { self->refreshNewestData(); });
}

void DetailArtistViewController::refreshFail(const std::shared_ptr<net::Request>& failed) { pages_->refreshFail(failed); }

void DetailArtistViewController::refreshViewData() { dealData(); }

void DetailArtistViewController::loginChanged() {
    // pages_ is null until viewDidLoad, so a login change before that has nothing to redo.
    if (!pages_) return;
    subscriptionWait_.stop();  // dealData waits again if it must
    // A page under way was asked with the former token.
    scheduled_.cancel("cachedReply");
    pages_->drop();
    dealData();
}

// ---- Rows ----

std::shared_ptr<TableViewCell> DetailArtistViewController::customTableView(TableView& table, const IndexPath&) {
    // A reused cell loses its old thumbnail, so the previous row's picture does not show while the
    // new one loads.
    std::shared_ptr<VideoTableViewCell> cell =
        std::dynamic_pointer_cast<VideoTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (cell)
        cell->videoHeadImage->clear();
    else
        cell = ExpandVideoTableViewCell::initWithStyle(TableViewCellStyle::Default, kCellIdentifier, isFromWeiXin_);
    // Set on both paths because setIsFromWeiXin can change the flag after a cell was made.
    cell->setIsFromWeixin(isFromWeiXin_);
    return cell;
}

void DetailArtistViewController::customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    auto videoCell = std::dynamic_pointer_cast<VideoTableViewCell>(cell);
    cellControl->managerTheCell(videoCell, ip);
    // Set again after managerTheCell, so the flag holds whatever that call set on the cell.
    if (videoCell) videoCell->setIsFromWeixin(isFromWeiXin_);
}

bool DetailArtistViewController::customCellDataAry(base::Value& rows, const base::Value& success) {
    // appendNew receives the rows already listed along with the reply's "videos".
    PageCount::appendNew(rows, tableViewControl->dataAry, success.arrayValue("videos"));
    return true;
}

bool DetailArtistViewController::didSelectRowAtIndexPath(const IndexPath& ip) {
    // In WeChat mode, and for a row outside the list, a tap opens nothing but still counts as
    // handled.
    if (isFromWeiXin_) return true;
    if (ip.row < 0 || ip.row >= static_cast<int>(tableViewControl->dataAry.size())) return true;
    base::Analytics::shared().event("To_MVDetail", kAnalyticsLabel);
    auto detail = std::make_shared<DetailMVViewController>("DetailMVViewController");
    detail->setDetailViewDict(tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
    // This page becomes the remembered list screen, so the MV page's back button can return
    // straight here.
    ShareConfig::getInstance().setSharePopViewController(selfAs<ViewController>());
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
    return true;
}

void DetailArtistViewController::playVideoCellRow(int row) {
    // An index outside the loaded rows plays nothing.
    if (row < 0 || row >= static_cast<int>(tableViewControl->dataAry.size())) return;
    base::Analytics::shared().event("Play_Movie", kAnalyticsLabel);
    auto player = KRMMoviePlayerViewController::initWithDataDict(tableViewControl->dataAry[static_cast<size_t>(row)], 0);
    presentModalViewController(player, true);
}
