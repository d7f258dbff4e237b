#pragma once
// The player: a full-screen landscape screen that plays one MV or a 澜单.
// Every screen that plays something creates it with initWithDataDict (an MV
// dictionary with play type 0, a 澜单 dictionary with play type 1), sets the
// item to start with and the back type where needed, and presents it.
//
// While its view exists it is the settings board's open player and its root
// view carries the tag 5000; "closeThisView" closes it. It fetches what it
// lacks ("playlist/show.json", "video/show.json"), prepares each item from a
// downloaded file or a stream of the chosen definition, puts the picture and
// the control overlay on screen at the first load, follows the play mode from
// item to item, reports play statistics ("video/statistics.json"), counts the
// streamed traffic off Wi-Fi and writes the play history.
//
// Every delayed call it makes (the overlay's auto-hide, the monitor) is owned
// by the player and cancelled with it. Main run loop only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "playback/KRMProgressView.h"
#include "playback/ModeView.h"
#include "sharing/SharePanel.h"
#include "sharing/ShareUtil.h"
#include "ui/SwivelTableView.h"
#include "uikit/ActivityIndicatorView.h"
#include "uikit/Control.h"
#include "uikit/GestureRecognizer.h"
#include "uikit/Label.h"
#include "uikit/ViewController.h"

namespace media {
class MoviePlayerController;
}
namespace net {
class Request;
}
class DataRequest;
class DefinitionModeView;
class DownLoadMvObj;
class FavObj;
class ImageObjectManager;
class KRMPlayMvView;
class KRMPlayVideoListView;
class PlayLoadingView;
class PlayModeView;

class KRMMoviePlayerViewController : public uikit::ViewController,
                                     public ModeViewdelegate,
                                     public TrackingDelegate,
                                     public SwivelTableViewDelegate,
                                     public SharePanelDelegate,
                                     public ShareDelegate {
public:
    static constexpr int kViewTag = 5000;
    // The 13 tips of the loading panel.
    static const std::vector<std::string>& tips();

    static std::shared_ptr<KRMMoviePlayerViewController> initWithDataDict(const base::Value& dataDict, int playType);
    KRMMoviePlayerViewController(const base::Value& dataDict, int playType);
    ~KRMMoviePlayerViewController() override;
    std::string className() const override { return "KRMMoviePlayerViewController"; }

    // ---- Entry (before the player is shown) ----
    // The 澜单 item to start with (0 by default).
    void setCurrentPlay(int index) { currentPlay_ = index; }
    int currentPlay() const { return currentPlay_; }
    // 4: opened from a URL or WeChat with only an id.
    void setBackType(int backType) { backType_ = backType; }
    int backType() const { return backType_; }
    int playType() const { return playType_; }
    // The MV or 澜单 being played (the player's own copy; the fetched MV for back type 4).
    const base::Value& dataDict() const { return dataDict_; }

    // ---- State, readable by the application and the tests ----
    int playVideoState = 0;      // the play mode: 0 in order, 1 shuffle, 2 repeat list, 3 repeat one
    base::Value currentDict;     // the item being played
    std::shared_ptr<KRMPlayMvView> playMvView;
    std::shared_ptr<KRMPlayVideoListView> playVideoListView;
    std::shared_ptr<PlayLoadingView> playLoadingView;
    std::shared_ptr<PlayModeView> modeView;
    std::shared_ptr<DefinitionModeView> definitionView;
    bool isBufferState = false;  // the overlay's buffering indicator is shown
    int fileType = 1;            // 0: the item plays from a downloaded file, 1: from a stream
    double currentPalyBackTime = 0.1;  // where the next start begins
    std::shared_ptr<uikit::ActivityIndicatorView> loadingActivity;  // the player's own spinner
    std::shared_ptr<uikit::Label> alertLabel;                       // the player's own text line
    bool isInit = false;
    bool isDefinitionSwitch = false;
    bool isCurrentView = false;
    double oldProgress = 0;  // the part of the item already counted as traffic
    bool isSeeked = false;
    std::optional<std::string> refreshStr;  // the statistics token, once received
    std::shared_ptr<media::MoviePlayerController> mpController;
    base::Value playListUrlAry = base::Value::array();
    base::Value randomPlayListAry = base::Value::array();
    base::Value statisticsProgressAry = base::Value::array();
    unsigned totalVideoCount = 0;
    std::shared_ptr<DataRequest> dataRequest;
    std::shared_ptr<KRMPlayMvView> videoView;  // the overlay in use
    std::shared_ptr<ImageObjectManager> mvObjManager;
    std::shared_ptr<FavObj> favMv;
    std::shared_ptr<DownLoadMvObj> downLoadMv;
    std::shared_ptr<SharePanel> sharePanel;  // made at the first tap on the share button

    // Shared by every player of the process: monitor ticks while playing, and
    // consecutive failed statistics transfers.
    static double playedSeconds;
    static int statisticsRetryCount;
    static void resetForTests();

    // ---- Closing ----
    void clickBackButton(uikit::Control& sender);
    void clickReturnBtn(uikit::Control& sender) { clickBackButton(sender); }

    // ---- The overlay ----
    void hidThePlayView() { hidThePlayView(true); }
    void hidThePlayView(bool animated);
    void showThePlayView(bool animated);
    // The pending auto-hide: scheduled, cancelled, asked.
    void hideOverlayAfter(double seconds);
    void cancelPendingHide();
    bool isHidePending() const;

    // ---- Controls ----
    void clickPlayBackBtn(uikit::Control& sender);
    void clickRepeateBtn(uikit::Control& sender);
    void clickScreenBtn(uikit::Control& sender);
    void clickDefinitionSwtichBtn(uikit::Control& sender);
    void clickPlayLastBtn(uikit::Control& sender);
    void clickPlayNextBtn(uikit::Control& sender);
    void clickFavMvButton(uikit::Control& sender);
    void clickDownMvButton(uikit::Control& sender);
    void clickShareMvButton(uikit::Control& sender);
    void clickPlayListBtn(uikit::Control& sender);
    void longClickRepeateBtn(uikit::GestureRecognizer& press);
    void touchesAirPlayHandler(uikit::Control& sender);
    // Taps on the picture: a single one shows or hides the overlay, a double one scales.
    void clickSinglePlayView(KRMPlayMvView& overlay);
    void clickDoublePlayView(KRMPlayMvView& overlay);
    // The seek bar released: the movie moves to the fraction.
    void sliderValueChange(uikit::Control& sender);
    // The item the favourite, download and share buttons act on (null when the
    // 澜单 has none at the current index).
    base::Value currentItem() const;

    // ---- The seek bar's drags ----
    bool answersBeginTracking() const override { return true; }
    void beginTrackingWithTouch(const uikit::Touch& touch) override;
    bool answersContinueTracking() const override { return true; }
    void continueTrackingWithTouch(const uikit::Touch& touch) override;
    bool answersCancelTracking() const override { return true; }

    // ---- The strip of a 澜单's items ----
    std::optional<int> numberOfCellsForSwivelTableView(SwivelTableView& strip, int section) override;
    uikit::ViewPtr swivelTableViewViewForRect(SwivelTableView& strip, const uikit::Rect& rect) override;
    void swivelTableViewSetDataForView(SwivelTableView& strip, const uikit::ViewPtr& view,
                                       const uikit::IndexPath& indexPath) override;
    void swivelTableViewSelectedView(SwivelTableView& strip, const uikit::ViewPtr& selectedView,
                                     const uikit::IndexPath& indexPath, const uikit::ViewPtr& deselectedView) override;
    void swivelTableViewBeginScrolledToOffset(SwivelTableView& strip, uikit::Point offset) override;
    void swivelTableViewEndScrolledToOffset(SwivelTableView& strip, uikit::Point offset) override;

    // ---- The share panel and the share's prompt ----
    void shareBeginHandler() override;
    // The share's prompt closed (as the panel's delegate and as the share object's).
    void dismissWithClickedButtonIndex(int index) override;
    bool respondsToShareOperation(ShareDelegate::Operation op) const override {
        return op == ShareDelegate::Operation::DismissWithClickedButtonIndex;
    }

    // A row picked in the play-mode picker (a mode) or the definition picker (a definition).
    bool answersTouchView() const override { return true; }
    void touchView(ModeView& view, int index) override;

    // ---- Life cycle ----
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(uikit::InterfaceOrientation o) override;

private:
    using Request = std::shared_ptr<net::Request>;

    // Loading and the two fetches.
    void loadOverlay();
    void requestData(const char* path);
    void requestPlayListSuccess(const base::Value& reply);
    void requestVideoSuccess(const base::Value& reply);
    void takeReply(const base::Value& reply, bool playlist);
    void requestError();
    void dealPlayListData(const base::Value& success);
    void dealWithPlayListSuccessData(const base::Value& success);
    void dealWithVideoSuccessData(const base::Value& success);
    void showAlertText(const std::string& text);

    // Items.
    base::Value itemAt(int index) const;  // of the shuffled list in mode 1, else of the play list
    void readyPalyer();
    void readyPalyMovie();
    void createRandomListAry();
    int newCurrentPlay() const;
    void changePlayMode(int mode);
    void refreshPlayNextLastBtn();
    void playLastVideo();
    void playNextVideo();
    void replayCurrentItem();
    void moviePlayBackDidFinish(const base::Notification& n);
    void quitPlayVideo();
    void quitCurrentPlayVideo();
    void clearPlayView();
    void endPlayer();

    // The movie controller, monitoring, statistics, traffic, history.
    void makeMovieController(const std::string& url);
    void setMoviePlayerUserSettings();
    void addMoviePlayNotification();
    void removeMoviePlayNotification();
    void moviePlayerLoadStateChanged();
    void moviePlayerPlaybackStateChanged();
    void palyMovie();
    void monitorPlaybackTime();
    void scheduleMonitor(double seconds);
    void refreshDataStatistcs();
    void requestSuccessStatistcs(const base::Value& reply);
    void requestErrorStatistcs(const Request& failed);
    void setNetworkFlowCount(double fraction);
    void addPlayHistoryList(const base::Value& item, const std::optional<std::string>& url);
    void setpSwitchLoadView();
    void switchDefinition(int definition);

    // The overlay and the loading panel.
    void setpPlayView(KRMPlayMvView& overlay);
    void setpPlayMvView();
    void setpPlayVideoListView();
    void setDefinitionButtonImages(int definition);
    void connectOverlayActions(KRMPlayMvView& overlay);
    void addAirPlayBtn();
    void setpLoadView();
    void clearLaodView();
    void screenScal();
    void hideSharePanel();
    void playStripItem(int row);
    // The strip of a 澜单's items filled afresh from the list the index runs
    // through, at the current item.
    void reloadStrip();
    std::string playLabel() const;  // "MV播放" or "澜单播放"

    base::Value dataDict_;
    int playType_ = 0;
    int backType_ = 0;
    int currentPlay_ = 0;
    bool closed_ = false;
    bool movieStopped_ = false;  // the controller was stopped by the player, not by the user
    base::Scheduled scheduled_;
    base::RunLoop::Token hideToken_ = 0;
    base::NotificationCenter::ObserverToken closeObserver_;
    std::vector<base::NotificationCenter::ObserverToken> movieObservers_;
};
