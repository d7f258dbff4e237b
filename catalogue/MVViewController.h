#pragma once
// The MV tab: a strip of regions ("areas") across the top and, under it, the
// paged list of the MVs of the area the strip rests on. The area list is kept
// for a day in "AREA_ITEMS_MV"; each area's pages stay in the reply cache, so a
// new instance shows the last list at once. A row opens the MV detail page, a
// thumbnail plays the MV.

#include <memory>
#include <optional>
#include <string>

#include "base/Value.h"
#include "core/DataRequest.h"
#include "ui/KRMTextFlowView.h"
#include "ui/ListPageRequest.h"
#include "ui/MainBaseViewController.h"
#include "ui/TableViewControl.h"
#include "ui/VideoCellControl.h"

class MVViewController : public MainBaseViewController,
                         public KRMTextFlowViewDelegate,
                         public ReloadRefreshDelegate,
                         public TableViewControlDelegate,
                         public PlayVideoDelegate {
public:
    static constexpr const char* kAreaItemsKey = "AREA_ITEMS_MV";
    static constexpr const char* kPushDataKey = "PUSH_DATA_VIDEO";
    static constexpr double kAreaListLifetime = 86400;
    static constexpr int kStripTag = 1021;
    static constexpr int kBadgeSlot = 2;

    MVViewController();
    std::string className() const override { return "MVViewController"; }

    std::shared_ptr<uikit::TableView> theTableView;
    std::shared_ptr<TableViewControl> tableViewControl;
    std::shared_ptr<VideoCellControl> cellControl;
    // The area whose list is on screen: it changes only when a list is shown.
    std::string areaKey;
    std::shared_ptr<KRMTextFlowView> textFlowView;
    std::unique_ptr<DataRequest> dataRequest;
    base::Value areaItems;
    // The area on screen: areaKey itself, which never names an area still loading.
    const std::string& areaTypeFlg() const { return areaKey; }

    void refreshViewData() override;
    // The first page of the pushed area, else of the area on screen or on its way.
    void refreshNewestData(ListPageRequest::Kind kind = ListPageRequest::Kind::FirstPage);
    void refreshMoreData();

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

    // KRMTextFlowViewDelegate
    void textFlowViewDidScrollingBeginText(KRMTextFlowView&, const std::string& text, int endIndex) override;
    void textFlowViewDidScrollingEndText(KRMTextFlowView&, const std::string& text, int endIndex) override;

    int getIndexByText(const std::string& code) const;
    void toMyMusciView(uikit::Button& sender) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;

    // Shows a list page (a reply or a cached list) as the list of the request's area.
    void dealWithSuccessData(const base::Value& success, const ListPageRequest& request);
    void requestSucess(const base::Value& reply, const ListPageRequest& request);
    void requestError(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request);

private:
    void addTextFlowView(const base::Value& areas);
    void queryAreaItems();
    void queryAreaItemsKeepingRetries();
    void requestAreaTypeSucess(const base::Value& reply);
    void requestAreaTypeError(const std::shared_ptr<net::Request>& failed);
    void queryQListByIndex(const base::Value& area);
    std::string currentArea() const;
    void sendListPage(const ListPageRequest& request);
    void dropRequestInFlight();
    bool requestIdle() const;
    void turnStripBackToShownArea();
    void showNoNetwork();
    void showCachedList(const std::string& area);
    template <class F>
    auto weakCall(F f) {
        std::weak_ptr<MVViewController> weak = std::static_pointer_cast<MVViewController>(shared_from_this());
        return [weak, f](auto&&... args) {
            if (auto self = weak.lock()) (self.get()->*f)(std::forward<decltype(args)>(args)...);
        };
    }

    unsigned retryCount_ = 0;
    bool isPull_ = false;
    bool isScroll_ = false;
    bool isScrolled_ = false;
    // The area whose list is on its way to the screen (a first page asked for
    // it, or its cached list about to be shown); "" when none is.
    std::string chosenArea_;
    // The page request on the wire, until its reply or failure arrives.
    std::optional<ListPageRequest> inFlight_;
    // While the list engine decides on a failed page: its retries send it again.
    std::optional<ListPageRequest> failing_;
    base::Scheduled scheduled_;
};
