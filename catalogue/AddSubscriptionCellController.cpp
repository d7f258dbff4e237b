/*
 * Fills and wires AddSubscriptionViewCell rows. The three-argument managerTheCell fills a row
 * through the base controller, then tags the row's button and wires it. setVideoTableCell sets the
 * button's look from the row data's "sub". A press comes back to clickSubBtn, which turns the tag
 * back into the row's index path for the delegate.
 */
#include "catalogue/AddSubscriptionCellController.h"

using namespace uikit;

void AddSubscriptionCellController::managerTheCell(const std::shared_ptr<ArtistSubscriptionViewCell>& cell,
                                                   const IndexPath& cellIndex, const base::Value& cellData) {
    managerTheCell(cell, cellData);
    // Cells of the plain base type are filled but get no button wiring.
    if (std::dynamic_pointer_cast<AddSubscriptionViewCell>(cell)) managerTheCell(cell, cellIndex);
}

void AddSubscriptionCellController::managerTheCell(const std::shared_ptr<ArtistSubscriptionViewCell>& cell,
                                                   const IndexPath& cellIndex) {
    auto row = std::dynamic_pointer_cast<AddSubscriptionViewCell>(cell);
    if (!row) return;
    // The tag carries the row: row 3 gets tag 10003, which clickSubBtn turns back into row 3,
    // section 0.
    row->subButton->setTag(cellIndex.row + kButtonTagBase);
    // A reused cell passes through here for each row it shows, so this controller's earlier target
    // is removed before it is added again.
    row->subButton->removeTarget(this, ControlEvent::TouchUpInside);
    row->subButton->addTarget(shared_from_this(), &AddSubscriptionCellController::clickSubBtn,
                              ControlEvent::TouchUpInside);
}

void AddSubscriptionCellController::setVideoTableCell(ArtistSubscriptionViewCell& cell, const base::Value& cellData) {
    ArtistSubscriptionCellController::setVideoTableCell(cell, cellData);
    setVideoTableCell(cell);
}

void AddSubscriptionCellController::setVideoTableCell(ArtistSubscriptionViewCell& cell) {
    auto* row = dynamic_cast<AddSubscriptionViewCell*>(&cell);
    if (!row) return;
    if (cellDataDict_.boolValue("sub"))
        row->setCancelSubscriptionBtn();
    else
        row->setSubscriptionBtn();
}

void AddSubscriptionCellController::clickSubBtn(Control& sender) {
    auto d = delegate();
    // With the delegate gone, a press does nothing.
    if (d) d->controllerCellIndex(IndexPath::make(sender.tag() - kButtonTagBase, 0));
}
