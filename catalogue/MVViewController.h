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
#include "catalogue/AreaTabViewController.h"
#include "ui/ListPageFlow.h"
#include "ui/ListPageRequest.h"
#include "ui/TableViewControl.h"

class MVViewController : public AreaTabViewController,
                         public ReloadRefreshDelegate,
                         public TableViewControlDelegate {
public:
    static constexpr const char* kAreaItemsKey = "AREA_ITEMS_MV";
    static constexpr const char* kPushDataKey = "PUSH_DATA_VIDEO";
    static constexpr int kBadgeSlot = 2;

    MVViewController();
    std::string className() const override { return "MVViewController"; }

    // The area whose list is on screen: it changes only when a list is shown.
    std::string areaKey;
    // The area on screen: areaKey itself, which never names an area still loading.
    const std::string& areaTypeFlg() const { return areaKey; }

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

    void toMyMusciView(uikit::Button& sender) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Shows a list page (a reply or a cached list) as the list of the request's area.
    void dealWithSuccessData(const base::Value& success, const ListPageRequest& request);
    void requestSucess(const base::Value& reply, const ListPageRequest& request);
    void requestError(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request);

protected:
    void refreshNewest() override { refreshNewestData(); }
    void showAreasFromStore() override;
    void dropRequestInFlight() override;
    void queryQListByIndex(const base::Value& area) override;
    const std::string& shownArea() const override { return areaKey; }

private:
    std::string currentArea() const;
    void sendListPage(const ListPageRequest& request);
    void showCachedList(const std::string& area);

    // The pages on the wire and how far the shown area's list has been read.
    std::unique_ptr<ListPageFlow> pages_;
};
