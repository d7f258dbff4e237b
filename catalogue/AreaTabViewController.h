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

#include <memory>
#include <string>

#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "ui/KRMTextFlowView.h"
#include "ui/MainBaseViewController.h"
#include "ui/PlayVideoDelegate.h"
#include "ui/VideoCellControl.h"
#include "uikit/TableView.h"

class AreaTabViewController : public MainBaseViewController,
                              public KRMTextFlowViewDelegate,
                              public PlayVideoDelegate {
public:
    static constexpr double kAreaListLifetime = 86400;
    static constexpr int kStripTag = 1021;
    static constexpr double kStripHeight = 50;
    static constexpr const char* kNoNetworkText = "网络无连接,请刷新重试!";
    static constexpr const char* kWeakNetworkText = "你的网络好像不给力";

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
    base::Scheduled scheduled_;
};
