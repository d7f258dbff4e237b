#pragma once
// Fills an artist row (ArtistSubscriptionViewCell) from an ArtistDictionary:
// the avatar (loaded through the image cache), the name, "%d 首MV" and
// "%d 个人订阅" in grey with each count's own text in green. Screens with
// artist rows own one.

#include <memory>

#include "base/Value.h"
#include "catalogue/ArtistSubscriptionViewCell.h"

class ImageObjectManager;

class ArtistSubscriptionCellController {
public:
    ArtistSubscriptionCellController();
    virtual ~ArtistSubscriptionCellController() = default;

    // Does nothing without a cell or an artist dictionary.
    void managerTheCell(const std::shared_ptr<ArtistSubscriptionViewCell>& cell, const base::Value& cellData);
    virtual void setVideoTableCell(ArtistSubscriptionViewCell& cell, const base::Value& cellData);

    // The artist rows of a reply: the dictionaries of its "artist" list.
    static void appendArtists(base::Value& rows, const base::Value& reply);

    // The artist last filled in.
    const base::Value& cellDataDict() const { return cellDataDict_; }

protected:
    base::Value cellDataDict_;
    std::shared_ptr<ImageObjectManager> imageManagerObj_;
};
