#pragma once
// One of the user's own playlists ("澜单"): its title, its number of MVs and
// its MVs, a play-all button and the bar to favourite, share or send it to
// WeChat. Every appearance loads it again: from the reply cache 0.1 s later
// when the cache holds it, else "playlist/show.json".
//
// Outside WeChat mode the edit button enters edit mode: the user renames the
// playlist in the bar at the top, removes and reorders MVs, and finishing
// saves everything with one "playlist/update.json"; cancel brings back the
// last saved state. A swipe-delete outside edit mode saves at once. A save
// updates the dictionary the screen was opened with (the list's own row), the
// cached detail, and tells the own playlists screen ("refreshUserPlayList").
// Edit mode is offered only once the page has shown the detail, and a load
// that answers during edit mode or a save is dropped: a save sends only rows
// the page received, and the user's edit stays as it is.
//
// A save outlives the page: leaving the page does not drop it, it is resent
// up to three times by its own count (WriteRequest), and its answer
// updates the list's row and the cached detail all the same. Where the outcome
// is unknown (the user cancelled, or the resends gave up) the cached detail
// is dropped and the list reloads. A page opened (or shown again) while a
// write of its 澜单 sent elsewhere is on the way (a save from a page since
// left, an add) waits for it and offers no edit until it has read what that
// write left. A save made while another write of the 澜单 is on the way goes
// after it, built on what it left (rebasedRows): nothing added meanwhile is
// undone by the save.
//
// In WeChat mode the screen only answers WeChat: no edit button, no play-all
// button, rows open and play nothing.
//
// The editable list base knows the screen by its class name: it leaves the
// screen's edit button alone.

#include <memory>
#include <string>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "core/WriteRequest.h"
#include "playback/AddToPlayList.h"
#include "core/ImageObjectManager.h"
#include "playback/DetailBottomBar.h"
#include "playback/FavObj.h"
#include "sharing/DetailShare.h"
#include "sharing/ShareUtil.h"
#include "ui/CoreDataTableViewController.h"
#include "ui/KRMUIButton.h"
#include "ui/KRMUIInputView.h"
#include "ui/ListPageFlow.h"
#include "ui/ListPageRequest.h"
#include "ui/NoDataView.h"
#include "ui/PlayVideoDelegate.h"
#include "ui/UserDetailBaseViewController.h"
#include "ui/VideoCellControl.h"
#include "uikit/ActionSheet.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/TableView.h"
#include "uikit/TextField.h"

class UserDetailMusicListViewController : public UserDetailBaseViewController,
                                          public ReloadRefreshDelegate,
                                          public TableViewControlDelegate,
                                          public EditTableViewDelegate,
                                          public PlayVideoDelegate,
                                          public DetailBottomBarDelegate,
                                          public ShareDelegate,
                                          public uikit::ActionSheetDelegate,
                                          public uikit::TextFieldDelegate {
public:
    static constexpr const char* kRefreshNotification = AddToPlayList::kRefreshDetailUserPlayList;
    static constexpr const char* kListRefreshNotification = AddToPlayList::kRefreshUserPlayList;
    static constexpr const char* kShowPath = "playlist/show.json";
    static constexpr const char* kUpdatePath = "playlist/update.json";
    static constexpr const char* kCellIdentifier = "UserDetailPlayListVideo";
    static constexpr const char* kAnalyticsLabel = "用户澜单详情";
    static constexpr const char* kShareSheetTitle = "分享澜单到";
    static constexpr const char* kShareDescription = "由澜声坊iPhone客户端分享";
    static constexpr const char* kEmptyText = "您该澜单中还没有MV";
    static constexpr const char* kEmptyHintText = "添加MV到澜单只需轻触MV右侧";
    static constexpr const char* kSavingText = "更新数据中";
    static constexpr const char* kTooShortText = "澜单名称过短,请重新输入";
    static constexpr const char* kTooLongText = "澜单名称过长,请重新输入";
    static constexpr double kCachedDetailDelay = 0.1;
    static constexpr double kRowHeight = 82;
    // Room under the rows for the bottom bar.
    static constexpr double kBarRoom = 66;
    static constexpr size_t kMinNameLength = 2;
    static constexpr size_t kMaxNameLength = 50;
    // Transfer failures of a save that are sent again before giving up.
    static constexpr int kSaveResends = 3;

    explicit UserDetailMusicListViewController(std::string nibName = "UserDetailMusicListViewController");
    ~UserDetailMusicListViewController() override;
    std::string className() const override { return "UserDetailMusicListViewController"; }

    // Set by the own playlists screen before the push.
    void setUserPlayListDict(const base::Value& playlist) { userPlayListDict_ = playlist; }
    const base::Value& userPlayListDict() const { return userPlayListDict_; }
    bool isFromWeixin() const { return isFromWeixin_; }
    void setIsFromWeixin(bool v) { isFromWeixin_ = v; }

    std::shared_ptr<ShareUtil> shareUtil;
    std::shared_ptr<DetailBottomBar> bottomBar;
    // Edit mode entered with the edit button.
    bool isBatchEdit = false;
    // The last loaded (or saved) detail and its rows.
    base::Value backupUserDetailDict = base::Value::dict();
    base::Value backupDataAry = base::Value::array();
    std::shared_ptr<uikit::TableView> theTableView;
    std::shared_ptr<uikit::Label> titleLabel;
    std::shared_ptr<uikit::Label> favoritesLabel;
    std::shared_ptr<uikit::Label> videoCountLabel;
    std::shared_ptr<uikit::Label> countLabel;
    std::shared_ptr<uikit::Button> playButton;
    std::shared_ptr<CoreDataTableViewController> tableViewControl;
    std::shared_ptr<VideoCellControl> cellControl;
    std::unique_ptr<DataRequest> dataRequest;
    std::shared_ptr<KRMUIInputView> inputView;
    std::shared_ptr<FavObj> favPlayList;
    std::shared_ptr<KRMUIButton> editButton;
    std::shared_ptr<NoDataView> noDataView;

    // The working number of MVs, as the count label shows it.
    int videoCount() const { return videoCount_; }
    // A save is on the wire.
    bool isSaving() const { return saving_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void refreshViewData() override;

    // ---- Loading ----
    void refreshDataTable();
    void requestSucess(const base::Value& reply, const ListPageRequest& request);
    void requestError(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request);
    void dealWithSuccessData(const base::Value& detail);

    // ---- Playing and opening ----
    void clickPlayListButton();
    void playVideoCellRow(int row) override;
    void clickBackButton(uikit::Button& sender) override;

    // ---- Bar and sharing ----
    void bottomButtonTouched(int code) override;
    void showShareActionSheet();
    void clickedButtonAtIndex(uikit::ActionSheet& sheet, int index) override;
    void shareNoAuthorize(int type) override;
    void publishWeixin();
    void publishFromWeixin();

    // ---- Editing ----
    void editTableView();
    void setEdit();
    void setNoEdit();
    void textInputFinished();
    void clickInputCancelBtn();
    void clickCancelBtn();
    void updateData();
    void refreshUpdateData();
    void requestSucessUpdateData(const base::Value& reply);
    void requestErrorUpdateData(const std::shared_ptr<net::Request>& failed);
    // A save ended with its outcome unknown and nothing to tell: the page asks the service.
    void saveOutcomeUnknown();
    // The page's save has ended: out of edit mode, its loading view gone. False when none was on.
    bool endSave();
    void recoverDetailViewData();
    // The key of every write of the 澜单: a save, an add, its delete (WriteRequest::inFlight).
    static std::string writeKey(long long playlistId);
    // The rows a save sends, built on what the service holds by the time it
    // goes out: `current`, the rows as the reply cache holds them then, with
    // `base`, the rows the user's edit started from, and `edited`, the rows
    // the edit left. MVs added since the edit started lead, in the order they
    // are held; MVs the service no longer holds stay out; the rest are the
    // edit's, in its order. A `current` that is not an array changes nothing.
    static base::Value rebasedRows(const base::Value& edited, const base::Value& base, const base::Value& current);
    // "videoData" of a save: one object per row, in order.
    static std::string videoData(const base::Value& rows);

    // TextFieldDelegate: the typing rule of the rename field.
    bool shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                       const std::string& replacement) override;

    // ReloadRefreshDelegate: the engine's resends of a failed load.
    bool answersReloadHeadRefresh() const override { return true; }
    void reloadHeadRefresh() override;
    bool answersRefreshFail() const override { return true; }
    void refreshFail(const std::shared_ptr<net::Request>& failed) override;

    // TableViewControlDelegate
    std::shared_ptr<uikit::TableViewCell> customTableView(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void customCell(const std::shared_ptr<uikit::TableViewCell>& cell, const uikit::IndexPath& ip) override;
    bool customCellDataAry(base::Value& rows, const base::Value& success) override;
    bool didSelectRowAtIndexPath(const uikit::IndexPath& ip) override;

    // EditTableViewDelegate
    void tableViewDataCount(uikit::TableView& table, long dataCount) override;
    bool answersCommitEditingTableViewStyle() const override { return true; }
    void tableViewCommitEditingTableViewStyle(uikit::TableView& table, uikit::TableViewCellEditingStyle style,
                                              const uikit::IndexPath& ip) override;
    bool answersMoveRowAtIndexPath() const override { return true; }
    void tableViewMoveRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& from,
                                     const uikit::IndexPath& to) override;

protected:
    // The 澜单 was the former login's: the page forgets it and offers nothing more.
    void loginChanged() override;

private:
    long long playlistId() const { return userPlayListDict_.longLongValue("id"); }
    size_t rows() const { return tableViewControl ? tableViewControl->dataAry.size() : 0; }
    void sendLoad(const ListPageRequest& request);
    void showCount(int count);
    void setContentHeight();
    void setRightButtonEnabled(bool enabled);
    // The edit button: on once a detail is shown, off while a save is on the
    // way or while the page waits for a write of its 澜单 sent elsewhere.
    void updateEditButton();
    // The rows may be edited now.
    bool mayEdit() const;
    // Play-all and the bottom bar go with the rows, outside edit mode.
    void showRowControls();
    // A reply to a load that is not shown: the user edits, or a save is on the way.
    bool dropsLoadReply();
    void showBarButton(const std::shared_ptr<uikit::Button>& button, const std::string& normal,
                       const std::string& highlighted);
    bool rowsEqualBackup() const;
    void sendToWeixin(bool answeringWeixin);

    base::Value userPlayListDict_;
    bool isFromWeixin_ = false;
    int videoCount_ = 0;
    bool saving_ = false;
    // A detail (cached or loaded) has been shown: its rows may be edited.
    bool detailShown_ = false;
    std::shared_ptr<WriteRequest> save_;
    // The wait for a write of the 澜单's rows sent elsewhere (a save from a page
    // since left, an add from the add sheet): the page loads after it.
    WriteWait rowsWriteWait_;
    // The left button cancels edit mode instead of going back.
    bool leftCancels_ = false;
    std::shared_ptr<ImageObjectManager> imageManager_;
    std::unique_ptr<ListPageFlow> pages_;
    base::NotificationCenter::ObserverToken refreshObserver_;
    base::Scheduled scheduled_;
    DetailShare::ImageLoad thumbnailLoad_;
};
