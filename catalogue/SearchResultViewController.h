#pragma once
// The results of one search, 20 a page: MVs ("search/video.json", plain HTTP,
// no token) or artists ("search/artist.json", with the token). The first page
// sends the trimmed text percent-escaped as UTF-8, later pages send it plain
// with "offset". Above the list the page repeats the search page's field and
// kind buttons for a new search on the spot: a new first page takes the kind
// the header shows.
//
// A further page continues the search whose rows are shown (its text, kind
// and count) until a new first page is shown: a new search that fails leaves
// the rows and their paging as they were. MV records with "id" 0 are counted
// in the next page's offset (it counts every record the server sent) but not
// shown, and a record already shown is not shown again. An empty page shows
// the no-results view. A touch under the header ends the editing layout. MV
// rows open the detail page and their thumbnails play; artist rows open the
// artist page, sharing the row's own dictionary, and their button subscribes
// or cancels. The artist page's "refreshCell" redraws the rows. An artist
// row's "sub" is the login's: after a change of login the appearance asks for
// the first page of the artists shown again.
//
// The interface file "SearchResultViewController" (built in code by
// loadView) gives the table under the 126.5-point header.

#include <memory>
#include <optional>
#include <string>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "catalogue/AddSubscriptionCellController.h"
#include "catalogue/ArtistSubObj.h"
#include "catalogue/ControllerCellDelegate.h"
#include "catalogue/SearchInputControls.h"
#include "core/DataRequest.h"
#include "ui/DetailBaseViewController.h"
#include "ui/ListPageFlow.h"
#include "ui/ListPageRequest.h"
#include "ui/PlayVideoDelegate.h"
#include "ui/TableViewControl.h"
#include "ui/TrendsBackgroundView.h"
#include "ui/VideoCellControl.h"
#include "uikit/IndexPath.h"
#include "uikit/TableView.h"
#include "uikit/TextField.h"

class SearchResultViewController : public DetailBaseViewController,
                                   public uikit::TextFieldDelegate,
                                   public ReloadRefreshDelegate,
                                   public TableViewControlDelegate,
                                   public PlayVideoDelegate,
                                   public SubResultDelegate,
                                   public ControllerCellDelegate {
public:
    static constexpr const char* kNibName = "SearchResultViewController";
    static constexpr const char* kVideoPath = "search/video.json";
    static constexpr const char* kArtistPath = "search/artist.json";
    static constexpr const char* kEmptyTextMessage = "搜索内容不能为空!";
    static constexpr const char* kArtistPlaceholder = "输入艺人名称";
    static constexpr const char* kMvPlaceholder = "输入MV名称";
    static constexpr const char* kNoResultText = "非常抱歉, 找不到";
    static constexpr const char* kMvWord = "相关MV";
    static constexpr const char* kArtistWord = "相关艺人";
    static constexpr const char* kMvCellIdentifier = "SearchResultMVVideo";
    static constexpr double kHeaderHeight = 126.5;
    static constexpr double kTipDelay = 0.2;

    explicit SearchResultViewController(std::string nibName = kNibName);
    std::string className() const override { return "SearchResultViewController"; }

    // ---- Set by the opener before the push ----
    const std::optional<std::string>& searchText() const { return searchText_; }
    void setSearchText(std::optional<std::string> text) { searchText_ = std::move(text); }
    bool isFromWeixin() const { return isFromWeixin_; }
    void setIsFromWeixin(bool v) { isFromWeixin_ = v; }
    // The kind of the list: true artists, false MVs.
    bool isFlag() const { return isFlag_; }
    void setIsFlag(bool v) { isFlag_ = v; }

    std::shared_ptr<uikit::TableView> theTableView;
    std::shared_ptr<TableViewControl> tableViewControl;
    std::shared_ptr<VideoCellControl> cellControl;
    std::unique_ptr<DataRequest> dataRequest;
    std::shared_ptr<TrendsBackgroundView> trends;
    SearchInputControls controls;
    const std::shared_ptr<uikit::TextField>& searchInput() const { return controls.searchInput; }
    // The no-results view last made (null before the first).
    std::shared_ptr<uikit::View> nodataView;
    // Records received for the search shown, hidden ones included.
    unsigned videoCount() const;
    const std::shared_ptr<ArtistSubObj>& subObj() const { return subObj_; }

    void loadView() override;
    void viewDidLoad() override;

    void refreshNewestData(ListPageRequest::Kind kind = ListPageRequest::Kind::FirstPage);
    void refreshMoreData();
    // The error view's retry: the first page again.
    void refreshViewData() override;
    void refreshCurrentSearchCell();
    void requestSucess(const base::Value& reply, const ListPageRequest& request);
    void requestError(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request);
    void showNodataView(const std::string& word);

    void artistAction();
    void mvAction();
    void searchInputFinished();
    void clearButtonClickHandler();
    void cancelButtonClickHandler();
    void inputBackgroundTouchHandler();
    // Back to the screen that opened the search page.
    void clickBackButton(uikit::Button& sender) override;
    void touchesBegan(const uikit::Touch& touch) override;

    // uikit::TextFieldDelegate
    void textFieldDidBeginEditing(uikit::TextField& field) override;
    bool shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                       const std::string& replacement) override;
    bool textFieldShouldReturn(uikit::TextField& field) override;

    // ReloadRefreshDelegate
    bool answersReloadHeadRefresh() const override { return true; }
    void reloadHeadRefresh() override;
    bool answersReloadFloorRefresh() const override { return true; }
    void reloadFloorRefresh() override;
    bool answersRefreshFail() const override { return true; }
    void refreshFail(const std::shared_ptr<net::Request>& failed) override;

    // TableViewControlDelegate
    std::shared_ptr<uikit::TableViewCell> customTableView(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void customCell(const std::shared_ptr<uikit::TableViewCell>& cell, const uikit::IndexPath& ip) override;
    bool customCellDataAry(base::Value& rows, const base::Value& success) override;
    bool didSelectRowAtIndexPath(const uikit::IndexPath& ip) override;

    // PlayVideoDelegate
    void playVideoCellRow(int row) override;
    // ControllerCellDelegate
    void controllerCellIndex(const uikit::IndexPath& ip) override;
    // SubResultDelegate
    void subSuccess(const base::Value& success) override;
    void subError(const base::Value& error) override;
    void subOutcomeUnknown() override;
    void showSuccessTip(const base::Value& success);

protected:
    void loginChanged() override;

private:
    void sendPage(const ListPageRequest& request);
    void adjustPage(size_t records);
    size_t rows() const { return tableViewControl ? tableViewControl->dataAry.size() : 0; }
    // Whether the row last subscribed from still holds the artist sent.
    bool subscribedRowHolds() const;
    // Its cell, while it holds the artist and is visible.
    std::shared_ptr<uikit::TableViewCell> subscribedCell() const;

    std::optional<std::string> searchText_;
    bool isFromWeixin_ = false;
    bool isFlag_ = false;
    // The kind of the rows held (the kind of the last first page shown).
    bool rowsAreArtists_ = false;
    // The text of the search whose reply is shown (the no-results view names it).
    std::string shownText_;
    std::shared_ptr<AddSubscriptionCellController> cellController_;
    std::shared_ptr<ArtistSubObj> subObj_;
    std::optional<uikit::IndexPath> currentSubCellIndex_;
    std::optional<uikit::IndexPath> cerrentSelectCellIndex_;
    std::unique_ptr<ListPageFlow> pages_;
    base::NotificationCenter::ObserverToken refreshCellObserver_;
    base::NotificationCenter::ObserverToken subStateObserver_;
    base::NotificationCenter::ObserverToken writeObserver_;
    base::Scheduled scheduled_;
};
