/*
 * Shows the signed-in user's own 澜单 as a one-page list, opens one in
 * UserDetailMusicListViewController on a tap, and deletes one with a swipe. Before asking for the
 * list, a load uploads the device's pending 澜单 when SynchroFlags asks for it. ListPageFlow tracks
 * the list request on the wire, and ListDeletes holds loads back while a delete is under way and
 * drops a deleted row from every list. The upload and the list load share one resend count, the
 * static retryCount, which each new list or new upload sets back to zero. isPull lets the return
 * from the detail page skip one reload.
 */
#include "playback/UserMusicListViewController.h"

#include <algorithm>

#include "base/Analytics.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "net/Request.h"
#include "playback/SynchroFlags.h"
#include "playback/SynchroUpload.h"
#include "playback/UserDetailMusicListViewController.h"
#include "playback/UserVideoListTableViewCell.h"
#include "ui/AlertErrorObj.h"
#include "ui/CueAlertView.h"
#include "ui/CustomNavigation.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Image.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

using namespace uikit;

UserMusicListViewController::UserMusicListViewController(std::string nibName)
    : UserDetailBaseViewController(std::move(nibName)) {}

UserMusicListViewController::~UserMusicListViewController() = default;

// A function-local static: one count shared by every instance of the screen. It counts both upload
// resends and list resends; refreshNewestData and a new upload set it back to zero.
int& UserMusicListViewController::retryCount() {
    static int count = 0;
    return count;
}

// ---- View ----

void UserMusicListViewController::viewDidLoad() {
    UserDetailBaseViewController::viewDidLoad();
    auto self = selfAs<UserMusicListViewController>();
    std::weak_ptr<UserMusicListViewController> weak = self;
    const Rect app = Screen::mainScreen().applicationFrame();
    const double width = app.size.width, height = app.size.height;
    view()->setFrame(app);
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named("Title_MyMVList")));
    // In WeChat mode there is no edit button.
    if (!isFromWeixin_) {
        editButton = addEditBarButton([weak] {
            if (auto s = weak.lock()) s->editTableView();
        });
    }

    // The table leaves 44 points of the application frame free at the bottom; resizeTable later
    // sets its real frame from the row count.
    theTableView = std::make_shared<TableView>(Rect{0, 0, width, height - 44}, TableViewStyle::Plain);
    theTableView->setBackgroundColor(Color::clearColor());
    theTableView->setSeparatorColor(Color::clearColor());
    theTableView->setTableHeaderView(TrendsBackgroundView::create(Rect{0, 0, width, 34}));
    theTableView->setSectionHeaderHeight(32);
    auto line = std::make_shared<ImageView>(Image::named("horizontalLine"));
    line->setFrame(Rect{0, 30, width, 2});
    theTableView->addSubview(line);

    tableViewControl = CoreDataTableViewController::initWithTableView(theTableView, TableViewControl::kHead);
    tableViewControl->cellHeight = kRowHeight;
    tableViewControl->setTableviewControlDelegate(self);
    tableViewControl->setRefreshDelegate(self);
    tableViewControl->setEditTableViewDelegate(self);
    tableViewControl->isEdit = !isFromWeixin_;

    // The backdrop holds the table and starts 32 points taller than it; resizeTable changes its
    // height as the rows change.
    threndsBackView = TrendsBackgroundView::create(Rect{0, 0, width, theTableView->frame().size.height + 32});
    threndsBackView->addSubview(theTableView);
    view()->addSubview(threndsBackView);

    // Any post of kRefreshNotification reloads this screen's list, including the one sendDelete
    // posts when a delete's outcome is unknown. The weak capture leaves a screen that has gone
    // alone.
    refreshObserver_ = base::NotificationCenter::defaultCenter().addObserver(kRefreshNotification,
                                                                             [weak](const base::Notification&) {
                                                                                 if (auto s = weak.lock()) s->refreshDataTable();
                                                                             });
    dataRequest = std::make_unique<DataRequest>();
    // pages_ keeps a reference to *dataRequest, so the engine has to be made before the flow.
    pages_ = std::make_unique<ListPageFlow>(*this, tableViewControl, *dataRequest);
    // The flow, the engine and the deletes go with the screen. One page: nothing more to ask for.
    deletes_ = std::make_unique<ListDeletes>(
        kDeletePath, *pages_, tableViewControl,
        [this](size_t row) {
            // The removal callback for a deleted row: the row slides out, and the table and
            // backdrop shrink to the new count.
            theTableView->deleteRowsAtIndexPaths({IndexPath::make(static_cast<int>(row), 0)},
                                                 TableViewRowAnimation::Right);
            resizeTable();
        },
        nullptr);
    // When offline at load time, the weak-network error view shows at once.
    if (!DataRequest::isReachable()) showErrorView(0, std::string(kWeakNetworkText));
}

void UserMusicListViewController::viewWillAppear(bool animated) {
    UserDetailBaseViewController::viewWillAppear(animated);
    // isPull is set when a row opened the detail page. The return from that page skips this one
    // reload and clears the flag, so the next appearance loads.
    if (isPull) {
        isPull = false;
        return;
    }
    requestData();
}

void UserMusicListViewController::loginChanged() {
    // Cleared so that the next appearance loads for the new login, even if the detail page was
    // open.
    isPull = false;
    // A list under way was asked with the former token; a delete under way is
    // the user's own write and is left to finish.
    pages_->drop();
    // The former login's rows leave the table, and the table shrinks to its empty size.
    tableViewControl->forgetRows();
    resizeTable();
}

void UserMusicListViewController::viewWillDisappear(bool animated) {
    UserDetailBaseViewController::viewWillDisappear(animated);
    if (tableViewControl) tableViewControl->setFetchedResultsController(nullptr);
}

void UserMusicListViewController::refreshViewData() { requestData(); }

void UserMusicListViewController::clickBackButton(Button&) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- The list ----

void UserMusicListViewController::requestData() {
    // Nobody's 澜单 to ask for.
    if (!DataRequest::isLogin()) {
        hideLoadingView();
        return;
    }
    // waits stores this retry and answers true while a delete is under way; requestData then runs
    // again once the delete ends.
    if (deletes_->waits([this] { requestData(); })) {
        // One sent from a list the user left: nothing to show until it is done.
        if (!deletes_->deleting()) showLoadingView();
        return;
    }
    // Pending device 澜单 are uploaded first; the list is asked for only after the upload ends,
    // through nothingToUpload or requestSuccessSynchro.
    if (SynchroFlags::needsUpload(SynchroFlags::kUserPlaylist)) {
        // A new upload, with its own resends; one under way keeps its count.
        if (!waitingForUpload_) retryCount() = 0;
        synchroData();
        return;
    }
    showLoadingView();
    refreshNewestData();
}

void UserMusicListViewController::synchroData() {
    // The uploading text shows even when this call only joins an upload that is already on the
    // way.
    showLoadingView(std::string(kUploadingText));
    // The process's one upload of the device's 澜单: joined, never sent twice.
    if (waitingForUpload_) return;
    waitingForUpload_ = true;
    // Four member handlers are reached through a weak pointer: nothing to send, an answer, a
    // transfer failure, and an answer whose outcome is unknown.
    SynchroUpload::start(SynchroFlags::kUserPlaylist, std::weak_ptr(selfAs<UserMusicListViewController>()),
                         &UserMusicListViewController::nothingToUpload, &UserMusicListViewController::requestSuccessSynchro,
                         &UserMusicListViewController::requestErrorSynchro,
                         &UserMusicListViewController::requestUnknownSynchro);
}

void UserMusicListViewController::nothingToUpload() {
    waitingForUpload_ = false;
    showLoadingView();
    refreshNewestData();
}

void UserMusicListViewController::requestSuccessSynchro(const base::Value& reply) {
    waitingForUpload_ = false;
    retryCount() = 0;
    hideLoadingView();
    // A service refusal shows error view 1 with the service's message, or with no message when
    // that message is empty, and loads nothing.
    if (reply.has("error") || reply["success"].isNull()) {
        const std::string message = reply.stringValue("display_message");
        showErrorView(1, message.empty() ? std::nullopt : std::optional<std::string>(message));
        return;
    }
    showLoadingView();
    refreshNewestData();
}

void UserMusicListViewController::requestErrorSynchro(const std::shared_ptr<net::Request>&) {
    // Cleared before the resend, so synchroData starts a new upload instead of joining the old
    // one.
    waitingForUpload_ = false;
    int& retries = retryCount();
    // The count carries over across resends. With a kResends of 3, failures at counts 0, 1 and 2
    // each send again, and the fourth failure shows the weak-network view.
    if (retries < kResends) {
        ++retries;
        synchroData();
        return;
    }
    hideLoadingView();
    showErrorView(0, std::string(kWeakNetworkText));
}

void UserMusicListViewController::requestUnknownSynchro(const std::shared_ptr<net::Request>&) {
    // The batch may be on the service: sent again now it would be made twice.
    // The next try (a tap on the error view, a visit, a launch) looks first.
    waitingForUpload_ = false;
    hideLoadingView();
    showErrorView(0, std::string(kWeakNetworkText));
}

void UserMusicListViewController::refreshDataTable() {
    // Before the view loads there is no table to fill, so the notification is ignored.
    if (!isViewLoaded()) return;
    if (deletes_->waits([this] { refreshDataTable(); })) return;
    showLoadingView();
    refreshNewestData();
}

void UserMusicListViewController::refreshNewestData(ListPageRequest::Kind kind) {
    retryCount() = 0;  // a new list, with its own resends
    tableViewControl->refreshState = 0;
    sendList({kListPath, 0, kind});
}

void UserMusicListViewController::sendList(const ListPageRequest& request) {
    if (deletes_->waits([this, request] { sendList(request); })) return;
    // The flow records the request as in flight; sendDelete reads it to send the list again after
    // a delete.
    pages_->begin(request);
    std::weak_ptr<UserMusicListViewController> weak = selfAs<UserMusicListViewController>();
    // Every request asks for offset 0 and size 0. Replies reach the screen through a weak pointer,
    // so replies for a screen that has gone are dropped.
    dataRequest->sendWithError(
        shared_from_this(), ShareConfig::apiBase() + kListPath + "#GET#TOKEN",
        base::Value::dict({{"offset", 0}, {"size", 0}}),
        [weak, request](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSucess(reply, request);
        },
        [weak, request](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestError(failed, request);
        });
}

void UserMusicListViewController::requestSucess(const base::Value& reply, const ListPageRequest& request) {
    hideLoadingView();
    const base::Value success = reply.dictValue("success");
    // An error key, or a success that is not a dictionary, counts as a service refusal. The flow
    // handles it, and it is not resent here.
    if (reply.has("error") || !success.isDict()) {
        pages_->serverError(reply, request);
        return;
    }
    pages_->answered();
    hideErrorView();
    // The table gets its delegate and data source only from a good reply, so it shows no rows
    // before the first one arrives.
    theTableView->setDelegate(tableViewControl);
    theTableView->setDataSource(tableViewControl);
    tableViewControl->tableViewSucessRequest(success, request);
    resizeTable();
}

void UserMusicListViewController::requestError(const std::shared_ptr<net::Request>&, const ListPageRequest& request) {
    pages_->answered();
    int& retries = retryCount();
    // retries > kResends - 1 means retries >= kResends. With a kResends of 3, the request is sent
    // four times in all, and the count then goes back to zero for the next load.
    if (retries > kResends - 1) {
        retries = 0;
        tableViewControl->doneLoading(request);
        hideLoadingView();
        showErrorView(0, std::string(kWeakNetworkText));
        return;
    }
    ++retries;
    sendList(request);
}

void UserMusicListViewController::resizeTable() {
    // The height grows with the rows and stops at kTableMaxHeight. For example, 3 rows give 3 ×
    // kRowHeight + kTableExtra, unless that is above the cap.
    const double tableHeight = std::min(kRowHeight * static_cast<double>(rows()) + kTableExtra, kTableMaxHeight);
    theTableView->setFrame(Rect{0, 2, 320, tableHeight});
    Rect back = threndsBackView->frame();
    // The backdrop follows the table height plus kBackdropExtra, capped at kBackdropMaxHeight, and
    // the table is kept in front of it.
    back.size.height = std::min(tableHeight + kBackdropExtra, kBackdropMaxHeight);
    threndsBackView->setViewHeight(back.size.height);
    threndsBackView->bringSubviewToFront(theTableView);
}

void UserMusicListViewController::reloadHeadRefresh() {
    auto self = selfAs<UserMusicListViewController>();
    // On a pull-down the flow decides what happens: either it resends the request it hands back,
    // or a new first page starts.
    pages_->pull(ListPageRequest::Kind::PullDown, true, [self](const ListPageRequest& r) { self->sendList(r); },
                 [self] { self->refreshNewestData(ListPageRequest::Kind::PullDown); });
}

// ---- Rows ----

std::shared_ptr<TableViewCell> UserMusicListViewController::customTableView(TableView& table, const IndexPath&) {
    auto cell = std::dynamic_pointer_cast<UserVideoListTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    // A queued cell of kCellIdentifier is reused; otherwise a new one is made.
    return cell ? cell : UserVideoListTableViewCell::create(kCellIdentifier);
}

void UserMusicListViewController::customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    auto row = std::dynamic_pointer_cast<UserVideoListTableViewCell>(cell);
    // Cells of another class, and cells for rows outside dataAry, are left as they are.
    if (!row || ip.row < 0 || static_cast<size_t>(ip.row) >= rows()) return;
    const base::Value& playlist = tableViewControl->dataAry[static_cast<size_t>(ip.row)];
    row->playListTitleLabel->setText(playlist.stringValue("title"));
    // Each row shows its title and its "videoCount" followed by 个MV; for example, 5 gives 5个MV.
    row->playListCountLabel->setText(std::to_string(playlist.intValue("videoCount")) + "个MV");
}

bool UserMusicListViewController::customCellDataAry(base::Value& list, const base::Value& success) {
    // Entries of "playLists" that are not dictionaries are skipped.
    for (const auto& playlist : success.arrayValue("playLists").items())
        if (playlist.isDict()) list.append(playlist);
    return true;
}

bool UserMusicListViewController::didSelectCellWithData(const base::Value& row) {
    auto nav = navigationController();
    // Returns true on every path, including when there is no navigation controller or the row is
    // not a dictionary.
    if (!nav || !row.isDict()) return true;
    base::Analytics::shared().event("To_ListDetail", "自定义澜单");
    // Set before the push so that the return from the detail page does not reload the list.
    isPull = true;
    auto detail = std::make_shared<UserDetailMusicListViewController>("UserDetailMusicListViewController");
    detail->setUserPlayListDict(row);
    // The detail page inherits WeChat mode, where it offers no editing.
    detail->setIsFromWeixin(isFromWeixin_);
    detail->setHidesBottomBarWhenPushed(true);  // the page's own bar takes its place
    CustomNavigation::pushViewController(*nav, detail, ViewAnimationTransition::FlipFromLeft);
    return true;
}

void UserMusicListViewController::tableViewDataCount(TableView&, long dataCount) {
    // Any rows remove the empty-state view. An empty list adds it once, over the table's frame; a
    // second empty count finds it already there and does nothing.
    if (dataCount > 0) {
        if (backGroundImageView) {
            backGroundImageView->removeFromSuperview();
            backGroundImageView.reset();
        }
        return;
    }
    if (backGroundImageView) return;
    backGroundImageView = NoDataView::create(theTableView->frame());
    backGroundImageView->setImage(Image::named("Nodata"));
    backGroundImageView->setFirstText(kEmptyText);
    backGroundImageView->setOffImage(Image::named("addVideo"));
    backGroundImageView->setIsIcon(true);
    backGroundImageView->setSecondText(kEmptyHintText);
    view()->addSubview(backGroundImageView);
}

// ---- Editing and deleting ----

void UserMusicListViewController::showEditButton(const std::string& image) {
    if (!editButton) return;
    // The highlighted image is the same name with "_Sel" added, e.g. finishButton becomes
    // finishButton_Sel.
    editButton->setImage(Image::named(image), ControlState::Normal);
    editButton->setImage(Image::named(image + "_Sel"), ControlState::Highlighted);
}

void UserMusicListViewController::editTableView() {
    // Toggles from the table's own editing state. While editing, the left bar button is disabled
    // and the pull views are hidden.
    const bool editing = !theTableView->isEditing();
    tableViewControl->setEditing(editing, true);
    CoreDataTableViewController::setBarButtonEnabled(navigationItem()->leftBarButtonItem(), !editing);
    showEditButton(editing ? "finishButton" : "editButton");
    tableViewControl->setPullViewsShown(!editing);
}

void UserMusicListViewController::tableViewCommitEditingTableViewStyle(TableView&, TableViewCellEditingStyle style,
                                                                       const IndexPath& ip) {
    // One delete at a time: the rows wait under its loading view.
    if (style != TableViewCellEditingStyle::Delete || isFromWeixin_ || deletes_->busy()) return;
    // Rows outside dataAry are ignored.
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows()) return;
    // When offline, only an alert is shown, so no loading view is left waiting.
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return;
    }
    showLoadingView(std::string(kDeletingText));
    // delIndex keeps the row being deleted until either handler sets it back to none.
    delIndex = ip;
    sendDelete(tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
}

void UserMusicListViewController::sendDelete(const base::Value& playlist) {
    // A list on the wire could answer from before the delete: it goes again after it.
    const std::optional<ListPageRequest> listing = pages_->inFlight();
    const long long id = playlist.longLongValue("id");
    // A write of the 澜单: an add to it or a save of it made meanwhile goes after the delete.
    const std::string key = UserDetailMusicListViewController::writeKey(id);
    std::weak_ptr<UserMusicListViewController> weak = selfAs<UserMusicListViewController>();
    // The handlers hold the screen weakly and the playlist by value, so the cache and the other
    // lists are still updated after the screen has gone.
    delete_ = WriteRequest::send(
        {key}, ShareConfig::apiBase() + kDeletePath + "#POST#TOKEN", base::Value::dict({{"id", playlist["id"]}}),
        [weak, playlist, id](WriteRequest& write, const base::Value& reply) {
            // Not after a change of login: the lists are another login's by then.
            const bool deleted = !reply.has("error") && !reply["success"].isNull() && write.sameLogin();
            // Nothing plays a deleted 澜单 from the reply cache (its page, its link), and
            // every list of the own 澜单 drops it, also once this one has gone.
            if (deleted) {
                ShareMemCache::getInstance().removeDetailVideoListCache(id);
                ListDeletes::deleted(kDeletePath, playlist);
            }
            // Once the screen has gone, only a failed delete is told, with the service's message.
            if (auto self = weak.lock()) {
                self->requestSuccessDelUserPlayList(reply, playlist);
            } else if (!deleted) {
                const std::string message = reply.stringValue("display_message");
                AlertErrorObj::alertErrorInfo(message);
            }
        },
        [weak, playlist, id](WriteRequest& write, const std::shared_ptr<net::Request>& failed) {
            // Transfer failures are resent up to kResends times by the write's own count, which is
            // separate from retryCount.
            if (write.resends() < kResends) {
                write.resend();
                return;
            }
            // The delete may have reached the server all the same: the lists ask it
            // again (one still waiting for the delete, after it).
            if (write.outcomeUnknown()) {
                ShareMemCache::getInstance().removeDetailVideoListCache(id);
                base::NotificationCenter::defaultCenter().post(kRefreshNotification);
            }
            // tell is false when the write was refusedAfterLoss; in that case neither the screen
            // nor the bare alert says anything.
            if (auto self = weak.lock())
                self->requestErrorDelUserPlayList(failed, playlist, !write.refusedAfterLoss());
            else if (!write.refusedAfterLoss())
                AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        });
    // ListDeletes records the delete, so waits holds back every load until it ends.
    deletes_->sending(playlist, delete_);
    if (listing) sendList(*listing);  // waits for the delete
}

void UserMusicListViewController::requestSuccessDelUserPlayList(const base::Value& reply, const base::Value&) {
    // Both handlers reset delIndex and hide the deleting view before deletes_->ended lets a
    // waiting load go.
    delIndex = IndexPath::none();
    hideLoadingView();
    // Done, the row has gone with every list's (ListDeletes).
    if (reply.has("error") || reply["success"].isNull()) {
        auto alert = CueAlertView::alertWithTitle(std::string(kErrorTitle), reply.stringValue("display_message"));
        alert->setSureButtonWithColor("green", {});
        alert->show();
        // After the alert, a refused delete flips the table's edit mode through editTableView.
        editTableView();
    }
    deletes_->ended();  // a load asked for meanwhile follows
}

void UserMusicListViewController::requestErrorDelUserPlayList(const std::shared_ptr<net::Request>&,
                                                              const base::Value&, bool tell) {
    delIndex = IndexPath::none();
    hideLoadingView();
    // Not told where the service may well have deleted it: the list asks it.
    if (tell) AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
    deletes_->ended();  // a load asked for meanwhile follows
}
