/*
 * Shows a batch of suggested artists as tiles in a three-column grid. The user can subscribe one
 * artist, subscribe every unsubscribed one at once, or move to another batch.
 * refreshOrderRecommendViewData asks for kBatchSize suggestions from dataOffset; on success the
 * offset moves past the batch, currentDataOffset keeps where the shown batch began, and the tiles
 * are built once and then refilled. Single subscriptions go through ArtistSubObj and come back
 * through subSuccess, subError or subOutcomeUnknown. The batch goes out as a WriteRequest whose
 * success updates the artist cache and posts a refresh notification even when the screen is gone.
 */
#include "catalogue/OrderRecommendViewController.h"

#include "Logging/TraceLog.h"
#include "base/NotificationCenter.h"
#include "base/SharedState.h"
#include "catalogue/AddSubscriptionViewController.h"
#include "catalogue/DetailArtistViewController.h"
#include "core/ImageManager.h"
#include "core/ImageObjectManager.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "net/Request.h"
#include "ui/AlertErrorObj.h"
#include "ui/KRMUIAlertView.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/Image.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

using namespace uikit;

namespace {

// Shared by every instance; the last total the server sent, read by totalCount() and reset by
// resetForTests.
long long gTotalCount = 0;

// Registered at static initialisation so tests can clear the shared total.
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&OrderRecommendViewController::resetForTests);

constexpr int kMaxRetries = 2;  // a failure with more reloads than this behind it is told
// A failure with this code gives up at once, with no reload.
constexpr int kCancelledCode = 4;

void showTip(const std::string& text) {
    auto tip = std::make_shared<KRMUIAlertView>();
    tip->setType(0);
    tip->setTitle(text);
    tip->show();
}

void showServerError(const base::Value& reply) {
    const std::string message = reply.stringValue("display_message");
    AlertErrorObj::alertErrorInfo(message);
}

// The frame is sized to the normal image; the highlighted image is its "_Sel" variant.
std::shared_ptr<Button> imageButton(const std::string& image, Point center) {
    auto normal = Image::named(image);
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setImage(normal, ControlState::Normal);
    button->setImage(Image::named(image + "_Sel"), ControlState::Highlighted);
    button->setFrame(Rect{0, 0, normal->size().width, normal->size().height});
    button->setCenter(center);
    return button;
}

std::shared_ptr<Label> tipLabel(const Rect& frame, const char* text) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(Font::systemFont(14));
    label->setTextColor(Color::whiteColor());
    label->setBackgroundColor(Color::clearColor());
    label->setShadowColor(Color::blackColor());
    label->setShadowOffset(Size{0, 1});
    label->setText(text);
    return label;
}

}  // namespace

long long OrderRecommendViewController::totalCount() { return gTotalCount; }
void OrderRecommendViewController::resetForTests() { gTotalCount = 0; }

// ---- View ----

void OrderRecommendViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    const Rect app = Screen::mainScreen().applicationFrame();
    view()->setFrame(app);
    view()->addSubview(TrendsBackgroundView::create(Rect{0, 0, app.size.width, app.size.height}));
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named("Title_OrderRecommend")));
    addSubView();
}

void OrderRecommendViewController::addSubView() {
    const Rect app = Screen::mainScreen().applicationFrame();
    const double w = app.size.width, h = app.size.height;
    auto bar = std::make_shared<ImageView>(Image::named("BottomBar_Icon"));
    const double barHeight = bar->image()->size().height;
    // The bar sits barHeight plus 44 points above the bottom of the application frame.
    bar->setFrame(Rect{0, h - barHeight - 44, w, barHeight});
    view()->addSubview(bar);

    std::weak_ptr<OrderRecommendViewController> weak = selfAs<OrderRecommendViewController>();
    // Captures by reference but is used only inside this method. Each button keeps a weak self and
    // a member pointer, so a button that outlives the controller does nothing.
    auto wire = [&](const std::shared_ptr<Button>& button, void (OrderRecommendViewController::*action)()) {
        button->addAction([weak, action](Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        }, ControlEvent::TouchUpInside);
        view()->addSubview(button);
    };
    // On a 320-point-wide frame the three buttons centre at x 160, 64 and 256.
    addArtistButton = imageButton("AddArtist_Button", Point{w / 2, h - 70});
    wire(addArtistButton, &OrderRecommendViewController::addArtistBtnClick);
    addAllButton = imageButton("Touch_AddAll", Point{w / 5, h - 65});
    wire(addAllButton, &OrderRecommendViewController::batchSubscribeClick);
    changeBatchButton = imageButton("ChangePage_Button", Point{4 * w / 5, h - 65});
    wire(changeBatchButton, &OrderRecommendViewController::changeBatchBtnClick);

    dataRequest = std::make_unique<DataRequest>();
    // Without a network only the error view is shown; viewWillAppear still sends the request.
    if (!DataRequest::isReachable()) {
        showErrorView(0, std::string(kWeakNetworkText));
    } else {
        view()->addSubview(tipLabel(Rect{100, 20, 120, 14}, kNoneSubscribedText));
        view()->addSubview(tipLabel(Rect{30, 44, 260, 14}, kRecommendedText));
    }
    // With no tiles held, the first successful reply builds them.
    artistViewAry.clear();
    artistInfoAry = base::Value::array();
    subObj_ = std::make_shared<ArtistSubObj>();
    // Makes this controller the receiver of subSuccess, subError and subOutcomeUnknown.
    subObj_->setDelegate(selfAs<OrderRecommendViewController>());
}

void OrderRecommendViewController::viewWillAppear(bool animated) {
    DetailBaseViewController::viewWillAppear(animated);
    // Back from the finder: the batch on screen again.
    dataOffset = currentDataOffset;
    refreshOrderRecommendViewData();
}

void OrderRecommendViewController::clickBackButton(Button&) { dismissModalViewControllerAnimated(true); }

void OrderRecommendViewController::addArtistBtnClick() {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<AddSubscriptionViewController>(), true);
}

// ---- Requests ----

void OrderRecommendViewController::send(const char* path, const char* method, base::Value params,
                                        std::function<void(OrderRecommendViewController&, const base::Value&)> success) {
    std::weak_ptr<OrderRecommendViewController> weak = selfAs<OrderRecommendViewController>();
    dataRequest->sendWithError(
        shared_from_this(), ShareConfig::apiBase() + path + "#" + method + "#TOKEN", std::move(params),
        [weak, success](const base::Value& reply) {
            if (auto self = weak.lock()) success(*self, reply);
        },
        [weak](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestError(failed);
        });
}

void OrderRecommendViewController::refreshOrderRecommendViewData() {
    // The loading view stays until requestSuccess or the retries give up.
    showLoadingView();
    send(kSuggestionsPath, "GET", base::Value::dict({{"offset", dataOffset}, {"size", kBatchSize}}),
         [](OrderRecommendViewController& self, const base::Value& reply) { self.requestSuccess(reply); });
}

void OrderRecommendViewController::requestSuccess(const base::Value& reply) {
    hideLoadingView();
    const base::Value success = reply.dictValue("success");
    // Without "success" the server's display_message is shown and both offsets stay as they were.
    if (success.isNull()) {
        showServerError(reply);
        return;
    }
    // Records where the shown batch began before dataOffset moves past it.
    currentDataOffset = dataOffset;
    // A list that is not an array is no artists.
    artistInfoAry = success.arrayValue("artist");
    if (artistInfoAry.isNull()) artistInfoAry = base::Value::array();
    gTotalCount = success.longLongValue("totalCount");
    // Asked from 18 with 9 artists back, the next request asks from 27.
    dataOffset += static_cast<int>(artistInfoAry.size());
    // Tiles are built only for the first batch; later batches fill at most that many tiles.
    if (artistViewAry.empty()) createAtistView(artistInfoAry);
    refreshArtistViewData(artistInfoAry);
}

void OrderRecommendViewController::requestError(const std::shared_ptr<net::Request>& failed) {
    // A null failure counts as code 0.
    const int code = failed ? failed->errorCode() : 0;
    if (TraceLog::log().isEnabled())
        TraceLog::log().logWithFormat("Failed %s with code %d and with userInfo %s", "NetworkRequestErrorDomain", code,
                                      failed ? failed->error().message.c_str() : "");
    // retryCount goes 0, 1, 2 across three reloads; the fourth failure in a row finds 3, gives up
    // and resets it.
    if (retryCount > kMaxRetries || code == kCancelledCode) {
        hideLoadingView();
        retryCount = 0;
        AlertErrorObj::alertErrorInfo(std::string(kGiveUpText));
        return;
    }
    // The suggestions from the offset held: after a failed batch request, the batch after the one on screen.
    refreshOrderRecommendViewData();
    // Counted after the reload is sent.
    ++retryCount;
}

// ---- Tiles ----

void OrderRecommendViewController::createAtistView(const base::Value& artists) {
    for (size_t i = 0; i < artists.size(); ++i) {
        // Three columns 105 points apart and rows 150 apart: tile 4 goes to x 110, y 215.
        const double x = 5 + 105.0 * static_cast<double>(i % 3);
        const double y = 65 + 150.0 * static_cast<double>(i / 3);
        auto tile = ArtistRecommendView::initWithFrame(Rect{x, y, ArtistRecommendView::kWidth, ArtistRecommendView::kHeight});
        view()->addSubview(tile);
        artistViewAry.push_back(tile);
    }
}

void OrderRecommendViewController::refreshArtistViewData(const base::Value& artists) {
    const auto manager = ImageManager::getInstance().managerObj();
    std::weak_ptr<OrderRecommendViewController> weak = selfAs<OrderRecommendViewController>();
    // Bounded by both lists, so artists beyond the tiles built are not shown.
    for (size_t i = 0; i < artists.size() && i < artistViewAry.size(); ++i) {
        const base::Value& artist = artists[i];
        auto& tile = *artistViewAry[i];
        const std::string avatar = artist.stringValue("smallAvatar");
        // The image is cleared only when the address changed, so a refill with the same artist
        // keeps its picture.
        if (tile.headImage->url() != avatar) {
            tile.headImage->clear();
            tile.headImage->setUrl(avatar);
        }
        // Only a tile without an image yet is handed to the manager.
        if (manager && !avatar.empty() && !tile.headImage->image()) manager->manage(tile.headImage);
        tile.recommendNameLabel->setText(artist.stringValue("name"));
        // subBtnClick subtracts kButtonTagBase to get back the artist's index.
        tile.subButton->setTag(static_cast<int>(i) + kButtonTagBase);
        // Removing first keeps a refill from adding a second action to the same button.
        tile.subButton->removeTarget(this, ControlEvent::TouchUpInside);
        tile.subButton->addTarget(selfAs<OrderRecommendViewController>(), &OrderRecommendViewController::subBtnClick,
                                  ControlEvent::TouchUpInside);
        if (artist.boolValue("sub"))
            tile.setSubBtnCancelStatus();
        else
            tile.setSubBtnOrderStatus();
    }
}

void OrderRecommendViewController::changeBatchBtnClick() {
    // If kBatchSize were 9 with a total of 25: an offset of 27 goes to 0, 18 goes to 16, and 9
    // stays, asking for the next batch.
    const long long total = gTotalCount;
    if (dataOffset >= total)
        dataOffset = 0;
    else if (dataOffset + kBatchSize > total)
        dataOffset = static_cast<int>(total) - kBatchSize;  // below 0 goes out as 0
    refreshOrderRecommendViewData();
}

// ---- Subscribing ----

void OrderRecommendViewController::subBtnClick(Control& sender) {
    // The tag gives the index into the batch now held; a stale index is dropped.
    const int index = sender.tag() - kButtonTagBase;
    if (index < 0 || static_cast<size_t>(index) >= artistInfoAry.size()) return;
    const base::Value artist = artistInfoAry[static_cast<size_t>(index)];
    showLoadingView(std::string(artist.boolValue("sub") ? kCancellingText : kSubscribingText));
    // Remembers which tile subSuccess updates.
    subBtnTag = index;
    subObj_->subArtist(artist);
}

void OrderRecommendViewController::subSuccess(const base::Value& success) {
    hideLoadingView();
    if (subBtnTag < 0 || static_cast<size_t>(subBtnTag) >= artistViewAry.size()) return;
    auto& tile = *artistViewAry[static_cast<size_t>(subBtnTag)];
    // A true subState puts the tile back to its subscribe look with the cancelled tip; false shows
    // the cancel look with the subscribed tip.
    if (success.boolValue("subState")) {
        tile.setSubBtnOrderStatus();
        showTip(kCancelledText);
    } else {
        tile.setSubBtnCancelStatus();
        showTip(kSubscribedText);
    }
}

void OrderRecommendViewController::subError(const base::Value& error) {
    hideLoadingView();
    showServerError(error);
}

void OrderRecommendViewController::subOutcomeUnknown() {
    // Nothing to tell: the rows and the page ask the service what it holds.
    hideLoadingView();
}

void OrderRecommendViewController::batchSubscribeClick() {
    std::string ids;
    // The batch is a write of each artist it subscribes: a write of any of
    // them from another screen goes before it or after it, never beside it.
    WriteRequest::Keys keys;
    for (const auto& artist : artistInfoAry.items()) {
        const std::string id = artist["id"].stringValue();
        // Artists already subscribed or without an id are left out of both the ids and the keys.
        if (artist.boolValue("sub") || id.empty()) continue;
        ids += id + ",";
        keys.push_back(ArtistSubObj::writeKey(artist));
    }
    if (ids.empty()) {
        AlertErrorObj::alertErrorInfo(std::string(kAllSubscribedText));
        return;
    }
    // Drops the trailing comma: "3,7," becomes "3,7".
    ids.pop_back();
    showLoadingView(std::string(kBatchSubscribingText));
    base::Value params = base::Value::dict({{"artistIds", ids}});
    // Without a login the key is left out rather than sent without a value.
    if (const auto& token = UserAccountInfo::getInstance()->access_token) params.set("access_token", *token);
    // A copy, so the handlers work on the artists sent even if another batch is loaded meanwhile.
    const base::Value batch = artistInfoAry;
    // Suggestions under way could answer from before the batch.
    dataRequest->cacelRequest();
    std::weak_ptr<OrderRecommendViewController> weak = selfAs<OrderRecommendViewController>();
    // batch_ holds the write.
    batch_ = WriteRequest::send(
        std::move(keys), ShareConfig::apiBase() + kBatchPath + "#POST#TOKEN", params,
        [weak, batch, ids](WriteRequest& write, const base::Value& reply) {
            // The subscriptions are the user's whether or not this screen is still there.
            const bool subscribed = !reply.has("error") && reply.isDict() && write.sameLogin();
            // The cache is touched only when the reply is a dictionary without "error" and the
            // login has not changed.
            if (subscribed) batchSubscribed(batch, ids);
            if (auto self = weak.lock()) self->batchSubscribeRequestSuccess(reply);
        },
        [weak, batch](WriteRequest& write, const std::shared_ptr<net::Request>& failed) {
            // The batch may have reached the server.
            if (write.outcomeUnknown()) {
                std::vector<long long> ids;
                // Every artist of the batch is marked unknown, those already subscribed included.
                for (const auto& artist : batch.items()) ids.push_back(artist.longLongValue("id"));
                ArtistSubObj::subStateUnknown(ids);
            }
            if (auto self = weak.lock()) self->requestError(failed);
        });
}

void OrderRecommendViewController::batchSubscribed(const base::Value& batch, const std::string& ids) {
    // The surrounding commas make ids match whole: ",112," holds ",112," but not ",12,".
    const std::string sent = "," + ids + ",";
    auto& cache = ShareMemCache::getInstance();
    for (const auto& artist : batch.items())
        if (!artist.boolValue("sub") && sent.find("," + artist["id"].stringValue() + ",") != std::string::npos)
            cache.artistManageCacheDataInsertArtistInfo(artist);
    base::NotificationCenter::defaultCenter().post(DetailArtistViewController::kRefreshCellNotification);
}

void OrderRecommendViewController::batchSubscribeRequestSuccess(const base::Value& reply) {
    hideLoadingView();
    if (reply.has("error") || !reply.isDict()) {
        showServerError(reply);
        return;
    }
    // The tiles are refilled from the batch held.
    refreshArtistViewData(artistInfoAry);
    showTip(kBatchSubscribedText);
}
