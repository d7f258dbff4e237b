#pragma once
// What the MV tab and the chart tab share: a strip of areas across the top,
// the area list kept for a day in the user defaults, the strip's scroll flags,
// the area-list request with its automatic retries, an MV list under a header
// and opening an MV from a row (the detail page) or a thumbnail (the player).
//
// The strip's flags: isScroll is set when the strip begins a scrolling
// animation and cleared when a scroll that counts as the user's ends;
// isScrolled is cleared before every scroll the screen makes itself and set at
// the end of every scroll, so that only a scroll ending while it is set is the
// user's choice of area (queryQListByIndex, after a delay of 0 s).

#include <functional>
#include <memory>
#include <string>

#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "ui/KRMTextFlowView.h"
#include "ui/MainBaseViewController.h"
#include "ui/PlayVideoDelegate.h"
#include "ui/TableViewControl.h"
#include "ui/VideoCellControl.h"
#include "uikit/TableView.h"

class AreaTabViewController : public MainBaseViewController,
                              public KRMTextFlowViewDelegate,
                              public PlayVideoDelegate {
public:
    static constexpr double kAreaListLifetime = 86400;
    static constexpr int kStripTag = 1021;
    static constexpr double kStripHeight = 50;

    // What tells one tab from the other.
    struct Settings {
        const char* areaItemsKey;    // the user default of the area list
        const char* areasPath;       // the area list's API path
        const char* pushDataKey;     // the user default a push leaves for the tab
        const char* titleImage;      // the navigation bar's title view
        const char* stripImage;      // under the strip
        const char* analyticsLabel;  // label of the events that open an MV
        double headerHeight;         // the background under the strip and the header's controls
    };

    std::shared_ptr<uikit::TableView> theTableView;
    std::shared_ptr<TableViewControl> tableViewControl;
    std::shared_ptr<VideoCellControl> cellControl;
    std::shared_ptr<KRMTextFlowView> textFlowView;
    std::unique_ptr<DataRequest> dataRequest;
    // The area dictionaries ("code", "name"), in server order.
    base::Value areaItems;

    // The index of the first area whose "code" is the code; -1 when none is.
    int getIndexByText(const std::string& code) const;

    void viewDidLoad() override;
    // Reloads for a waiting push, else nothing after the detail page or the
    // player, else runs the area query.
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    void refreshViewData() override;

    // PlayVideoDelegate: a thumbnail plays its row's MV.
    void playVideoCellRow(int row) override;

    // KRMTextFlowViewDelegate
    void textFlowViewDidScrollingBeginText(KRMTextFlowView&, const std::string& text, int endIndex) override;
    void textFlowViewDidScrollingEndText(KRMTextFlowView&, const std::string& text, int endIndex) override;

    // The areas a list can be asked for: dictionaries with a code of sane
    // length (the list comes over plain HTTP and is kept for a day).
    static base::Value usableAreas(const base::Value& items);
    static bool isUsableAreaCode(const std::string& code);

protected:
    AreaTabViewController(std::string nibName, Settings settings);

    // ---- For the tab ----
    // The first list request of the area on screen or on its way (or of the pushed one).
    virtual void refreshNewest() = 0;
    // The areas came from the store: show the tab's cached list, else refreshNewest().
    virtual void showAreasFromStore() = 0;
    // A request of the tab's own is about to be replaced by the area-list request.
    virtual void dropRequestInFlight() = 0;
    // The user's choice of area on the strip.
    virtual void queryQListByIndex(const base::Value& area) = 0;
    // The area whose list is on screen ("" before the first).
    virtual const std::string& shownArea() const = 0;
    // Builds the strip over the header on the first call; every call gives it the areas.
    virtual void addTextFlowView(const base::Value& areas);

    // The area query: the stored list when it is younger than a day, else the
    // server's; a retry keeps the retry counter.
    void queryAreaItems();
    void queryAreaItemsKeepingRetries();
    void requestAreaTypeSucess(const base::Value& reply);
    void requestAreaTypeError(const std::shared_ptr<net::Request>& failed);
    // Turns the strip, animated, to the area without taking it as the user's
    // choice; false (and no turn) when the code is not among the areas.
    bool turnStripTo(const std::string& code);
    // Back to the list on screen (with none yet, to the one on its way); a
    // list on its way for another area is no longer wanted on screen.
    void turnStripBackToShownArea();
    // Without a network: with rows, the standard error display; without, the
    // full-page no-network view.
    void tellNoNetwork();
    // The user chose an area while there is no network to ask for it.
    void chooseAreaOffline(const std::string& code);
    // A failed transfer: retried (true) while fewer than three automatic
    // retries were made and it was not cancelled; else the loading view goes,
    // the counter is reset and the failure told: the full-page no-network
    // view when nothing is shown, the standard error display otherwise
    // (nothing more for a cancelled transfer).
    bool retryOrTell(const std::shared_ptr<net::Request>& failed, bool somethingShown, const std::function<void()>& retry);

    // Sends a request on the content base through the screen's client; the
    // reply and the failure reach the screen with the context the request
    // carries, never after the screen has gone.
    template <class T, class Context>
    void sendWithContext(const std::string& path, base::Value params, const Context& context,
                         void (T::*success)(const base::Value&, const Context&),
                         void (T::*error)(const std::shared_ptr<net::Request>&, const Context&)) {
        std::weak_ptr<T> weak = std::static_pointer_cast<T>(shared_from_this());
        dataRequest->sendWithError(
            shared_from_this(), ShareConfig::contentBase() + path, std::move(params),
            [weak, context, success](const base::Value& reply) {
                if (auto self = weak.lock()) ((*self).*success)(reply, context);
            },
            [weak, context, error](const std::shared_ptr<net::Request>& failed) {
                if (auto self = weak.lock()) ((*self).*error)(failed, context);
            });
    }
    // The first area's code, "" when none is known.
    std::string firstArea() const;

    // The list under the header, with the line above its first row.
    void makeList(double top);
    // A cell of the list, reused when one is free (its thumbnail cleared).
    std::shared_ptr<VideoTableViewCell> dequeueVideoCell(uikit::TableView& table) const;
    static constexpr const char* kCellIdentifier = "MVVideo";
    // A row's MV: the detail page pushed with a flip, or the player.
    void openDetail(const base::Value& mv);
    void playMovie(const base::Value& mv);

    template <class T, class F>
    auto weakCall(F T::*f) {
        std::weak_ptr<T> weak = std::static_pointer_cast<T>(shared_from_this());
        return [weak, f](auto&&... args) {
            if (auto self = weak.lock()) (self.get()->*f)(std::forward<decltype(args)>(args)...);
        };
    }

    const Settings settings_;
    // The background under the strip, holding the header's controls.
    uikit::ViewPtr headerView_;
    unsigned retryCount_ = 0;
    bool isPull_ = false;
    bool isScroll_ = false;
    bool isScrolled_ = false;
    // The area whose list is on its way to the screen (asked for, or its
    // cached list about to be shown); "" when none is.
    std::string chosenArea_;
    base::Scheduled scheduled_;
};
