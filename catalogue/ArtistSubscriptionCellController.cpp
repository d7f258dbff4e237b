/*
 * Fills an artist row from an artist dictionary and collects artist rows from a reply.
 * managerTheCell stores the dictionary and lets setVideoTableCell set the avatar URL, name and
 * counts. It then hands the avatar view to the shared image manager if a URL is set but no image
 * is loaded, so the filling must come first. appendArtists keeps only the dictionary entries of
 * the reply's "artist" list.
 */
#include "catalogue/ArtistSubscriptionCellController.h"

#include "core/ImageManager.h"
#include "core/ImageObjectManager.h"
#include "ui/MediaCellLook.h"

using namespace uikit;

namespace {
const Color kGrey = Color::rgb255(117, 117, 117);

// "<count> <caption>" in grey with the count's own text in green.
void showCount(AttributedLabel& label, const base::Value& count, const std::string& caption) {
    // The green part is found by matching the count's string form inside this text, so both must
    // spell the number the same way.
    label.setText(std::to_string(count.intValue()) + " " + caption);
    label.setTextColor(kGrey);
    label.setTextColorOfString(media_cell::green(), count.stringValue());
    label.setShadowColor(Color::blackColor());
    label.setShadowOffset(Size{0, 1});
}
}  // namespace

ArtistSubscriptionCellController::ArtistSubscriptionCellController()
    : imageManagerObj_(ImageManager::getInstance().managerObj()) {}

void ArtistSubscriptionCellController::managerTheCell(const std::shared_ptr<ArtistSubscriptionViewCell>& cell,
                                                      const base::Value& cellData) {
    if (!cell || !cellData.isDict()) return;
    cellDataDict_ = cellData;
    setVideoTableCell(*cell, cellData);
    // Nothing is loaded without a URL, or when the image is already there. For example, a row
    // redisplaying the same artist keeps its avatar.
    if (imageManagerObj_ && !cell->artistHeadImageView->url().empty() && !cell->artistHeadImageView->image())
        imageManagerObj_->manage(cell->artistHeadImageView);
}

void ArtistSubscriptionCellController::setVideoTableCell(ArtistSubscriptionViewCell& cell,
                                                         const base::Value& cellData) {
    const base::Value avatar = cellData["smallAvatar"];
    // An avatar that is missing, not a string, or empty leaves the avatar view as it is.
    if (avatar.isString() && !avatar.stringRef().empty()) {
        // Only a changed URL clears the view, so showing the same artist again does not drop its
        // loaded image.
        if (cell.artistHeadImageView->url() != avatar.stringRef()) {
            cell.artistHeadImageView->clear();
            cell.artistHeadImageView->setUrl(avatar.stringRef());
        }
        if (!cell.artistHeadImageView->image()) cell.artistHeadImageView->showLoadingWheel();
    }
    cell.artistNameLabel->setText(cellData.stringValue("name"));
    cell.artistNameLabel->setShadowColor(Color::blackColor());
    cell.artistNameLabel->setShadowOffset(Size{0, 1});
    showCount(*cell.mvCountLabel, cellData["videoCount"], "首MV");
    showCount(*cell.userCountLabel, cellData["subCount"], "个人订阅");
}

void ArtistSubscriptionCellController::appendArtists(base::Value& rows, const base::Value& reply) {
    // Entries that are not dictionaries are skipped.
    for (const auto& artist : reply.arrayValue("artist").items())
        if (artist.isDict()) rows.append(artist);
}
