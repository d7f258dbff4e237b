/*
 * Drives one "add to playlist" run from a screen. It checks the network and login, runs the
 * one-time upload of the local list if it is pending, then fetches the user's lists. It builds an
 * action sheet whose first button creates a new list, followed by one button per list. A pick
 * either opens a name prompt and creates the list, or adds the current MV to the chosen list. Each
 * step shows a HUD on the screen, and server requests call back through weak references, so a
 * released action receives no replies. Writes also notify the playlist screens, whether or not
 * this action still lives.
 */
#include "playback/AddToPlayList.h"

#include "Logging/TraceLog.h"
#include "account/LoginViewController.h"
#include "base/NotificationCenter.h"
#include "catalogue/DetailMvView.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "net/FormEncoding.h"
#include "playback/SynchroFlags.h"
#include "playback/SynchroUpload.h"
#include "playback/UserDetailMusicListViewController.h"
#include "ui/AlertErrorObj.h"
#include "ui/AlertInputRules.h"
#include "ui/KRMUIAlertView.h"
#include "ui/KRMUITipView.h"
#include "ui/TableViewControl.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/TabBarController.h"
#include "uikit/TableView.h"

using namespace uikit;

// The screen is held weakly. The HUD is added to the screen's view only when a screen is given,
// and with none every HUD call does nothing.
std::shared_ptr<AddToPlayList> AddToPlayList::initWithTheViewController(const std::shared_ptr<ViewController>& screen,
                                                                        const ViewPtr& showView) {
    auto action = std::make_shared<AddToPlayList>();
    action->screen_ = screen;
    action->showView_ = showView;
    action->addToListReq_ = std::make_unique<DataRequest>();
    if (screen) action->loadingView_ = KRMLoadingHUD::addedTo(screen->view(), true, kIndicatorTag);
    return action;
}

// ---- The indicator ----

void AddToPlayList::showHud(const std::string& text) {
    auto screen = screen_.lock();
    // With no HUD, or once the screen is gone, nothing is shown.
    if (!loadingView_ || !screen) return;
    screen->view()->bringSubviewToFront(loadingView_);
    loadingView_->setLabelText(text);
    loadingView_->show(true);
}

void AddToPlayList::hideHud() {
    if (!loadingView_) return;
    // An empty label tells the MV detail page that no action runs.
    loadingView_->setLabelText("");
    loadingView_->hide(true);
}

void AddToPlayList::send(const std::string& path, const std::string& method, base::Value params,
                         void (AddToPlayList::*success)(const base::Value&),
                         void (AddToPlayList::*error)(const std::shared_ptr<net::Request>&)) {
    // Each reply is routed to a member function through a weak reference, so a reply that arrives
    // after the action is released is dropped.
    std::weak_ptr<AddToPlayList> weak = weak_from_this();
    addToListReq_->sendWithError(
        shared_from_this(), ShareConfig::apiBase() + path + "#" + method + "#TOKEN", std::move(params),
        [weak, success](const base::Value& reply) {
            if (auto self = weak.lock()) ((*self).*success)(reply);
        },
        [weak, error](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) ((*self).*error)(failed);
        });
}

void AddToPlayList::sendWrite(const std::string& key, const std::string& path, base::Value params,
                              std::function<void()> applied, std::function<void()> unknown,
                              void (AddToPlayList::*success)(const base::Value&)) {
    std::weak_ptr<AddToPlayList> weak = weak_from_this();
    // A write's effects reach the cache and other screens even if this action has gone. Only the
    // action whose current write_ this is gets the reply; otherwise an error is shown as a bare
    // alert.
    write_ = WriteRequest::send(
        {key}, ShareConfig::apiBase() + path + "#POST#TOKEN", std::move(params),
        [weak, applied = std::move(applied), success](WriteRequest& write, const base::Value& reply) {
            // The local change and the notices follow only a successful reply for the login that
            // sent the write.
            if (!reply.has("error") && write.sameLogin()) {
                applied();
                tellPlaylistScreens();
            }
            auto self = weak.lock();
            // Comparing against write_ ignores replies to a write this action no longer tracks.
            if (self && self->write_.get() == &write) {
                self->write_.reset();
                ((*self).*success)(reply);
            } else if (reply.has("error")) {
                AlertErrorObj::alertErrorInfo(reply.stringValue("display_message"));
            }
        },
        [weak, unknown = std::move(unknown)](WriteRequest& write, const std::shared_ptr<net::Request>& failed) {
            // The write may have reached the server: what shows the 澜单 asks it again.
            if (write.outcomeUnknown()) {
                unknown();
                tellPlaylistScreens();
            }
            auto self = weak.lock();
            if (self && self->write_.get() == &write) {
                self->write_.reset();
                self->requestErrorChange(failed);
            } else {
                AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
            }
        });
}

void AddToPlayList::tellPlaylistScreens() {
    auto& center = base::NotificationCenter::defaultCenter();
    // Both notices go out for every write that applied or whose outcome is unknown.
    center.post(kRefreshUserPlayList);
    center.post(kRefreshDetailUserPlayList);
}

// ---- One run ----

void AddToPlayList::showActionSheet() {
    TraceLog::log().logWithFormat("%s", __func__);
    theActionSheet_ = std::make_shared<ActionSheet>();
    theActionSheet_->setTitle(kSheetTitle);
    theActionSheet_->setDelegate(shared_from_this());
    theActionSheet_->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    // A failed network or login check leaves no sheet shown and sends no request.
    if (!addButtonToActionSheet()) return;
    // Counts only runs that passed both checks.
    ++sheetsShown_;
    requestData();
}

bool AddToPlayList::addButtonToActionSheet() {
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return false;
    }
    if (!DataRequest::isLogin()) {
        auto screen = screen_.lock();
        if (!screen) return false;
        auto login = std::make_shared<LoginViewController>();
        login->isFromLogoutView = true;
        // The login screen is presented modally inside its own navigation controller, and the
        // sheet is not built this time.
        login->setBackType(2);  // leaves by dismissing
        screen->presentModalViewController(std::make_shared<NavigationController>(login), true);
        return false;
    }
    return true;
}

void AddToPlayList::requestData() {
    // A pending upload runs before the list is fetched, and the fetch follows it.
    if (SynchroFlags::needsUpload(SynchroFlags::kUserPlaylist)) {
        synchroData();
        return;
    }
    showHud("请求澜单数据中");
    refreshQueryPlayList();
}

// ---- The one-time upload of the local 澜单 ----

void AddToPlayList::synchroData() {
    showHud("同步数据中");
    // The process's one upload of the device's 澜单, whichever host asks: joined, never sent twice.
    if (waitingForUpload_) return;
    // The flag is cleared by each of the three upload callbacks, so a failed upload can be retried
    // on the next run.
    waitingForUpload_ = true;
    SynchroUpload::start(SynchroFlags::kUserPlaylist, weak_from_this(), &AddToPlayList::nothingToUpload,
                         &AddToPlayList::requestSuccessSynchro, &AddToPlayList::requestErrorSynchro);
}

void AddToPlayList::nothingToUpload() {
    waitingForUpload_ = false;
    showHud("加载中");
    refreshQueryPlayList();
}

void AddToPlayList::requestSuccessSynchro(const base::Value& reply) {
    waitingForUpload_ = false;
    hideHud();
    if (reply.has("error")) {
        AlertErrorObj::alertServerRefusal(reply);  // the flag stays: the next run uploads again
        return;
    }
    showHud("加载中");
    refreshQueryPlayList();
}

void AddToPlayList::requestErrorSynchro(const std::shared_ptr<net::Request>&) {
    waitingForUpload_ = false;
    hideHud();
    AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
}

// ---- The list and the sheet ----

void AddToPlayList::refreshQueryPlayList() {
    // Asks for at most kListSize lists; the reply handler enforces the same cap.
    send(kListPath, "GET", base::Value::dict({{"size", static_cast<long long>(kListSize)}}),
         &AddToPlayList::requestSuccessQueryUserList,
         &AddToPlayList::requestErrorQueryList);
}

bool AddToPlayList::presenterIsVisible() const {
    // The sheet is shown only if the screen is on top of its navigation stack and that stack is
    // the selected tab.
    auto screen = screen_.lock();
    if (!screen) return false;
    auto nav = screen->navigationController();
    if (!nav || nav->visibleViewController() != screen) return false;
    auto tabs = nav->tabBarController();
    return tabs && tabs->selectedViewController() == nav;
}

void AddToPlayList::requestSuccessQueryUserList(const base::Value& reply) {
    hideHud();
    if (reply.has("error")) {
        AlertErrorObj::alertServerRefusal(reply);
        return;
    }
    auto sheet = theActionSheet_;
    if (!sheet) return;
    // The list is rebuilt for each reply, so button indices match this sheet only.
    playListAry_ = base::Value::array();
    // Button 0 is always the new-list button, so list entry n has button n + 1.
    sheet->addButtonWithTitle(kNewPlaylistTitle);
    for (const auto& playlist : reply.dictValue("success").arrayValue("playLists").items()) {
        // Each button stands for one entry: a row that is no 澜单 gets none.
        if (!playlist.isDict()) continue;
        if (playListAry_.size() == kListSize) break;  // no more than were asked for
        playListAry_.append(playlist);
        sheet->addButtonWithTitle(playlist.stringValue("title"));
    }
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(kCancelTitle));
    // When the screen is not visible the built sheet stays in theActionSheet_ and is not shown.
    if (!presenterIsVisible()) return;
    sheet->showInView(showView_);
    theActionSheet_.reset();  // the sheet keeps itself while it shows
}

void AddToPlayList::requestErrorQueryList(const std::shared_ptr<net::Request>&) {
    hideHud();
    AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
}

void AddToPlayList::clickedButtonAtIndex(ActionSheet& sheet, int index) {
    // The sheet closes before the prompt opens, and the prompt is delayed by kPromptDelay, held
    // weakly.
    if (index == 0) {
        sheet.dismissWithClickedButtonIndex(0, true);
        enableWhenCreatePlayList(false);
        std::weak_ptr<AddToPlayList> weak = weak_from_this();
        scheduled_.after(kPromptDelay, [weak] {
            if (auto self = weak.lock()) self->createPlayList();
        }, "prompt");
        return;
    }
    if (index == sheet.cancelButtonIndex() || index < 0) return;
    // With three lists, button 3 selects entry 2; the cancel button has already been turned away.
    const size_t entry = static_cast<size_t>(index - 1);
    if (entry >= playListAry_.size()) return;
    addVideoToUserPlayList(playListAry_[entry]);
}

// ---- A new 澜单 ----

void AddToPlayList::enableWhenCreatePlayList(bool enabled) {
    // The host is either a table view, whose interaction and screen's right bar button are
    // toggled, or a view inside a DetailMvView, whose add button is toggled.
    if (!alertView_) return;
    View* parent = alertView_->superviewRaw();
    if (!parent) return;
    if (auto* table = dynamic_cast<TableView*>(parent)) {
        table->setUserInteractionEnabled(enabled);
        auto engine = std::dynamic_pointer_cast<TableViewControl>(table->delegate());
        auto screen = engine ? std::dynamic_pointer_cast<ViewController>(engine->refreshDelegate()) : nullptr;
        if (screen)
            if (auto right = screen->navigationItem()->rightBarButtonItem()) right->setEnabled(enabled);
        return;
    }
    if (auto* body = dynamic_cast<DetailMvView*>(parent->superviewRaw()))
        if (auto button = body->addToPlayListButton()) button->setEnabled(enabled);
}

void AddToPlayList::createPlayList() {
    enableWhenCreatePlayList(true);
    std::weak_ptr<AddToPlayList> weak = weak_from_this();
    std::shared_ptr<TextField> field;
    auto prompt = CueTextPromptAlertView::promptWithTitle(
        std::string(kNewPlaylistTitle), std::string(), std::string(), kPlaceholder, &field, [weak]() {
            auto self = weak.lock();
            if (!self || !self->prompt_) return false;
            auto prompt = self->prompt_;
            // A title that fails the check keeps the prompt open.
            if (!checkTitle(prompt->textField()->text())) return false;  // the prompt stays open
            prompt->textField()->resignFirstResponder();
            prompt->dismissWithClickedButtonIndex(1, true);  // runs the sure button's action
            return true;
        });
    prompt->setMaxLength(static_cast<int>(kMaxTitleLength));
    prompt->setMinLength(2);
    // The cancel button has no action of its own.
    prompt->setCancelButtonWithBlock(nullptr);
    std::weak_ptr<TextField> weakField = field;
    prompt->setSureButtonWithColor("green", [weak, weakField] {
        auto self = weak.lock();
        auto text = weakField.lock();
        if (!self || !text) return;
        self->createNewUserMusicList(text->text());
    });
    prompt_ = prompt;
    prompt->show();
}

bool AddToPlayList::checkTitle(const std::string& title) {
    const size_t first = title.find_first_not_of(" \t");
    const size_t last = title.find_last_not_of(" \t");
    // Only spaces and tabs are trimmed. For example "  a " becomes "a", whose length of 1 brings
    // up the too-short alert.
    const std::string trimmed = first == std::string::npos ? std::string() : title.substr(first, last - first + 1);
    if (alert_input::length(trimmed) > 1) return true;
    auto alert = std::make_shared<KRMUIAlertView>();
    alert->setType(1);
    alert->setTitleX(130);
    alert->setTitle(kTooShortText);
    alert->show();
    return false;
}

void AddToPlayList::createNewUserMusicList(const std::string& name) {
    // The prompt is released first, so a failed check below leaves none pending.
    prompt_.reset();
    if (!checkTitle(name)) return;
    createNewUserList(name);
}

void AddToPlayList::createNewUserList(const std::string& name) {
    // The new list has id 0 until the server answers.
    currentListDict_ = base::Value::dict({{"title", name}, {"id", 0}});
    showHud("创建澜单中");
    // Sent as typed (only the check trims); escaped once here, again by the
    // form, and the server decodes both.
    sendWrite(std::string(kCreatePath) + "#" + name, kCreatePath,
              base::Value::dict({{"title", net::percentEncode(name)}, {"vids", dataDict_.stringValue("id")}}), [] {}, [] {},
              &AddToPlayList::requestSuccessCreateList);
}

void AddToPlayList::requestSuccessCreateList(const base::Value& reply) {
    hideHud();
    if (reply.has("error")) {
        AlertErrorObj::alertErrorInfo(reply.stringValue("display_message"));
        return;
    }
    addedOrCreated();
}

// ---- Adding to a 澜单 ----

void AddToPlayList::addVideoToUserPlayList(const base::Value& playlist) {
    currentListDict_ = playlist;
    showHud("添加MV到澜单中");
    const long long listId = playlist.longLongValue("id");
    // A copy of the MV, so the cache callback does not depend on this action.
    const base::Value mv = dataDict_;
    // A write of the 澜单: it waits for a save or a delete of it on the way, and lands after it.
    sendWrite(UserDetailMusicListViewController::writeKey(listId), kAddPath,
              base::Value::dict({{"id", playlist["id"]}, {"vid", dataDict_["id"]}}),
              [mv, listId] {
                  // The 澜单's cached detail, if its page was opened, holds what the server holds.
                  auto& cache = ShareMemCache::getInstance();
                  // Only a cached detail that exists is updated; otherwise nothing is cached.
                  if (cache.detailInfoVideoListId(listId).isDict()) cache.detailVideoListCacheInsertVieoInfo(mv, listId);
              },
              [listId] { ShareMemCache::getInstance().removeDetailVideoListCache(listId); },
              &AddToPlayList::requestSuccessAddMvToPlayList);
}

void AddToPlayList::requestSuccessAddMvToPlayList(const base::Value& reply) {
    hideHud();
    if (reply.has("error")) {
        // "Already in the list" shows as a tip on the alert view; any other error, or one without
        // an alert view, becomes an alert.
        if (reply.longLongValue("error_code") == kAlreadyInPlaylistCode && alertView_) {
            const Size size = alertView_->frame().size;
            auto tip = std::make_shared<KRMUITipView>(Point{size.width / 2, size.height / 2});
            tip->setType(1);
            tip->setTitle(reply.stringValue("display_message"));
            tip->setTag(kTipTag);
            alertView_->addSubview(tip);
            tip->show();
            return;
        }
        AlertErrorObj::alertErrorInfo(reply.stringValue("display_message"));
        return;
    }
    addedOrCreated();
}

void AddToPlayList::addedOrCreated() {
    // After a login change the tip is skipped.
    if (WriteRequest::formerLoginsOutcome()) return;  // its tip, due later, is told to nobody either
    std::weak_ptr<AddToPlayList> weak = weak_from_this();
    scheduled_.after(kTipDelay, [weak] {
        if (auto self = weak.lock()) self->showTipView();
    }, "tip");
}

void AddToPlayList::requestErrorChange(const std::shared_ptr<net::Request>&) {
    hideHud();
    AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
}

void AddToPlayList::showTipView() {
    // Without an alert view there is nowhere to show the tip.
    if (!alertView_) return;
    const Size size = alertView_->frame().size;
    auto tip = std::make_shared<KRMUITipView>(Point{size.width / 2, size.height / 2});
    tip->setType(0);
    tip->setTitle(kAddedText);
    tip->setTag(kTipTag);
    alertView_->addSubview(tip);
    tip->show();
}
