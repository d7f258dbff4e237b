#pragma once
// Fills MV cells from the rows of a list, plays the MV of a row whose
// thumbnail is tapped (through PlayVideoDelegate) and opens the add-to-playlist
// sheet for a row whose add button is tapped.

#include <functional>
#include <memory>

#include "base/Value.h"
#include "ui/PlayVideoDelegate.h"
#include "ui/VideoTableViewCell.h"
#include "uikit/TableView.h"
#include "uikit/ViewController.h"

class ImageObjectManager;

// The add-to-playlist action of the playback side (AddToPlayList); the
// application installs its maker at start-up (makeAddToPlayList).
class AddToPlayListAction {
public:
    virtual ~AddToPlayListAction() = default;
    virtual void setDataDict(const base::Value& mv) = 0;
    virtual void setAlertViewInTheView(const uikit::ViewPtr& view) = 0;
    virtual void showActionSheet() = 0;
};

class VideoCellControl : public std::enable_shared_from_this<VideoCellControl> {
public:
    using AddToPlayListMaker = std::function<std::shared_ptr<AddToPlayListAction>(
        const std::shared_ptr<uikit::ViewController>& screen, const uikit::ViewPtr& showView)>;
    static AddToPlayListMaker& makeAddToPlayList();

    static std::shared_ptr<VideoCellControl> initWithTableView(const std::shared_ptr<uikit::TableView>& table,
                                                               const uikit::ViewPtr& showInView,
                                                               const std::shared_ptr<uikit::ViewController>& screen);
    VideoCellControl();

    void managerTheCell(const std::shared_ptr<VideoTableViewCell>& cell, const uikit::IndexPath& ip);
    void setVideoTableCell(VideoTableViewCell& cell, const base::Value& data);
    void playCellVideo();
    void clickCellImage(CachedImageView& view);
    void clickCellAccessoryButton(uikit::Control& button);

    // The rows (screens set it to their list engine's rows after each reply).
    base::Value dataAry = base::Value::array();
    uikit::ViewPtr showInTheView;
    std::shared_ptr<AddToPlayListAction> addToPlayList;
    std::shared_ptr<uikit::TableView> cellInTheTableView;
    int currentCellIndex = 0;
    bool isFromWeixin = false;

    std::shared_ptr<PlayVideoDelegate> playVideoDelegate() const { return playVideoDelegate_.lock(); }
    void setPlayVideoDelegate(const std::shared_ptr<PlayVideoDelegate>& d) { playVideoDelegate_ = d; }

private:
    std::shared_ptr<ImageObjectManager> imageManagerObj_;
    std::weak_ptr<PlayVideoDelegate> playVideoDelegate_;
};
