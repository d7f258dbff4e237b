#pragma once
// The recommended artists, offered (presented in a navigation controller of
// its own) to a user who subscribes to nobody: six suggested artists at a
// time from "suggestions/sug_artist.json" as a grid of tiles, each with a
// subscribe button, and buttons to subscribe the whole batch, to show the
// next batch and to open the artist finder.
//
// The batches walk through the suggestions six at a time; the last batch is
// always a full six ending at the total, and after it the walk starts again
// at 0. The total of the last reply is one number for the whole process.
// Tiles are made once, from the first batch; a shorter later batch leaves the
// tiles beyond it as they were. A failed transfer reloads the suggestions at
// most three times in a series (the count is not set back by a success), a
// cancelled one tells the user at once.
//
// The batch subscription is the user's own write (WriteRequest): neither the
// next batch's request nor the screen going drops it; whenever it succeeds the
// subscribed artists' module takes the artists sent and the screens that show
// artists are told ("refreshCell").

#include <functional>
#include <memory>
#include <vector>

#include "base/Value.h"
#include "catalogue/ArtistRecommendView.h"
#include "catalogue/ArtistSubObj.h"
#include "core/DataRequest.h"
#include "core/WriteRequest.h"
#include "ui/DetailBaseViewController.h"
#include "uikit/Button.h"
#include "uikit/Label.h"

namespace net {
class Request;
}

class OrderRecommendViewController : public DetailBaseViewController, public SubResultDelegate {
public:
    static constexpr const char* kSuggestionsPath = "suggestions/sug_artist.json";
    static constexpr const char* kBatchPath = ArtistSubObj::kBatchPath;
    static constexpr int kBatchSize = 6;
    // A tile's button tag is its index plus this.
    static constexpr int kButtonTagBase = 1000;
    static constexpr const char* kNoneSubscribedText = "您还没有订阅艺人";
    static constexpr const char* kRecommendedText = "系统为您推荐了几个您可能会喜欢的艺人";
    static constexpr const char* kAllSubscribedText = "您已订阅此批艺人!";
    static constexpr const char* kBatchSubscribingText = "批量订阅中";
    static constexpr const char* kBatchSubscribedText = "批量订阅成功!";
    static constexpr const char* kSubscribingText = "订阅中";
    static constexpr const char* kCancellingText = "取消订阅中";
    static constexpr const char* kSubscribedText = "订阅成功!";
    static constexpr const char* kCancelledText = "取消订阅成功!";
    static constexpr const char* kGiveUpText = "你的网络好像不给力!";

    OrderRecommendViewController() = default;
    std::string className() const override { return "OrderRecommendViewController"; }

    // The "totalCount" of the last suggestions reply, for the whole process (0 at launch).
    static long long totalCount();
    static void resetForTests();

    // Automatic reloads of the current failure series.
    int retryCount = 0;
    // The tiles, made with the first batch.
    std::vector<std::shared_ptr<ArtistRecommendView>> artistViewAry;
    // The tile whose button was pressed last (-1 before any).
    int subBtnTag = -1;
    // The offset of the next suggestions request, and that of the batch on screen.
    int dataOffset = 0;
    int currentDataOffset = 0;
    // The batch on screen: the reply's own artist dictionaries.
    base::Value artistInfoAry = base::Value::array();
    std::unique_ptr<DataRequest> dataRequest;
    const std::shared_ptr<ArtistSubObj>& subObj() const { return subObj_; }

    std::shared_ptr<uikit::Button> addArtistButton;
    std::shared_ptr<uikit::Button> addAllButton;
    std::shared_ptr<uikit::Button> changeBatchButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void addSubView();
    // Dismisses the navigation controller it was presented in.
    void clickBackButton(uikit::Button& sender) override;
    // Pushes the artist finder.
    void addArtistBtnClick();
    void changeBatchBtnClick();
    void batchSubscribeClick();
    // A tile's subscribe button (tag = index + 1000).
    void subBtnClick(uikit::Control& sender);
    void refreshArtistViewData(const base::Value& artists);
    void refreshOrderRecommendViewData();
    void createAtistView(const base::Value& artists);
    void requestSuccess(const base::Value& reply);
    // After the reply (a success or the server's refusal) to the batch subscription.
    void batchSubscribeRequestSuccess(const base::Value& reply);
    // A successful batch: `batch` was on screen when the request went out, `ids` were sent.
    static void batchSubscribed(const base::Value& batch, const std::string& ids);
    // The error operation of the suggestions and of the batch request.
    void requestError(const std::shared_ptr<net::Request>& failed);

    // SubResultDelegate
    void subSuccess(const base::Value& success) override;
    void subError(const base::Value& error) override;
    void subOutcomeUnknown() override;

private:
    void send(const char* path, const char* method, base::Value params,
              std::function<void(OrderRecommendViewController&, const base::Value&)> success);

    std::shared_ptr<ArtistSubObj> subObj_;
    std::shared_ptr<WriteRequest> batch_;
};
