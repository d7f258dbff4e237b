#pragma once
// The artist finder: artists from "search/artist.json", 20 a page, more on a
// pull-up, each row with a subscribe button. A three-wheel picker in a sheet
// (kind of singer, initial, region) narrows the list: the sheet opens on the
// filters in use, "确定" stores the request values of what the three wheels
// show and searches page 1 with them (all three sent, "" for any never
// chosen), "取消" changes nothing. Further pages continue the list shown,
// with its filters when one is a non-empty text (none otherwise). A row opens
// the artist's page, the search button the search page on artists; back
// cancels the request under way and pops.
//
// There is no pull-down: a failed first page (the start-up load, a picker
// search, a tap on the error view) is sent again, with the same parameters,
// up to three times, then told as a failed list is (rows: the message; none:
// the error view). A tap on the error view loads page 1 with the stored
// filters. A server error shows the full-page error view, also over rows.
//
// Each page request carries its own context (ListPageRequest); the parameters
// of the last one sent are kept for its resends.
//
// A row's "sub" is the login's: after a change of login the appearance loads
// page 1 again with the stored filters.

#include <memory>
#include <optional>
#include <string>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "catalogue/AddSubscriptionCellController.h"
#include "catalogue/ArtistChooseView.h"
#include "catalogue/ArtistChosseViewDelegate.h"
#include "catalogue/ArtistSubObj.h"
#include "catalogue/ControllerCellDelegate.h"
#include "core/DataRequest.h"
#include "ui/DetailBaseViewController.h"
#include "ui/ListPageFlow.h"
#include "ui/ListPageRequest.h"
#include "ui/TableViewControl.h"
#include "uikit/ActionSheet.h"
#include "uikit/ImageView.h"
#include "uikit/TableView.h"

class AddSubscriptionViewController : public DetailBaseViewController,
                                      public TableViewControlDelegate,
                                      public ReloadRefreshDelegate,
                                      public ArtistChosseViewDelegate,
                                      public uikit::ActionSheetDelegate,
                                      public ControllerCellDelegate,
                                      public SubResultDelegate {
public:
    static constexpr const char* kSearchPath = "search/artist.json";
    static constexpr const char* kConfirmTitle = "确定";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kSubscribedTip = "订阅成功";
    static constexpr const char* kCancelledTip = "取消订阅成功";
    // The tip shows this long after the row reloads.
    static constexpr double kTipDelay = 0.2;

    AddSubscriptionViewController();
    std::string className() const override { return "AddSubscriptionViewController"; }

    // The row whose subscribe button was pressed last.
    uikit::IndexPath currentSubCellIndex = uikit::IndexPath::none();
    std::shared_ptr<uikit::ImageView> userLableImageView;
    std::shared_ptr<uikit::Button> pickerButton;
    std::shared_ptr<uikit::TableView> theTableView;
    std::shared_ptr<TableViewControl> tableViewControl;
    std::unique_ptr<DataRequest> dataRequest;
    // The picker last shown.
    std::shared_ptr<ArtistChooseView> artistPicker;
    const std::shared_ptr<AddSubscriptionCellController>& cellController() const { return cellController_; }
    const std::shared_ptr<ArtistSubObj>& subObj() const { return subObj_; }

    // The filter values ("singerType", "initial", "area"): nullopt until chosen.
    const std::optional<std::string>& typeValue() const { return typeValue_; }
    const std::optional<std::string>& nameValue() const { return nameValue_; }
    const std::optional<std::string>& placeValue() const { return placeValue_; }
    // Each stores the value only when it differs from the one held.
    void setTypeValue(const std::string& v);
    void setNameValue(const std::string& v);
    void setPlaceValue(const std::string& v);

    void viewDidLoad() override;
    void clickBackButton(uikit::Button& sender) override;
    // A tap on the full-page error view: page 1 with the stored filters.
    void refreshViewData() override;

    // The stored filters that are set; null when none is a non-empty text.
    base::Value getSearchParams() const;
    void refreshNewestData();
    void refreshMoreData();
    void dealWithSuccessData(const base::Value& success, const ListPageRequest& request);
    void searchRequestSucess(const base::Value& reply, const ListPageRequest& request);
    void requestError(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request);

    // The picker button: the sheet with the picker, "确定" and "取消".
    void pickerSearchArtistBtnClick();
    // The search button: the search page on artists.
    void searchBtnTouchAction();
    // Reloads the whole table ("refreshCell").
    void refreshCurrentCell();
    void showSuccessTip(const base::Value& success, const base::Value& artist);

    // ArtistChosseViewDelegate: nothing until "确定".
    void pickerDidChangeStatus(ArtistChooseView& view) override;
    // ActionSheetDelegate
    void willPresentActionSheet(uikit::ActionSheet& sheet) override;
    void clickedButtonAtIndex(uikit::ActionSheet& sheet, int index) override;
    // ControllerCellDelegate
    void controllerCellIndex(const uikit::IndexPath& ip) override;
    // SubResultDelegate
    void subSuccess(const base::Value& success) override;
    void subError(const base::Value& error) override;
    void subOutcomeUnknown() override;

    // TableViewControlDelegate
    std::shared_ptr<uikit::TableViewCell> customTableView(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void customCell(const std::shared_ptr<uikit::TableViewCell>& cell, const uikit::IndexPath& ip) override;
    bool customCellDataAry(base::Value& rows, const base::Value& success) override;
    bool didSelectRowAtIndexPath(const uikit::IndexPath& ip) override;

    // ReloadRefreshDelegate: the first-page hook is only the list engine's resend.
    bool answersReloadHeadRefresh() const override { return true; }
    void reloadHeadRefresh() override;
    bool answersReloadFloorRefresh() const override { return true; }
    void reloadFloorRefresh() override;
    bool answersRefreshFail() const override { return true; }
    void refreshFail(const std::shared_ptr<net::Request>& failed) override;

protected:
    void loginChanged() override;

private:
    void sendPage(const ListPageRequest& request, base::Value params);
    // The picker's texts become the stored filter values.
    void takeFilters(const ArtistChoose& choose);
    // The stored filter values as the picker's texts ("" where none is set).
    ArtistChoose filtersAsChoice() const;
    size_t rows() const { return tableViewControl ? tableViewControl->dataAry.size() : 0; }
    // The row showing this artist dictionary now, or none.
    uikit::IndexPath rowOf(const base::Value& artist) const;
    void showRowTip(const base::Value& artist, int type, const std::string& text);

    std::shared_ptr<AddSubscriptionCellController> cellController_;
    std::shared_ptr<ArtistSubObj> subObj_;
    std::optional<std::string> typeValue_, nameValue_, placeValue_;
    std::unique_ptr<ListPageFlow> pages_;
    // The parameters of the page request sent last, for its resends.
    base::Value lastParams_;
    base::NotificationCenter::ObserverToken refreshCellObserver_;
    base::NotificationCenter::ObserverToken subStateObserver_;
    base::NotificationCenter::ObserverToken writeObserver_;
    base::Scheduled scheduled_;
};
