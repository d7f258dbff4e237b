#pragma once
// The add-to-playlist action: puts one MV into one of the user's own 澜单, or
// into a new one. A host (the MV detail page, a list's cell controller)
// creates it once with the presenting screen (not retained) and the view the
// sheet shows in, then for each run sets the MV and the tip host and calls
// showActionSheet.
//
// A run needs a network and a login (without one the login screen opens in a
// navigation controller of its own and the run ends). The first run of a
// logged-in user uploads the 澜单 an earlier version kept in the local store
// while the "USERPLAYLIST" flag of "SYNCHRO_DICT" is YES, or waits for that
// upload where another host started it (SynchroUpload); where the upload
// keeps the old 澜单 on the device for a list that could not tell what the
// service holds, the user is told so. Then the user's
// 澜单 ("playlist/me.json", the first page) are offered in the sheet "添加MV到"
// after "新建澜单"; the sheet shows only while the presenting screen is the
// visible screen of the selected tab. A new 澜单's name is checked (2 to 50
// characters once blanks are trimmed) and sent as typed, URL-escaped inside
// the form value, which the server decodes once more.
//
// The progress indicator lies on the presenting screen's view with the tag
// 6000; its label is emptied on every reply, since the MV detail page refuses
// further actions while it shows a text. One server client for the list: a
// new request replaces a running one silently.
//
// The add and the creation are the user's own writes (WriteRequest): neither
// a new run nor the action going with its screen drops one on the client,
// since the server may apply it all the same. Whenever a success comes, the
// cached 澜单 takes the added MV and the own 澜单 screens are told; only the
// last write, while the action is there, reports on the screen (indicator,
// tips), and a refusal or failure that comes once nobody listens is still told.

#include <memory>
#include <string>

#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "core/WriteRequest.h"
#include "ui/CueTextPromptAlertView.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/VideoCellControl.h"
#include "uikit/ActionSheet.h"
#include "uikit/ViewController.h"

class AddToPlayList : public AddToPlayListAction,
                      public uikit::ActionSheetDelegate,
                      public std::enable_shared_from_this<AddToPlayList> {
public:
    static constexpr int kIndicatorTag = 6000;
    static constexpr int kTipTag = 4001;
    static constexpr int kAlreadyInPlaylistCode = 20206;
    static constexpr size_t kMaxTitleLength = 50;
    // The user's 澜单 the sheet asks for and offers.
    static constexpr size_t kListSize = 20;
    static constexpr double kPromptDelay = 0.4;
    static constexpr double kTipDelay = 0.2;
    static constexpr const char* kNoNetworkText = "网络无连接,请稍后重试!";
    static constexpr const char* kSheetTitle = "添加MV到";
    static constexpr const char* kNewPlaylistTitle = "新建澜单";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kPlaceholder = "请输入澜单名称...";
    static constexpr const char* kTooShortText = "澜单名称长度过短, 请重新输入!";
    static constexpr const char* kAddedText = "添加MV到澜单成功";
    static constexpr const char* kRefreshUserPlayList = "refreshUserPlayList";
    static constexpr const char* kRefreshDetailUserPlayList = "refreshDetailUserPlayList";
    static constexpr const char* kListPath = "playlist/me.json";
    static constexpr const char* kCreatePath = "playlist/create.json";
    static constexpr const char* kAddPath = "playlist/add_video.json";

    static std::shared_ptr<AddToPlayList> initWithTheViewController(const std::shared_ptr<uikit::ViewController>& screen,
                                                                    const uikit::ViewPtr& showView);
    void setDataDict(const base::Value& mv) override { dataDict_ = mv; }
    void setAlertViewInTheView(const uikit::ViewPtr& view) override { alertView_ = view; }
    void showActionSheet() override;

    const base::Value& dataDict() const { return dataDict_; }
    const uikit::ViewPtr& alertViewInTheView() const { return alertView_; }
    const std::shared_ptr<KRMLoadingHUD>& loadingView() const { return loadingView_; }
    // The user's 澜单 of the last list reply, and the target of the last add or create.
    const base::Value& playListAry() const { return playListAry_; }
    const base::Value& currentListDict() const { return currentListDict_; }
    // The prompt for a new 澜单's name while it is open.
    const std::shared_ptr<CueTextPromptAlertView>& prompt() const { return prompt_; }
    // Runs that passed the network and login checks.
    int sheetsShown() const { return sheetsShown_; }

    // Whether a new 澜单's name passes: longer than one character once spaces
    // and tabs are trimmed from both ends. Otherwise the error alert shows.
    static bool checkTitle(const std::string& title);

    // ActionSheetDelegate
    void clickedButtonAtIndex(uikit::ActionSheet& sheet, int index) override;

private:
    bool addButtonToActionSheet();
    void requestData();
    void synchroData();
    void nothingToUpload();
    void requestSuccessSynchro(const base::Value& reply);
    void requestErrorSynchro(const std::shared_ptr<net::Request>& failed);
    void refreshQueryPlayList();
    void requestSuccessQueryUserList(const base::Value& reply);
    void requestErrorQueryList(const std::shared_ptr<net::Request>& failed);
    void enableWhenCreatePlayList(bool enabled);
    void createPlayList();
    void createNewUserMusicList(const std::string& name);
    void createNewUserList(const std::string& name);
    void requestSuccessCreateList(const base::Value& reply);
    void addVideoToUserPlayList(const base::Value& playlist);
    void requestSuccessAddMvToPlayList(const base::Value& reply);
    // A transfer of the create or the add failed.
    void requestErrorChange(const std::shared_ptr<net::Request>& failed);
    void showTipView();
    void addedOrCreated();
    // Sends the create or the add; `applied` takes a success whatever becomes
    // of the action, `unknown` a failure after which the server may hold it.
    void sendWrite(const std::string& key, const std::string& path, base::Value params, std::function<void()> applied,
                   std::function<void()> unknown, void (AddToPlayList::*success)(const base::Value&));
    // The own 澜单 screens reload.
    static void tellPlaylistScreens();

    void showHud(const std::string& text);
    void hideHud();
    void send(const std::string& path, const std::string& method, base::Value params,
              void (AddToPlayList::*success)(const base::Value&),
              void (AddToPlayList::*error)(const std::shared_ptr<net::Request>&));
    bool presenterIsVisible() const;

    std::shared_ptr<uikit::ActionSheet> theActionSheet_;
    std::shared_ptr<KRMLoadingHUD> loadingView_;
    std::weak_ptr<uikit::ViewController> screen_;  // not retained
    base::Value dataDict_;
    uikit::ViewPtr alertView_;
    std::unique_ptr<DataRequest> addToListReq_;
    // The last create or add, while the action wants its outcome.
    std::shared_ptr<WriteRequest> write_;
    base::Value playListAry_ = base::Value::array();
    base::Value currentListDict_;
    uikit::ViewPtr showView_;
    std::shared_ptr<CueTextPromptAlertView> prompt_;
    int sheetsShown_ = 0;
    // Waiting for the process's upload of the device's 澜单.
    bool waitingForUpload_ = false;
    base::Scheduled scheduled_;
};
