#pragma once
// The search page: the field, the choice between the MV and the artist kind,
// and a panel of the service's hot keywords. Submitting the field or tapping
// a keyword pushes the results page for that text and kind.
//
// The hot keywords are kept for a day in "SEARCH_KEYWORDS" (a keyed archive
// of {"searchTexts", "time"}); a page opened within that day asks nobody.
// While the field is edited the page is in its editing layout: the panel
// hidden, the field 26 points left and the application's first window 44
// points up (the navigation bar out of view). Leaving the page by any road
// puts the window back.
//
// Openers: the tab screens' search button and the library page in WeChat mode
// (setIsFromWeixin), the artist finder (setIsArtists(true): the artist kind is
// chosen when the page loads).

#include <memory>
#include <string>

#include "base/RunLoop.h"
#include "base/Value.h"
#include "catalogue/SearchInputControls.h"
#include "core/DataRequest.h"
#include "ui/KRMUILabel.h"
#include "ui/PushedListScreen.h"
#include "uikit/TextField.h"

namespace net {
class Request;
}

class SearchViewController : public PushedListScreen<DetailBaseViewController>, public uikit::TextFieldDelegate {
public:
    static constexpr const char* kKeywordsKey = "SEARCH_KEYWORDS";
    static constexpr const char* kKeywordsPath = "search/top_keyword.json";
    static constexpr double kKeywordsLifetime = 86400;
    static constexpr const char* kPlaceholder = "输入艺人名称或者MV名称";
    static constexpr const char* kHotSearchText = "热门搜索";
    // The keyword panel: rows of five across 304 points.
    static constexpr double kPanelWidth = 304;
    static constexpr int kRowLength = 5;
    static constexpr double kWindowShift = 44;
    static constexpr double kLabelColourDelay = 0.2;
    // Automatic resends of a failed keyword request.
    static constexpr int kMaxRetries = 3;

    SearchViewController() = default;
    std::string className() const override { return "SearchViewController"; }

    // Set before the push: true chooses the artist kind when the page loads.
    bool isArtists() const { return isArtists_; }
    void setIsArtists(bool v) { isArtists_ = v; }

    // The hot keywords shown (strings).
    base::Value searchTexts = base::Value::array();
    std::unique_ptr<DataRequest> dataRequest;
    SearchInputControls controls;
    const std::shared_ptr<uikit::TextField>& searchInput() const { return controls.searchInput; }
    std::shared_ptr<uikit::Label> hotSearchLabel;
    std::shared_ptr<uikit::ImageView> searchLabelShadowView;
    std::shared_ptr<uikit::View> hotSearchView;
    int retryCount() const { return retryCount_; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void artistAction();
    void mvAction();
    void showKeyborad();
    // The error view's retry: the keywords again.
    void refreshViewData() override;
    void querySearchLabelTexts();
    void requestSuccess(const base::Value& reply);
    void requestError(const std::shared_ptr<net::Request>& failed);
    void search() { searchResults(); }
    void searchInputFinished();
    void clearButtonClickHandler();
    void cancelButtonClickHandler();
    void inputBackgroundTouchHandler();
    void createSearchLabel(const base::Value& texts);
    std::shared_ptr<KRMUILabel> createLabels(const std::string& text);
    void labelsTouchHandler(const std::shared_ptr<KRMUILabel>& label);
    void hideLabelBackgroundColor(KRMUILabel& label);
    // Opens the results for the field's text and the chosen kind.
    void searchResults();
    void clickBackButton(uikit::Button& sender) override;
    void touchesBegan(const uikit::Touch& touch) override;
    void checkDealError() { refreshViewData(); }

    // uikit::TextFieldDelegate
    void textFieldDidBeginEditing(uikit::TextField& field) override;
    bool shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                       const std::string& replacement) override;
    bool textFieldShouldReturn(uikit::TextField& field) override;

    // The keywords of a stored "SEARCH_KEYWORDS" archive still within its day
    // at `now` (seconds since 1970); null when there is none.
    static base::Value storedKeywords(double now);

private:
    void moveWindow(double dy);

    bool isArtists_ = false;
    int retryCount_ = 0;
    std::weak_ptr<KRMUILabel> tempLabel_;
    // The tapped label's background before the tap; set once a keyword was tapped.
    std::optional<uikit::Color> tempColor_;
    base::Scheduled scheduled_;
};
