#pragma once
// Fills an artist row with a subscribe button (AddSubscriptionViewCell): as
// its base, plus the button's look from the artist's "sub" and its tag, row
// + 10000, by which a press reaches the delegate as the row's index path.

#include <memory>

#include "catalogue/AddSubscriptionViewCell.h"
#include "catalogue/ArtistSubscriptionCellController.h"
#include "catalogue/ControllerCellDelegate.h"
#include "uikit/Control.h"

class AddSubscriptionCellController : public ArtistSubscriptionCellController,
                                      public std::enable_shared_from_this<AddSubscriptionCellController> {
public:
    static constexpr int kButtonTagBase = 10000;

    std::shared_ptr<ControllerCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ControllerCellDelegate>& d) { delegate_ = d; }

    using ArtistSubscriptionCellController::managerTheCell;
    // Fills the row and wires its button for the row.
    void managerTheCell(const std::shared_ptr<ArtistSubscriptionViewCell>& cell, const uikit::IndexPath& cellIndex,
                        const base::Value& cellData);
    void managerTheCell(const std::shared_ptr<ArtistSubscriptionViewCell>& cell, const uikit::IndexPath& cellIndex);

    void setVideoTableCell(ArtistSubscriptionViewCell& cell, const base::Value& cellData) override;
    // The button shows cancel while the artist is subscribed, else subscribe.
    void setVideoTableCell(ArtistSubscriptionViewCell& cell);
    void clickSubBtn(uikit::Control& sender);

private:
    std::weak_ptr<ControllerCellDelegate> delegate_;
};
