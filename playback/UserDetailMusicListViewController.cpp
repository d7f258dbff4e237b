/*
 * Shows one 澜单 for its owner: a header with the title, the MV count and a play-all button, a table
 * of MV rows, and a bottom bar for favouriting and sharing. It loads the detail from the reply
 * cache after a short delay or from the server through ListPageFlow, and shows it with
 * dealWithSuccessData. In edit mode the user can rename the list, reorder its rows and delete
 * rows, and the change is sent with WriteRequest. The working rows live in
 * tableViewControl->dataAry, which the cell controller shares. backupDataAry and
 * backupUserDetailDict keep what was last shown, so an edit can be undone and a save can be
 * rebased. isBatchEdit and saving_ block loads that would replace the rows while an edit or save
 * is under way. viewDidLoad must run before any load, since refreshDataTable returns early until
 * the view exists.
 */
#include "playback/UserDetailMusicListViewController.h"

#include <cstdio>
#include <vector>

#include "base/Analytics.h"
#include "catalogue/DetailMVViewController.h"
#include "core/ImageManager.h"
#include "core/PageCount.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "net/FormEncoding.h"
#include "net/Request.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "ui/AlertErrorObj.h"
#include "ui/AlertInputRules.h"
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
#include "uikit/TextInput.h"

using namespace uikit;

namespace {
// Takes exactly one %s, the list title; clickedButtonAtIndex sizes its buffer from this format's
// length plus the title's length.
constexpr const char* kShareTextFormat = "我正在使用#汐·澜声坊 免流量客户端# 观看澜单《%s》,好音乐好应用，推荐给大家！";
// Analytics labels, read only when the share index falls between ShareUtil::kSina and
// ShareUtil::kRenren.
const char* const kNetworkTitles[] = {"新浪微博", "QQ空间", "腾讯微博", "人人网"};
// The table starts this far down, below the title and count labels, and its height loses this much
// plus 44 for the bottom bar.
constexpr double kHeaderHeight = 70;

// A value the server may have left null reads as empty text.
std::string textOf(const base::Value& dict, const char* key) {
    // A missing key and an explicit null both come back as empty text here.
    const base::Value v = dict[key];
    return v.isNull() ? std::string() : v.stringValue();
}

// A new array holding the same row dictionaries.
base::Value copyRows(const base::Value& rows) {
    // Because the result is its own array, removing or moving entries in the working rows later
    // leaves this copy's order unchanged.
    base::Value out = base::Value::array();
    for (const auto& row : rows.items()) out.append(row);
    return out;
}

// The working rows become these, in place: the cell controller shares the array.
void replaceRows(base::Value& rows, const base::Value& with) {
    // If with is empty the shared array ends up empty. It is never swapped for another array
    // object.
    rows.clear();
    for (const auto& row : with.items()) rows.append(row);
}

// The same MVs in the same order.
bool sameIds(const base::Value& rows, const base::Value& other) {
    // Only ids are compared, so rows with the same ids in the same order count as equal even if
    // other fields differ; a different length is unequal at once.
    if (rows.size() != other.size()) return false;
    for (size_t i = 0; i < rows.size(); ++i)
        if (PageCount::idOf(rows[i]) != PageCount::idOf(other[i])) return false;
    return true;
}

// Strips spaces and tabs only, e.g. "  ab \t" gives "ab"; text made only of blanks gives empty
// text.
std::string trimBlanks(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// What a save changes, apart from the page: the save outlives it.
struct SaveTarget {
    // At 0 or below, applySaved leaves the reply cache alone.
    long long id = 0;
    std::string title;
    long long videoCount = 0;
    base::Value rows;      // the rows saved, in order
    base::Value playlist;  // the list's own row (the dictionary the page was opened with)
    base::Value detail;    // the detail the page showed, as the reply cache keeps it
};

// The server holds the save: the list's row and the cached detail take it, and the list reloads.
void applySaved(SaveTarget& saved) {
    // The list's row and the cached detail both take the saved title and count, so views built
    // from either agree with the server.
    saved.playlist.set("title", saved.title);
    saved.playlist.set("videoCount", saved.videoCount);
    saved.detail.set("title", saved.title);
    saved.detail.set("videoCount", saved.videoCount);
    // The detail gets a fresh array of the saved rows, not the array the page is still editing.
    saved.detail.set("videos", copyRows(saved.rows));
    // The notification goes out even when nothing was cached, so open lists reload either way.
    if (saved.id > 0) ShareMemCache::getInstance().setDetailVideoListCache(saved.detail, saved.id);
    base::NotificationCenter::defaultCenter().post(UserDetailMusicListViewController::kListRefreshNotification);
}

// A save that may or may not have reached the server: what shows the 澜单 asks the server again.
void forgetUnknownSave(long long id) {
    // With the entry gone, the next refreshDataTable finds no cached dict and sends a server load
    // instead.
    ShareMemCache::getInstance().removeDetailVideoListCache(id);
    base::NotificationCenter::defaultCenter().post(UserDetailMusicListViewController::kListRefreshNotification);
}
}  // namespace

// Only forwards the nib name; every view and helper is built in viewDidLoad.
UserDetailMusicListViewController::UserDetailMusicListViewController(std::string nibName)
    : UserDetailBaseViewController(std::move(nibName)) {}

UserDetailMusicListViewController::~UserDetailMusicListViewController() {
    // Clears the share helper's delegate so it cannot call back into a destroyed controller.
    if (shareUtil) shareUtil->setDelegate(nullptr);
}

// ---- View ----

void UserDetailMusicListViewController::viewDidLoad() {
    UserDetailBaseViewController::viewDidLoad();
    // Every button, notification and timer callback below captures the weak pointer, so none of
    // them keeps the page alive.
    auto self = selfAs<UserDetailMusicListViewController>();
    std::weak_ptr<UserDetailMusicListViewController> weak = self;
    const Rect app = Screen::mainScreen().applicationFrame();
    const double width = app.size.width, height = app.size.height;
    view()->setFrame(app);

    // A page opened from Weixin gets no edit button, so editButton stays null and showBarButton
    // ignores it.
    if (!isFromWeixin_) {
        editButton = addEditBarButton([weak] {
            if (auto s = weak.lock()) s->editTableView();
        });
        updateEditButton();  // nothing to edit before the detail is shown
    }
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named("Title_MVListDetail")));

    // The head of the page: title, count, play-all; the rename bar over them in edit mode.
    titleLabel = std::make_shared<Label>(Rect{12, 10, width - 90, 22});
    titleLabel->setTextColor(Color::whiteColor());
    titleLabel->setBackgroundColor(Color::clearColor());
    view()->addSubview(titleLabel);
    // This label and the next two sit side by side on one line at x 12, 42 and 82, with the number
    // in the middle.
    favoritesLabel = std::make_shared<Label>(Rect{12, 40, 30, 16});
    favoritesLabel->setText("共有");
    favoritesLabel->setTextColor(Color::rgb255(117, 117, 117));
    favoritesLabel->setBackgroundColor(Color::clearColor());
    view()->addSubview(favoritesLabel);
    videoCountLabel = std::make_shared<Label>(Rect{42, 40, 40, 16});
    videoCountLabel->setTextColor(Color::rgb255(112, 144, 31));
    videoCountLabel->setBackgroundColor(Color::clearColor());
    view()->addSubview(videoCountLabel);
    countLabel = std::make_shared<Label>(Rect{82, 40, 40, 16});
    countLabel->setText("首MV");
    countLabel->setTextColor(Color::rgb255(117, 117, 117));
    countLabel->setBackgroundColor(Color::clearColor());
    view()->addSubview(countLabel);
    playButton = Button::buttonWithType(ButtonType::Custom);
    playButton->setFrame(Rect{width - 66, 8, 54, 54});
    playButton->setImage(Image::named("PlayButton"), ControlState::Normal);
    playButton->setImage(Image::named("PlayButtonLight"), ControlState::Highlighted);
    playButton->addAction([weak](Control&) {
        if (auto s = weak.lock()) s->clickPlayListButton();
    }, ControlEvent::TouchUpInside);
    // Stays hidden until showRowControls finds rows and no edit under way.
    playButton->setHidden(true);
    view()->addSubview(playButton);

    // The rename bar is hidden until setEdit. Its field reports each keystroke to
    // shouldChangeCharactersInRange, and the Return key sends textInputFinished.
    inputView = KRMUIInputView::create(Rect{4, 5, 311, 34});
    inputView->setHidden(true);
    auto field = inputView->fieldText();
    field->setDelegate(self);
    field->addAction([weak](Control&) {
        if (auto s = weak.lock()) s->textInputFinished();
    }, ControlEvent::EditingDidEndOnExit);
    view()->addSubview(inputView);

    // The table fills the space between the header and the bottom bar.
    theTableView = std::make_shared<TableView>(Rect{0, kHeaderHeight, width, height - 44 - kHeaderHeight});
    theTableView->setBackgroundColor(Color::rgb255(25, 25, 25));
    theTableView->setBackgroundView(std::make_shared<ImageView>(Image::named("backgroundView")));
    theTableView->setSeparatorColor(Color::clearColor());
    view()->addSubview(theTableView);

    imageManager_ = ImageManager::getInstance().managerObj();
    // Inside a tab bar controller the cell controller is given the tab bar; otherwise it gets the
    // page's view.
    ViewPtr showIn = view();
    if (auto nav = navigationController())
        if (auto tabs = nav->tabBarController()) showIn = tabs->tabBar();
    cellControl = VideoCellControl::initWithTableView(theTableView, showIn, self);
    cellControl->isFromWeixin = isFromWeixin_;
    cellControl->setPlayVideoDelegate(self);
    favPlayList = FavObj::initWithTheViewController(self, 1);

    // Editing and moving rows are allowed unless the page came from Weixin.
    tableViewControl = CoreDataTableViewController::initWithTableView(theTableView, 0);
    tableViewControl->setEditTableViewDelegate(self);
    tableViewControl->setTableviewControlDelegate(self);
    tableViewControl->setRefreshDelegate(self);
    tableViewControl->isEdit = !isFromWeixin_;
    tableViewControl->isCanMove = !isFromWeixin_;
    tableViewControl->cellHeight = kRowHeight;
    // Both controllers now refer to the same rows; dealWithSuccessData repeats this after each
    // fill.
    cellControl->dataAry = tableViewControl->dataAry;

    // The bar starts invisible and showRowControls fades it in once rows are shown.
    bottomBar = DetailBottomBar::initWithFrame(DetailBottomBar::frameAtBottom(app),
                                               isFromWeixin_ ? DetailBottomBar::kWeixinMode : DetailBottomBar::kPlaylistPage);
    bottomBar->setDelegate(self);
    bottomBar->setAlpha(0);
    view()->addSubview(bottomBar);

    // The save callbacks post this notification when the page has gone or was cancelled, so an
    // open page of the list reloads.
    refreshObserver_ = base::NotificationCenter::defaultCenter().addObserver(kRefreshNotification,
                                                                             [weak](const base::Notification&) {
                                                                                 if (auto s = weak.lock()) s->refreshDataTable();
                                                                             });
    // pages_ keeps references to this controller and to the request object, so the request object
    // is created first and must outlive pages_.
    dataRequest = std::make_unique<DataRequest>();
    pages_ = std::make_unique<ListPageFlow>(*this, tableViewControl, *dataRequest);
    // Only a notice; viewWillAppear still tries to load.
    if (!DataRequest::isReachable()) showErrorView(0, std::string(kWeakNetworkText));
}

void UserDetailMusicListViewController::viewWillAppear(bool animated) {
    UserDetailBaseViewController::viewWillAppear(animated);
    // Every appearance reloads, subject to the guards in refreshDataTable.
    refreshDataTable();
}

void UserDetailMusicListViewController::refreshViewData() { refreshDataTable(); }

void UserDetailMusicListViewController::loginChanged() {
    // The pending cached display and any page load in flight belong to the old login, so both are
    // stopped before the state is cleared.
    scheduled_.cancel("cachedDetail");
    pages_->drop();
    // Unsaved edits cannot go to another login's 澜单; a save under way is the
    // user's own write and is left to finish.
    if (isBatchEdit && !saving_) setNoEdit();
    // A non-dict here makes refreshDataTable return at once until a new list dictionary is set.
    userPlayListDict_ = base::Value();
    backupUserDetailDict = base::Value::dict();
    backupDataAry = base::Value::array();
    tableViewControl->forgetRows();
    titleLabel->setText("");
    showCount(0);
    playButton->setHidden(true);
    bottomBar->setAlpha(0);
    detailShown_ = false;  // nothing shown that could be edited
    updateEditButton();
}

// ---- Loading ----

void UserDetailMusicListViewController::refreshDataTable() {
    // Forgotten with the login it belonged to: nothing to load.
    if (!isViewLoaded() || !userPlayListDict_.isDict()) return;
    // The working rows of an edit or a save under way are not replaced.
    if (isBatchEdit || saving_) return;
    // waitFor returns true while a write under this list's key is pending and takes this method as
    // the callback, so the load reruns after the write.
    if (rowsWriteWait_.waitFor(writeKey(playlistId()), [this] { refreshDataTable(); })) {
        // A save of this 澜单 from a page since left, or an add: the page loads
        // after it, and the rows shown are not edited meanwhile.
        showLoadingView(std::string(kSavingText));
        updateEditButton();
        return;
    }
    showLoadingView();
    // With no cached dict the first page is requested from the server, keyed by the list id as
    // text.
    tableViewControl->refreshState = 0;
    const base::Value cached = ShareMemCache::getInstance().detailInfoVideoListId(playlistId());
    if (!cached.isDict()) {
        sendLoad({std::to_string(playlistId()), 0, ListPageRequest::Kind::FirstPage});
        return;
    }
    // The cached detail wins over a load still on its way.
    pages_->drop();
    std::weak_ptr<UserDetailMusicListViewController> weak = selfAs<UserDetailMusicListViewController>();
    // The delay is keyed "cachedDetail" so loginChanged, sendLoad and refreshUpdateData can cancel
    // it. The flags are checked again because an edit or save may start during the delay.
    scheduled_.after(kCachedDetailDelay, [weak, cached] {
        auto self = weak.lock();
        if (!self || self->isBatchEdit || self->saving_) return;
        self->backupUserDetailDict = cached;
        self->dealWithSuccessData(cached);
    }, "cachedDetail");
}

void UserDetailMusicListViewController::sendLoad(const ListPageRequest& request) {
    // Cancelling the pending cached display keeps stale cached rows from overwriting the server
    // reply when they arrive later.
    scheduled_.cancel("cachedDetail");
    pages_->begin(request);
    std::weak_ptr<UserDetailMusicListViewController> weak = selfAs<UserDetailMusicListViewController>();
    // Both handlers get back the request they answer, so pages_ can match the reply to the kind of
    // load.
    dataRequest->sendWithError(
        shared_from_this(), ShareConfig::contentBase() + kShowPath + "#GET#",
        base::Value::dict({{"id", userPlayListDict_["id"]}}),
        [weak, request](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSucess(reply, request);
        },
        [weak, request](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestError(failed, request);
        });
}

// Replies during an edit or save are dropped after pages_ is told they came. The loading view is
// hidden only when no save owns it.
bool UserDetailMusicListViewController::dropsLoadReply() {
    if (!isBatchEdit && !saving_) return false;
    pages_->answered();
    if (!saving_) hideLoadingView();
    return true;
}

void UserDetailMusicListViewController::requestSucess(const base::Value& reply, const ListPageRequest& request) {
    if (dropsLoadReply()) return;
    // A usable reply has a dictionary under "success"; an "error" key or anything else goes to
    // pages_->serverError with the edit button re-checked.
    const base::Value detail = reply.dictValue("success");
    if (reply.has("error") || !detail.isDict()) {
        pages_->serverError(reply, request);
        updateEditButton();
        return;
    }
    pages_->answered();
    // The shown detail is kept as the base a later save copies into SaveTarget::detail, and is
    // cached only for a positive id.
    backupUserDetailDict = detail;
    dealWithSuccessData(detail);
    if (playlistId() > 0) ShareMemCache::getInstance().setDetailVideoListCache(detail, playlistId());
}

void UserDetailMusicListViewController::requestError(const std::shared_ptr<net::Request>& failed,
                                                     const ListPageRequest& request) {
    if (dropsLoadReply()) return;
    pages_->failed(failed, request);
}

// Pull-to-refresh does nothing during an edit or save. Otherwise pages_ decides how to reload,
// calling back with its own request or with a first-page load for this list.
void UserDetailMusicListViewController::reloadHeadRefresh() {
    if (isBatchEdit || saving_) return;
    auto self = selfAs<UserDetailMusicListViewController>();
    pages_->pull(ListPageRequest::Kind::FirstPage, true, [self](const ListPageRequest& r) { self->sendLoad(r); },
                 [self] { self->sendLoad({std::to_string(self->playlistId()), 0, ListPageRequest::Kind::FirstPage}); });
}

// The edit button is re-checked first, since mayEdit depends on what is shown.
void UserDetailMusicListViewController::refreshFail(const std::shared_ptr<net::Request>& failed) {
    updateEditButton();
    pages_->refreshFail(failed);
}

void UserDetailMusicListViewController::dealWithSuccessData(const base::Value& detail) {
    // Non-dict detail is ignored, leaving the loading view and rows as they were.
    if (!detail.isDict()) return;
    hideErrorView();
    hideLoadingView();
    const std::string title = textOf(detail, "title");
    // The dictionary the page was opened with (the list's row) follows what the server holds.
    if (detail.has("title")) userPlayListDict_.set("title", title);
    if (detail.has("videoCount")) userPlayListDict_.set("videoCount", detail["videoCount"]);
    titleLabel->setText(title);
    inputView->fieldText()->setText(title);
    // The table controller becomes the table's delegate and data source only once a detail is in
    // hand.
    theTableView->setDelegate(tableViewControl);
    theTableView->setDataSource(tableViewControl);
    tableViewControl->refreshState = 0;
    tableViewControl->tableViewSucessRequest(detail);
    // The count comes from the detail's videoCount, not from the number of rows received.
    showCount(detail.intValue("videoCount"));
    // This copy is the baseline that rowsEqualBackup, recoverDetailViewData and the save's rebase
    // compare against.
    backupDataAry = copyRows(tableViewControl->dataAry);
    cellControl->dataAry = tableViewControl->dataAry;
    setContentHeight();
    detailShown_ = true;
    updateEditButton();
    showRowControls();
}

void UserDetailMusicListViewController::showRowControls() {
    // The bar and play button show only when there are rows and the table is not being edited.
    const bool shown = rows() > 0 && !isBatchEdit && !(theTableView && theTableView->isEditing());
    if (bottomBar) bottomBar->setAlpha(shown ? 1 : 0);
    // A page from Weixin never shows the play button.
    if (playButton) playButton->setHidden(!shown || isFromWeixin_);
}

void UserDetailMusicListViewController::showCount(int count) {
    // videoCount_ is what updateData and the save compare and send; the label only displays it.
    videoCount_ = count;
    videoCountLabel->setText(std::to_string(count));
}

void UserDetailMusicListViewController::setContentHeight() {
    // For example, 3 rows give a content height of 3 × kRowHeight + kBarRoom, leaving room under
    // the last row for the bar.
    theTableView->setContentSize(Size{theTableView->frame().size.width, kRowHeight * static_cast<double>(rows()) + kBarRoom});
}

// ---- Rows ----

void UserDetailMusicListViewController::tableViewDataCount(TableView& table, long dataCount) {
    // The empty-state view is built once and reused on later empty counts.
    if (dataCount == 0) {
        if (!noDataView) {
            noDataView = NoDataView::create(Rect{0, 0, 320, 368});
            noDataView->setImage(Image::named("Nodata"));
            noDataView->setFirstText(kEmptyText);
            noDataView->setOffImage(Image::named("addVideo"));
            noDataView->setIsIcon(true);
            noDataView->setSecondText(kEmptyHintText);
        }
        table.setBackgroundView(noDataView);
    } else if (table.backgroundView() == noDataView || !table.backgroundView()) {
        table.setBackgroundView(std::make_shared<ImageView>(Image::named("backgroundView")));
    }
    showRowControls();
}

std::shared_ptr<TableViewCell> UserDetailMusicListViewController::customTableView(TableView& table, const IndexPath&) {
    // A reused cell has its head image cleared so the previous row's picture does not show while
    // the new one loads.
    auto cell = std::dynamic_pointer_cast<VideoTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (cell)
        cell->videoHeadImage->clear();
    else
        cell = ExpandVideoTableViewCell::initWithStyle(TableViewCellStyle::Default, kCellIdentifier, isFromWeixin_);
    return cell;
}

void UserDetailMusicListViewController::customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    // Index paths outside the current rows are skipped, since the rows may shrink under the table.
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows()) return;
    cellControl->managerTheCell(std::dynamic_pointer_cast<VideoTableViewCell>(cell), ip);
}

bool UserDetailMusicListViewController::customCellDataAry(base::Value& list, const base::Value& success) {
    // Only dictionary entries of "videos" become rows; the method always reports success.
    for (const auto& mv : success.arrayValue("videos").items())
        if (mv.isDict()) list.append(mv);
    return true;
}

bool UserDetailMusicListViewController::didSelectRowAtIndexPath(const IndexPath& ip) {
    // From Weixin or out of range, a tap does nothing but still reports it was handled.
    if (isFromWeixin_ || ip.row < 0 || static_cast<size_t>(ip.row) >= rows()) return true;
    auto nav = navigationController();
    if (!nav) return true;
    base::Analytics::shared().event("To_MVDetail", kAnalyticsLabel);
    auto detail = std::make_shared<DetailMVViewController>("DetailMVViewController");
    detail->setDetailViewDict(tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
    detail->isFromWeixin = isFromWeixin_;
    detail->backType = 1;
    // The page is registered with ShareConfig before the MV detail page is pushed.
    ShareConfig::getInstance().setSharePopViewController(selfAs<UserDetailMusicListViewController>());
    nav->pushViewController(detail, true);
    return true;
}

// ---- Playing ----

void UserDetailMusicListViewController::playVideoCellRow(int row) {
    // Nothing plays while the table is being edited or when the row is out of range. The player
    // gets the whole list dictionary and the row to start from.
    if (isFromWeixin_ || theTableView->isEditing() || row < 0 || static_cast<size_t>(row) >= rows()) return;
    base::Analytics::shared().event("Play_Movie", kAnalyticsLabel);
    auto player = KRMMoviePlayerViewController::initWithDataDict(userPlayListDict_, 1);
    player->setCurrentPlay(row);
    presentModalViewController(player, true);
}

// Play-all starts at row 0; with no rows playVideoCellRow returns without playing.
void UserDetailMusicListViewController::clickPlayListButton() { playVideoCellRow(0); }

void UserDetailMusicListViewController::clickBackButton(Button&) {
    // setEdit turns the back button into Cancel, so in edit mode it undoes the edit instead of
    // leaving.
    if (leftCancels_) {
        clickCancelBtn();
        return;
    }
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    // With more than two controllers on the stack, it goes back to the second one; otherwise it
    // pops one level.
    if (stack.size() > 2)
        CustomNavigation::popViewController(*nav, stack[1], ViewAnimationTransition::FlipFromRight);
    else
        CustomNavigation::popViewControllerAnimatedWithTransition(*nav, ViewAnimationTransition::FlipFromRight);
}

// ---- The bar and sharing ----

void UserDetailMusicListViewController::bottomButtonTouched(int code) {
    // Code 1 favourites the whole list; every other code goes to DetailShare's share handling.
    if (code == 1) {
        base::Analytics::shared().event("Fav_Moive", kAnalyticsLabel);
        if (!userPlayListDict_.isNull() && favPlayList) favPlayList->favVideo(userPlayListDict_);
        return;
    }
    DetailShare::barShareButton(
        code, kAnalyticsLabel, [this] { showShareActionSheet(); }, [this] { publishWeixin(); },
        [this] { publishFromWeixin(); });
}

void UserDetailMusicListViewController::showShareActionSheet() {
    if (userPlayListDict_.isNull()) return;
    DetailShare::showSheet(kShareSheetTitle, selfAs<UserDetailMusicListViewController>(), view());
}

void UserDetailMusicListViewController::clickedButtonAtIndex(ActionSheet&, int index) {
    if (userPlayListDict_.isNull()) return;
    DetailShare::Values values;
    values.title = textOf(userPlayListDict_, "title");
    values.thumbnail = textOf(userPlayListDict_, "thumbnailPic");
    values.description = kShareDescription;
    values.link = ShareConfig::webSite() + "playlist/" + textOf(userPlayListDict_, "id");
    // The buffer always fits: %s adds the title's bytes but removes its own two, e.g. a 3-byte
    // title needs format length + 1 and gets format length + 4.
    std::vector<char> buffer(std::char_traits<char>::length(kShareTextFormat) + values.title.size() + 1);
    std::snprintf(buffer.data(), buffer.size(), kShareTextFormat, values.title.c_str());
    values.text = buffer.data();
    // shareUtil is replaced only when a share helper comes back.
    if (auto share = DetailShare::shareToNetwork(selfAs<UserDetailMusicListViewController>(), index, values))
        shareUtil = share;
    // Outside the network range the analytics label is empty, so kNetworkTitles is not read.
    const bool network = index >= ShareUtil::kSina && index <= ShareUtil::kRenren;
    base::Analytics::shared().event("Share_Type", network ? kNetworkTitles[index] : "");
}

void UserDetailMusicListViewController::shareNoAuthorize(int type) {
    DetailShare::askToLink(selfAs<UserDetailMusicListViewController>(), type);
}

void UserDetailMusicListViewController::publishWeixin() { sendToWeixin(false); }

void UserDetailMusicListViewController::publishFromWeixin() { sendToWeixin(true); }

void UserDetailMusicListViewController::sendToWeixin(bool answeringWeixin) {
    if (userPlayListDict_.isNull()) return;
    // Without a share helper nothing is sent. The helper is kept in shareUtil so the destructor
    // can clear its delegate.
    auto share = DetailShare::weixinShare(selfAs<UserDetailMusicListViewController>(), answeringWeixin);
    if (!share) return;
    shareUtil = share;
    const std::string title = textOf(userPlayListDict_, "title");
    const std::string description = textOf(userPlayListDict_, "description");
    const std::string link = ShareConfig::apiBasePlain() + "weixin/playlist?pid=" + textOf(userPlayListDict_, "id");
    // The thumbnail load handle is kept on the page.
    thumbnailLoad_ = DetailShare::sendToWeixinWithThumbnail(shareUtil, answeringWeixin, title, description, imageManager_,
                                                            textOf(userPlayListDict_, "thumbnailPic"), link);
}

// ---- Editing ----

void UserDetailMusicListViewController::showBarButton(const std::shared_ptr<Button>& button, const std::string& normal,
                                                      const std::string& highlighted) {
    // A null button is ignored, as editButton is when the page came from Weixin.
    if (!button) return;
    button->setImage(Image::named(normal), ControlState::Normal);
    button->setImage(Image::named(highlighted), ControlState::Highlighted);
}

void UserDetailMusicListViewController::setRightButtonEnabled(bool enabled) {
    if (auto item = navigationItem()->rightBarButtonItem()) CoreDataTableViewController::setBarButtonEnabled(item, enabled);
}

bool UserDetailMusicListViewController::mayEdit() const {
    // Rows from before a write of the 澜单 still on its way are not what it will leave.
    return detailShown_ && !saving_ && !rowsWriteWait_.waiting();
}

void UserDetailMusicListViewController::updateEditButton() { setRightButtonEnabled(mayEdit()); }

void UserDetailMusicListViewController::editTableView() {
    // A tap while the table is editing means finish, which goes to updateData; otherwise batch
    // edit starts only if mayEdit allows it.
    if (theTableView->isEditing()) {
        updateData();
        return;
    }
    if (!mayEdit()) return;
    isBatchEdit = true;
    setEdit();
}

void UserDetailMusicListViewController::setEdit() {
    inputView->setHidden(false);
    // The field starts from the list's stored title, not from the label.
    inputView->fieldText()->setText(textOf(userPlayListDict_, "title"));
    titleLabel->setHidden(true);
    tableViewControl->setEditing(true, true);
    showRowControls();
    showBarButton(editButton, "finishButton", "finishButton_Sel");
    showBarButton(backButton(), "CancelBtn", "CancelHightBtn");
    // From here the back button cancels; setNoEdit turns it back.
    leftCancels_ = true;
}

void UserDetailMusicListViewController::setNoEdit() {
    isBatchEdit = false;
    tableViewControl->setEditing(false, true);
    inputView->setHidden(true);
    showRowControls();
    titleLabel->setHidden(false);
    // The label takes whatever the field holds; cancel paths call recoverDetailViewData afterwards
    // to put the stored title back.
    titleLabel->setText(inputView->fieldText()->text());
    showBarButton(editButton, "editButton", "editButton_Sel");
    showBarButton(backButton(), "return", "return_Sel");
    leftCancels_ = false;
}

void UserDetailMusicListViewController::tableViewCommitEditingTableViewStyle(TableView&, TableViewCellEditingStyle style,
                                                                             const IndexPath& ip) {
    // Only deletes are handled, and none while a save is under way.
    if (style != TableViewCellEditingStyle::Delete || saving_) return;
    // Outside batch edit a delete needs mayEdit, since it saves at once.
    if (!isBatchEdit && !mayEdit()) return;  // a swipe-delete saves at once
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows()) return;
    tableViewControl->dataAry.removeAt(static_cast<size_t>(ip.row));
    // The count drops by one but never below 0.
    showCount(videoCount_ > 0 ? videoCount_ - 1 : 0);
    theTableView->reloadData();
    setContentHeight();
    // In batch edit the delete stays local until the user finishes.
    if (isBatchEdit) return;
    // A swipe-delete is saved at once, under the name shown.
    inputView->fieldText()->setText(titleLabel->text());
    refreshUpdateData();
}

void UserDetailMusicListViewController::tableViewMoveRowAtIndexPath(TableView&, const IndexPath& from,
                                                                    const IndexPath& to) {
    const size_t count = rows();
    if (count == 0) return;
    // Both indexes are clamped into 0 to count−1, e.g. with 5 rows a target of 7 becomes 4.
    auto clamp = [count](int row) { return row < 0 ? size_t{0} : std::min(static_cast<size_t>(row), count - 1); };
    const size_t source = clamp(from.row), target = clamp(to.row);
    base::Value& list = tableViewControl->dataAry;
    const base::Value moved = list[source];
    // The row is removed first, so the target index points into the shortened list, as a table
    // move expects.
    list.removeAt(source);
    list.insert(target, moved);
}

bool UserDetailMusicListViewController::shouldChangeCharactersInRange(TextField& field, TextRange range,
                                                                      const std::string& replacement) {
    const std::string& text = field.text();
    std::string estimate;
    // The estimate is the text after the change. A deletion over non-empty text ignores the
    // replacement; otherwise the trimmed replacement is inserted at the location. For example,
    // typing " " after "ab" adds nothing and the estimate stays "ab".
    if (!text.empty() && range.length > 0) {
        estimate = replaceUtf16Range(text, range, "");
    } else {
        const std::string typed = trimBlanks(replacement);
        estimate = typed.empty() ? text : replaceUtf16Range(text, TextRange{range.location, 0}, typed);
    }
    estimate = trimBlanks(estimate);
    if (range.length == 0 && estimate.empty()) return false;  // blanks alone into an empty field
    // Edits that start past the maximum name length are refused, and one exactly at it is accepted
    // without touching the clear button or Return key.
    if (range.location > kMaxNameLength) return false;
    if (range.location == kMaxNameLength) return true;
    if (auto clear = inputView->cacelBtn()) clear->setHidden(false);
    // Return-key auto-enabling is turned on while the estimate is shorter than the minimum name
    // length.
    field.setEnablesReturnKeyAutomatically(alert_input::length(estimate) < kMinNameLength);
    return true;
}

void UserDetailMusicListViewController::textInputFinished() {
    auto field = inputView->fieldText();
    // A name of the wrong length gets an alert ending in "!"; a valid one keeps the field as first
    // responder.
    const size_t length = alert_input::length(field->text());
    if (length < kMinNameLength)
        AlertErrorObj::alertErrorInfo(std::string(kTooShortText) + "!");
    else if (length > kMaxNameLength)
        AlertErrorObj::alertErrorInfo(std::string(kTooLongText) + "!");
    else
        field->becomeFirstResponder();
}

void UserDetailMusicListViewController::clickInputCancelBtn() {
    if (auto clear = inputView->cacelBtn()) inputView->clickCancelBtn(*clear);
}

// Unlike sameIds, each row must be fully equal, not just have the same id.
bool UserDetailMusicListViewController::rowsEqualBackup() const {
    const base::Value& working = tableViewControl->dataAry;
    if (working.size() != backupDataAry.size()) return false;
    for (size_t i = 0; i < working.size(); ++i)
        if (!working[i].isEqual(backupDataAry[i])) return false;
    return true;
}

void UserDetailMusicListViewController::updateData() {
    auto field = inputView->fieldText();
    // The keyboard is dismissed before any check, so an alert is not left under it.
    field->resignFirstResponder();
    if (!detailShown_) {
        // Rows the page never received are never saved.
        setNoEdit();
        return;
    }
    const std::string name = field->text();
    // With the name, count and rows all unchanged, edit mode ends without a request.
    if (name == textOf(userPlayListDict_, "title") && videoCount_ == userPlayListDict_.intValue("videoCount") &&
        rowsEqualBackup()) {
        setNoEdit();
        return;
    }
    const size_t length = alert_input::length(name);
    // On a bad length the alert shows and the page stays in edit mode, so the user can correct it.
    if (length < kMinNameLength) {
        AlertErrorObj::alertErrorInfo(std::string(kTooShortText));
        return;
    }
    if (length > kMaxNameLength) {
        AlertErrorObj::alertErrorInfo(std::string(kTooLongText));
        return;
    }
    refreshUpdateData();
}

// Each row becomes its id as vid, an empty description and a displayOrder from 0, so two rows give
// orders 0 and 1 in their current order.
std::string UserDetailMusicListViewController::videoData(const base::Value& rows) {
    base::Value list = base::Value::array();
    long long order = 0;
    for (const auto& row : rows.items())
        list.append(base::Value::dict({{"vid", row["id"]}, {"description", ""}, {"displayOrder", order++}}));
    return list.toJSON();
}

// For example, list 42 gives "own-playlist#42". Loads wait on this key in refreshDataTable and
// saves write under it.
std::string UserDetailMusicListViewController::writeKey(long long playlistId) {
    return "own-playlist#" + std::to_string(playlistId);
}

base::Value UserDetailMusicListViewController::rebasedRows(const base::Value& edited, const base::Value& base,
                                                           const base::Value& current) {
    // Without a cached row array, the edited rows go as they are.
    if (!current.isArray()) return copyRows(edited);
    base::Value rows = base::Value::array();
    // The result starts with rows the cache holds that the edit's base did not, i.e. added
    // meanwhile, in cache order. Then come edited rows the cache still holds, in edited order. For
    // example, base [A,B,C], edited [C,A] and cached [A,B,C,D] give [D,C,A].
    for (const auto& row : current.items())
        if (row.isDict() && !PageCount::holds(base, row) && !PageCount::holds(rows, row)) rows.append(row);
    for (const auto& row : edited.items())
        if (PageCount::holds(current, row) && !PageCount::holds(rows, row)) rows.append(row);
    return rows;
}

void UserDetailMusicListViewController::refreshUpdateData() {
    // The loading view, the flag and the disabled edit button go on before the request, so no load
    // or second edit runs alongside it.
    showLoadingView(std::string(kSavingText));
    // A load under way would answer with the rows from before the save: dropped.
    scheduled_.cancel("cachedDetail");
    pages_->drop();
    saving_ = true;
    updateEditButton();
    // A page that never got a detail still saves into a dictionary.
    if (!backupUserDetailDict.isDict()) backupUserDetailDict = base::Value::dict();
    // Everything the save changes is copied into a shared target, so the callbacks can finish it
    // after the page has gone.
    auto target = std::make_shared<SaveTarget>();
    target->id = playlistId();
    target->title = inputView->fieldText()->text();
    target->videoCount = videoCount_;
    target->rows = copyRows(tableViewControl->dataAry);
    target->playlist = userPlayListDict_;
    target->detail = backupUserDetailDict;
    std::weak_ptr<UserDetailMusicListViewController> weak = selfAs<UserDetailMusicListViewController>();
    // What the edit started from: a write of the 澜单 that landed since (an
    // add from another tab while the page was in edit mode, or one this save
    // waits for) is in the reply cache's detail by the time the save goes.
    const base::Value base = copyRows(backupDataAry);
    // The last callback runs when the write is sent. It rebases the rows on the cached detail and
    // fills in videoData, so a resend rebases again.
    save_ = WriteRequest::send(
        {writeKey(target->id)}, ShareConfig::apiBase() + kUpdatePath + "#POST#TOKEN",
        base::Value::dict({{"id", userPlayListDict_["id"]}, {"title", net::percentEncode(target->title)}}),
        [weak, target](WriteRequest& write, const base::Value& reply) {
            // A save counts as held by the server only with no "error" key and a non-null
            // "success".
            const bool saved = !reply.has("error") && !reply["success"].isNull();
            // The list's row and cache are updated only while the same login holds.
            if (saved && write.sameLogin()) applySaved(*target);
            auto self = weak.lock();
            // saving_ is false after a cancel, so a cancelled page takes the page-gone path below.
            if (self && self->saving_) {
                // Built on a write that landed meanwhile: the page shows what was saved.
                if (saved && write.sameLogin() && !sameIds(self->tableViewControl->dataAry, target->rows)) {
                    replaceRows(self->tableViewControl->dataAry, target->rows);
                    self->showCount(static_cast<int>(target->videoCount));
                }
                self->requestSucessUpdateData(reply);
                return;
            }
            // The page has gone: a page of the 澜单 opened since shows the outcome; a refusal is still told.
            base::NotificationCenter::defaultCenter().post(kRefreshNotification);
            if (!saved) {
                const std::string message = reply.stringValue("display_message");
                AlertErrorObj::alertErrorInfo(message);
            }
        },
        [weak, target](WriteRequest& write, const std::shared_ptr<net::Request>& failed) {
            auto self = weak.lock();
            // Failures are resent up to kSaveResends times, with the saving view shown again if
            // the page is still waiting.
            if (write.resends() < kSaveResends) {
                if (self && self->saving_) self->showLoadingView(std::string(kSavingText));
                write.resend();
                return;
            }
            // A send that failed may still have reached the server.
            if (write.outcomeUnknown()) forgetUnknownSave(target->id);
            if (self && self->saving_) {
                // When the outcome is unknown, the page reloads instead of restoring its old rows.
                if (write.refusedAfterLoss())
                    self->saveOutcomeUnknown();
                else
                    self->requestErrorUpdateData(failed);
                return;
            }
            base::NotificationCenter::defaultCenter().post(kRefreshNotification);
            // No alert when the write was refused after a loss.
            if (!write.refusedAfterLoss()) AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        },
        [target, base](base::Value& params) {
            const base::Value held = ShareMemCache::getInstance().detailInfoVideoListId(target->id);
            if (held.isDict()) {
                const base::Value rows = rebasedRows(target->rows, base, held["videos"]);
                // The count moves by the change in row count, e.g. 2 rows rebased to 3 add 1.
                target->videoCount += static_cast<long long>(rows.size()) - static_cast<long long>(target->rows.size());
                target->rows = rows;
            }
            params.set("videoData", videoData(target->rows));
        });
}

bool UserDetailMusicListViewController::endSave() {
    // Returns false when no save is under way, so replies after a cancel change nothing.
    if (!saving_) return false;
    saving_ = false;
    hideLoadingView();
    updateEditButton();
    // Leaving edit mode clears isBatchEdit, so together with saving_ being false, loads are no
    // longer blocked.
    setNoEdit();
    return true;
}

void UserDetailMusicListViewController::requestSucessUpdateData(const base::Value& reply) {
    if (!endSave()) return;
    // A refusal restores the rows and header from before the edit and shows the server's message.
    if (reply.has("error") || reply["success"].isNull()) {
        recoverDetailViewData();
        const std::string message = reply.stringValue("display_message");
        AlertErrorObj::alertErrorInfo(message);
        return;
    }
    // The list's row and the cached detail have the save already.
    backupDataAry = copyRows(tableViewControl->dataAry);
    theTableView->reloadData();
    setContentHeight();
}

void UserDetailMusicListViewController::requestErrorUpdateData(const std::shared_ptr<net::Request>&) {
    if (!endSave()) return;
    recoverDetailViewData();
    AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
}

void UserDetailMusicListViewController::saveOutcomeUnknown() {
    if (!endSave()) return;
    // The service may hold the save: the rows from before it are not shown again, its own are asked.
    refreshDataTable();
}

void UserDetailMusicListViewController::recoverDetailViewData() {
    // Each part is reset only if it differs from the stored list, so an unchanged table is not
    // reloaded.
    const std::string title = textOf(userPlayListDict_, "title");
    if (titleLabel->text() != title) titleLabel->setText(title);
    const int count = userPlayListDict_.intValue("videoCount");
    if (videoCount_ != count || videoCountLabel->text() != std::to_string(count)) showCount(count);
    if (!rowsEqualBackup()) {
        // The rows are restored in place, so the cell controller still shares the same array.
        replaceRows(tableViewControl->dataAry, backupDataAry);
        theTableView->reloadData();
        setContentHeight();
    }
}

void UserDetailMusicListViewController::clickCancelBtn() {
    inputView->fieldText()->resignFirstResponder();
    // Only a save is called off; the page's own load goes on.
    if (saving_) {
        // saving_ is cleared before cancelling, so any late reply finds endSave returning false.
        saving_ = false;
        hideLoadingView();
        if (save_) save_->cancel();
        // The save may have reached the server all the same.
        forgetUnknownSave(playlistId());
    }
    updateEditButton();
    // setNoEdit copies the field's text into the label, so recoverDetailViewData must come after
    // it to restore the stored title.
    setNoEdit();
    recoverDetailViewData();
}
