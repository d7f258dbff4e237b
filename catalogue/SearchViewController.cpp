/*
 * Runs the search page: a header holding the search field and the artist/MV kind buttons, and
 * below it a panel of hot keywords. The keywords come from the server and are kept in the user
 * defaults with their fetch time until kKeywordsLifetime has passed. Starting to edit fades the
 * panel out and moves the field and the front window up. Finishing the input, cancel, back and
 * leaving the page move them back, and the layout checks make each move up pair with one move
 * down. A search, typed or from a tapped keyword, rejects blank text and otherwise pushes a
 * SearchResultViewController with the untrimmed text, the Weixin flag and the selected kind.
 */
#include "catalogue/SearchViewController.h"

#include <algorithm>
#include <cstdlib>

#include "base/Analytics.h"
#include "base/Device.h"
#include "base/KeyedArchive.h"
#include "base/TextTrim.h"
#include "base/UserDefaults.h"
#include "catalogue/SearchResultViewController.h"
#include "core/ShareConfig.h"
#include "net/Request.h"
#include "ui/AlertErrorObj.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/Application.h"
#include "uikit/GestureRecognizer.h"
#include "uikit/Image.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"
#include "uikit/Window.h"

using namespace uikit;

namespace {

// Same height as SearchResultViewController::kHeaderHeight, so the header band lines up on both
// pages.
constexpr double kHeaderHeight = 126.5;
constexpr double kPanelY = 155;
constexpr double kPanelHeight = 120;
// Keyword rows are placed 29 points apart but drawn 30 tall, so the bordered labels of
// neighbouring rows share a one-point edge.
constexpr double kRowStep = 29;
const Color kTappedKeywordColour = Color::rgb255(112, 144, 31);

Font keywordFont() { return Font::systemFont(12); }

}  // namespace

// ---- View ----

void SearchViewController::viewDidLoad() {
    PushedListScreen<DetailBaseViewController>::viewDidLoad();
    const Rect app = Screen::mainScreen().applicationFrame();
    view()->setFrame(app);
    auto title = std::make_shared<ImageView>(Image::named("Title_Search"));
    title->sizeToFit();
    navigationItem()->setTitleView(title);
    if (auto nav = navigationController()) nav->view()->setBackgroundColor(Color::blackColor());

    // The background is 44 points shorter than the application frame.
    auto background = std::make_shared<ImageView>(Image::named("backgroundView")->stretchableImage(0, 0));
    background->setFrame({0, 0, app.size.width, app.size.height - 44});
    view()->addSubview(background);
    view()->addSubview(TrendsBackgroundView::create({0, 0, app.size.width, kHeaderHeight}));

    auto self = selfAs<SearchViewController>();
    std::weak_ptr<SearchViewController> weak = self;
    // Wraps a member function in a closure that holds the controller only weakly, so the controls'
    // callbacks do nothing once the page is gone and never keep it alive.
    auto call = [weak](void (SearchViewController::*member)()) {
        return [weak, member] {
            if (auto s = weak.lock()) (s.get()->*member)();
        };
    };
    // The six callbacks are positional: artist, MV, clear, cancel, input background touch, input
    // finished.
    controls.build(*view(), self, weak,
                   {call(&SearchViewController::artistAction), call(&SearchViewController::mvAction),
                    call(&SearchViewController::clearButtonClickHandler),
                    call(&SearchViewController::cancelButtonClickHandler),
                    call(&SearchViewController::inputBackgroundTouchHandler),
                    call(&SearchViewController::searchInputFinished)});
    controls.searchInput->setPlaceholder(kPlaceholder);

    hotSearchLabel = std::make_shared<Label>(Rect{10, 128, 100, 20});
    hotSearchLabel->setText(kHotSearchText);
    hotSearchLabel->setFont(Font::systemFont(12));
    hotSearchLabel->setTextColor(Color::whiteColor());
    hotSearchLabel->setShadowColor(Color::blackColor());
    hotSearchLabel->setShadowOffset({0, 1});
    hotSearchLabel->setBackgroundColor(Color::clearColor());
    view()->addSubview(hotSearchLabel);

    // Must be created before querySearchLabelTexts below, which sends its fetch through it.
    dataRequest = std::make_unique<DataRequest>();
    view()->addSubview(controls.artistButton);
    view()->addSubview(controls.mvButton);
    // Marks whichever kind button matches isArtists_ as selected before the first search can read
    // controls.artistSelected().
    controls.selectAtLoad(isArtists_);
    querySearchLabelTexts();
}

// Leaving in the editing layout (a pushed result, a page presented over this
// one) would leave the whole application 44 points up: the layout goes back first.
void SearchViewController::viewWillDisappear(bool animated) {
    cancelButtonClickHandler();
    PushedListScreen<DetailBaseViewController>::viewWillDisappear(animated);
}

// ---- Kind and field ----

void SearchViewController::artistAction() { controls.choose(true); }
void SearchViewController::mvAction() { controls.choose(false); }

void SearchViewController::showKeyborad() { controls.searchInput->becomeFirstResponder(); }
void SearchViewController::inputBackgroundTouchHandler() { controls.searchInput->becomeFirstResponder(); }

void SearchViewController::clearButtonClickHandler() { controls.clearText(); }

// Returns true, so the field still applies the edit after controls has seen it.
bool SearchViewController::shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& replacement) {
    controls.applyEdit(range, replacement);
    return true;
}

// An empty field ignores Return. Whitespace-only text passes here and is rejected later by
// searchResults.
bool SearchViewController::textFieldShouldReturn(TextField& field) { return !field.text().empty(); }

// Restores the normal layout before pushing, so the result page is not shown with the window still
// shifted.
void SearchViewController::searchInputFinished() {
    cancelButtonClickHandler();
    searchResults();
}

// Shifts the front window's centre by dy. With no windows this does nothing.
void SearchViewController::moveWindow(double dy) {
    const auto windows = Application::sharedApplication().windows();
    if (windows.empty()) return;
    const Point c = windows.front()->center();
    windows.front()->setCenter({c.x, c.y + dy});
}

void SearchViewController::textFieldDidBeginEditing(TextField&) {
    // Only runs from the normal layout, so a second begin-editing cannot shift the window up
    // twice.
    if (!controls.isNormalLayout()) return;
    std::weak_ptr<SearchViewController> weak = selfAs<SearchViewController>();
    View::animate(SearchInputControls::kLayoutDuration, [weak] {
        auto self = weak.lock();
        if (!self) return;
        for (const ViewPtr& v : std::initializer_list<ViewPtr>{self->hotSearchView, self->searchLabelShadowView, self->hotSearchLabel})
            if (v) v->setAlpha(0);
        self->controls.inputBackgroundBorder->setAlpha(1);
        self->controls.cancelButton->setAlpha(1);
        self->controls.shiftInput(-SearchInputControls::kEditingShift);
        self->moveWindow(-kWindowShift);
    });
}

void SearchViewController::cancelButtonClickHandler() {
    // Only runs from the editing layout, so each downward shift undoes exactly one upward shift.
    if (!controls.isEditingLayout()) return;
    // The cancel button disappears at once rather than fading with the rest of the animation.
    controls.cancelButton->setAlpha(0);
    controls.searchInput->resignFirstResponder();
    std::weak_ptr<SearchViewController> weak = selfAs<SearchViewController>();
    View::animate(SearchInputControls::kLayoutDuration, [weak] {
        auto self = weak.lock();
        if (!self) return;
        for (const ViewPtr& v : std::initializer_list<ViewPtr>{self->hotSearchView, self->searchLabelShadowView, self->hotSearchLabel})
            if (v) v->setAlpha(1);
        self->controls.inputBackgroundBorder->setAlpha(0);
        self->controls.shiftInput(SearchInputControls::kEditingShift);
        self->moveWindow(kWindowShift);
    });
}

void SearchViewController::touchesBegan(const Touch&) {
    // Offline the layout stays as it is.
    if (DataRequest::isReachable()) controls.cancelButton->sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

void SearchViewController::clickBackButton(Button&) {
    cancelButtonClickHandler();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Results ----

void SearchViewController::searchResults() {
    // Only the emptiness check uses the trimmed text. The result page receives the text as typed.
    const std::string text = controls.searchInput->text();
    if (base::trimmingWhitespaceAndNewlines(text).empty()) {
        AlertErrorObj::alertErrorInfo(std::string(SearchResultViewController::kEmptyTextMessage));
        return;
    }
    auto results = std::make_shared<SearchResultViewController>(SearchResultViewController::kNibName);
    results->setSearchText(text);
    results->setIsFromWeixin(isFromWeixin());
    results->setIsFlag(controls.artistSelected());
    if (auto nav = navigationController()) nav->pushViewController(results, true);
}

// ---- Hot keywords ----

base::Value SearchViewController::storedKeywords(double now) {
    // Returns null when nothing usable is stored, which makes the caller fetch. Examples are a
    // missing or non-data value, an unreadable archive, or a "time" that is not a date. A stored
    // time t also counts as absent once now - t >= kKeywordsLifetime. A stored list that is not an
    // array comes back as an empty array, and that still counts as stored.
    const base::Value stored = base::UserDefaults::standard().objectForKey(kKeywordsKey);
    if (!stored.isData()) return {};
    const base::Value archive = base::KeyedArchive::unarchive(stored.dataValue());
    if (!archive.isDict()) return {};  // unreadable: as if absent
    const base::Value time = archive["time"];
    if (!time.isDate() || now - time.dateValue() >= kKeywordsLifetime) return {};
    const base::Value texts = archive["searchTexts"];
    return texts.isArray() ? texts : base::Value::array();
}

void SearchViewController::refreshViewData() { querySearchLabelTexts(); }

void SearchViewController::querySearchLabelTexts() {
    // Offline, the weak-network error view (kind 0) replaces any request and the retry count
    // starts again.
    if (!DataRequest::isReachable()) {
        showErrorView(0, std::string(kWeakNetworkText));
        hideLoadingView();
        retryCount_ = 0;
        return;
    }
    const base::Value stored = storedKeywords(base::RunLoop::main().wallNow());
    // A stored list, even an empty one, is shown without asking the server.
    if (!stored.isNull()) {
        searchTexts = stored;
        createSearchLabel(searchTexts);
        return;
    }
    showLoadingView();
    std::weak_ptr<SearchViewController> weak = selfAs<SearchViewController>();
    dataRequest->sendWithError(
        shared_from_this(), ShareConfig::contentBase() + kKeywordsPath + "#GET#", base::Value::dict(),
        [weak](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSuccess(reply);
        },
        [weak](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestError(failed);
        });
}

void SearchViewController::requestSuccess(const base::Value& reply) {
    hideLoadingView();
    // A reply that is not a dictionary leaves the page as it is, with the loading view hidden.
    if (!reply.isDict()) return;
    if (reply.has("error")) {
        const std::string message = reply.stringValue("display_message");
        // An error reply shows error view kind 1 with the server's display message, or with no
        // message when it is empty.
        showErrorView(1, message.empty() ? std::nullopt : std::optional<std::string>(message));
        return;
    }
    hideErrorView();
    const base::Value success = reply["success"];
    // A success that is not an array still redraws the panel, leaving it empty.
    searchTexts = success.isArray() ? success : base::Value::array();
    createSearchLabel(searchTexts);
    if (!success.isArray()) return;  // a broken reply replaces no stored day
    auto& defaults = base::UserDefaults::standard();
    // Stores the list with the current wall time; storedKeywords measures kKeywordsLifetime from
    // that time.
    defaults.setObject(kKeywordsKey, base::Value::data(base::KeyedArchive::archive(base::Value::dict(
                                         {{"searchTexts", searchTexts},
                                          {"time", base::Value::date(base::RunLoop::main().wallNow())}}))));
    defaults.synchronize();
}

// Resends at once; a success leaves the count as it is.
void SearchViewController::requestError(const std::shared_ptr<net::Request>&) {
    // Trace: the first request fails at count 0 and is resent, making the count 1. Each later
    // failure resends the same way until the count reaches kMaxRetries, so kMaxRetries + 1
    // requests fail before the error view shows.
    if (retryCount_ >= kMaxRetries) {
        retryCount_ = 0;
        hideLoadingView();
        showErrorView(0, std::string(kWeakNetworkText));
        return;
    }
    querySearchLabelTexts();
    ++retryCount_;
}

void SearchViewController::createSearchLabel(const base::Value& texts) {
    // Removes the previous panel and shadow so that a refetch or retry replaces them instead of
    // stacking new ones.
    if (hotSearchView) hotSearchView->removeFromSuperview();
    if (searchLabelShadowView) searchLabelShadowView->removeFromSuperview();
    searchLabelShadowView = std::make_shared<ImageView>(Image::named("SearchLabelShadow"));
    searchLabelShadowView->setFrame({6, kPanelY, kPanelWidth, kPanelHeight});
    searchLabelShadowView->setAlpha(0);
    view()->addSubview(searchLabelShadowView);
    hotSearchView = std::make_shared<View>(Rect{8, kPanelY, kPanelWidth, kPanelHeight});
    hotSearchView->setBackgroundColor(Color::clearColor());
    hotSearchView->setAlpha(0);

    // Entries that are not text have no label.
    std::vector<std::string> keywords;
    for (const auto& entry : texts.items())
        if (entry.isString()) keywords.push_back(entry.stringValue());

    const Font font = keywordFont();
    // Lays the keywords out in rows of kRowLength. The first four labels' natural widths (text
    // width + 10) set the spare room left for the fifth.
    for (size_t first = 0; first < keywords.size(); first += kRowLength) {
        const size_t row = first / kRowLength;
        const size_t count = std::min<size_t>(kRowLength, keywords.size() - first);
        double natural[kRowLength] = {0, 0, 0, 0, 0};
        for (size_t i = 0; i < count; ++i) natural[i] = font.widthOf(keywords[first + i]) + 10;
        const double spare = kPanelWidth - natural[0] - natural[1] - natural[2] - natural[3];
        double widths[kRowLength];
        for (size_t i = 0; i < kRowLength; ++i)
            widths[i] = spare > natural[4] ? natural[i] + (spare - natural[4]) * 0.2 : natural[i];
        // An overflowing fifth label takes what is left, never less than nothing.
        if (spare <= natural[4] && count == kRowLength) widths[4] = std::max(0.0, spare);
        const double y = kRowStep * static_cast<double>(row);
        // The fourth row (row 3) is one point shorter than the others.
        const double height = row == 3 ? 29 : 30;
        double x = 0;
        for (size_t i = 0; i < count; ++i) {
            auto label = createLabels(keywords[first + i]);
            label->setFrame({x, y, widths[i], height});
            hotSearchView->addSubview(label);
            // Each next label starts one point to the left of the previous label's end, so
            // neighbouring borders overlap.
            x += widths[i] - 1;
        }
    }
    view()->addSubview(hotSearchView);
    std::weak_ptr<View> panel = hotSearchView, shadow = searchLabelShadowView;
    // The new panel and its shadow start at alpha 0 and fade in. The weak references skip views
    // that have already been replaced.
    View::animate(SearchInputControls::kLayoutDuration, [panel, shadow] {
        if (auto p = panel.lock()) p->setAlpha(1);
        if (auto s = shadow.lock()) s->setAlpha(1);
    });
}

std::shared_ptr<KRMUILabel> SearchViewController::createLabels(const std::string& text) {
    auto label = std::make_shared<KRMUILabel>();
    label->setText(text);
    label->setFont(keywordFont());
    label->setTextColor(Color::darkGrayColor());
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::clearColor());
    label->layer().borderWidth = 1;
    label->layer().borderColor = Color::withWhite(0.5, 0.2);
    label->setUserInteractionEnabled(true);
    label->setTextSelectedColor(Color::whiteColor());
    auto tap = std::make_shared<TapGestureRecognizer>();
    std::weak_ptr<SearchViewController> weak = selfAs<SearchViewController>();
    std::weak_ptr<KRMUILabel> weakLabel = label;
    // Holds the controller and the label weakly, so the label's own recogniser forms no ownership
    // cycle with it.
    tap->addAction([weak, weakLabel](GestureRecognizer&) {
        auto self = weak.lock();
        auto tapped = weakLabel.lock();
        if (self && tapped) self->labelsTouchHandler(tapped);
    });
    label->addGestureRecognizer(tap);
    return label;
}

void SearchViewController::labelsTouchHandler(const std::shared_ptr<KRMUILabel>& label) {
    // tempColor_ is set only after a first tap, so the first tap has nothing to restore.
    if (tempColor_) {
        if (auto previous = tempLabel_.lock()) {
            previous->setFont(keywordFont());
            // The previous label's saved background comes back only when the system version parses
            // to 5.0 or above. Its text colour is never reset here, so it keeps
            // kTappedKeywordColour.
            if (std::atof(base::Device::current().systemVersion.c_str()) >= 5.0) previous->setBackgroundColor(*tempColor_);
            previous->setSelected(false);
        }
    }
    tempLabel_ = label;
    // Saves the background from before the highlight; the next tap restores that colour.
    tempColor_ = label->backgroundColor();
    label->setSelected(true);
    label->setFont(keywordFont());
    label->setBackgroundColor(Color::withPatternImage(Image::named("SearchLabel_Sel")));
    base::Analytics::shared().event("Hot_Keyborad", label->text());
    controls.searchInput->setText(label->text());
    controls.clearButton->setAlpha(1);
    std::weak_ptr<KRMUILabel> weakLabel = label;
    std::weak_ptr<SearchViewController> weak = selfAs<SearchViewController>();
    // After kLabelColourDelay the highlight is cleared and the text turns green, unless the page
    // or the label is gone by then.
    scheduled_.after(kLabelColourDelay, [weak, weakLabel] {
        auto self = weak.lock();
        auto l = weakLabel.lock();
        if (self && l) self->hideLabelBackgroundColor(*l);
    });
    // The tapped keyword is now the field's text, so this runs the same search as a typed entry.
    searchResults();
}

void SearchViewController::hideLabelBackgroundColor(KRMUILabel& label) {
    label.setTextColor(kTappedKeywordColour);
    label.setBackgroundColor(Color::clearColor());
}
