#pragma once
// The subscription feed: new MVs of the artists the user subscribes to, 20 a
// page from "box/subscribe/me.json", more on a pull-up. Rows are kept unique
// by "id" since the last first page shown (MutableHashData); the next
// page's offset counts the records received, repeats included, so that the
// list reaches "totalCount". Every answered load counts as reading
// the subscription message: "PUSH_DATA_SUBMESSAGE" goes and "readedMessage"
// is posted, on which the badges go. A row opens the MV detail page; the
// right bar button the subscribed artists. Each appearance loads page 1,
// except the return from a detail page; after a change of login the feed
// shown is forgotten and page 1 loads at the next appearance whatever it is.
//
// Each page request carries its own context (ListPageRequest).

#include <memory>
#include <optional>
#include <string>

#include "base/RunLoop.h"
#include "base/Value.h"
#include "catalogue/MutableHashData.h"
#include "core/DataRequest.h"
#include "ui/ListPageFlow.h"
#include "ui/ListPageRequest.h"
#include "ui/NoDataView.h"
#include "ui/PushedListScreen.h"
#include "ui/TableViewControl.h"
#include "ui/VideoCellControl.h"

class UserOrderViewController : public PushedListScreen<DetailBaseViewController>,
                                public ReloadRefreshDelegate,
                                public TableViewControlDelegate {
public:
    static constexpr const char* kFeedPath = "box/subscribe/me.json";
    static constexpr const char* kSubMessageKey = "PUSH_DATA_SUBMESSAGE";
    static constexpr const char* kReadedMessageNotification = "readedMessage";
    static constexpr const char* kEmptyText = "暂时没有MV推送";
    static constexpr const char* kEmptyHintText = "订阅喜欢的艺人请点击 ";
    static constexpr const char* kCellIdentifier = "MVVideo";

    UserOrderViewController() = default;
    std::string className() const override { return "UserOrderViewController"; }

    // WeChat mode, set before the view loads: handed to the cells and the cell control.
    bool isFromWeiXin() const { return isFromWeixin(); }
    void setIsFromWeiXin(bool v) { setIsFromWeixin(v); }

    std::shared_ptr<NoDataView> nodataView;
    std::shared_ptr<uikit::TableView> theTableView;
    std::shared_ptr<TableViewControl> tableViewControl;
    std::shared_ptr<VideoCellControl> cellControl;
    std::unique_ptr<DataRequest> dataRequest;
    // The records shown since the last first page shown, by "id".
    const MutableHashData& orderDataAry() const { return orderDataAry_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The error view's reload: the loading view and page 1.
    void refreshViewData() override;
    void dealData();
    void refreshDataTable();
    void refreshNewestData(ListPageRequest::Kind kind = ListPageRequest::Kind::FirstPage);
    void refreshMoreData();
    void dealWithSuccessData(const base::Value& success, const ListPageRequest& request);
    void requestSucess(const base::Value& reply, const ListPageRequest& request);
    void requestError(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request);
    // The right bar button: the subscribed artists.
    void toArtistTableView();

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
    bool answersArtistTableView() const override { return true; }
    void artistTableView(uikit::TableView& table, int dataCount) override;

protected:
    // The feed shown was another login's.
    void loginChanged() override;

private:
    void sendPage(const ListPageRequest& request);
    size_t rows() const { return tableViewControl ? tableViewControl->dataAry.size() : 0; }

    MutableHashData orderDataAry_;
    // Set when a row opened the detail page: the next appearance keeps the list.
    bool isPull_ = false;
    std::unique_ptr<ListPageFlow> pages_;
    base::Scheduled scheduled_;
};
