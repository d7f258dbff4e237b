#pragma once
// One artist per row: the round avatar, the name and two counts ("%d 首MV",
// "%d 个人订阅") with the numbers in green, over a separator line. The row
// lights while touched (not while the table is editing): the lit background
// and all its texts white; it goes back to its look half a second after the
// touch ends, at once when the touch moves or is cancelled. A pending return
// is dropped when the cell is reused, so that it never puts one artist's
// counts on another artist's row.
//
// The cell comes from its interface file "ArtistSubscriptionViewCell"
// (cellFromNib), with the reuse identifier "DetailArtistMessage". The
// subscribed artists, the search results and the artist finder show it.

#include <functional>
#include <memory>
#include <string>

#include "base/RunLoop.h"
#include "core/CachedImageView.h"
#include "ui/AttributedLabel.h"
#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

class ArtistSubscriptionViewCell : public uikit::TableViewCell, public CachedImageViewDelegate {
public:
    static constexpr const char* kNibName = "ArtistSubscriptionViewCell";
    static constexpr const char* kReuseIdentifier = "DetailArtistMessage";
    static constexpr double kCellHeight = 82;
    static constexpr double kEndTouchDelay = 0.5;

    // A cell loaded from the interface file.
    static std::shared_ptr<ArtistSubscriptionViewCell> cellFromNib();

    explicit ArtistSubscriptionViewCell(uikit::TableViewCellStyle style = uikit::TableViewCellStyle::Default,
                                        const std::string& reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "ArtistSubscriptionViewCell"; }

    std::shared_ptr<CachedImageView> artistHeadImageView;
    std::shared_ptr<uikit::Label> artistNameLabel;
    std::shared_ptr<AttributedLabel> mvCountLabel;
    std::shared_ptr<AttributedLabel> userCountLabel;
    // Whether a new avatar fades in; set once the cell is loaded.
    bool imageIsAnimation = false;

    // Before reuse: the avatar shows nothing, and a pending return of the look is dropped.
    void clearHeadImageView();
    virtual void beginTouchViewChange();
    virtual void endTouchViewChange();

    void touchesBegan(const uikit::Touch& t) override;
    void touchesEnded(const uikit::Touch& t) override;
    void touchesMoved(const uikit::Touch& t) override;
    void touchesCancelled(const uikit::Touch& t) override;
    void prepareForReuse() override;

    void managedImageSet(CachedImageView& view) override;
    void managedImageCancelled(CachedImageView&) override {}

protected:
    // A cell of the class from the interface file of that name, registered on first use.
    template <class Cell>
    static std::shared_ptr<Cell> loadFromNib(const char* nibName) {
        registerNib(nibName, [] {
            std::shared_ptr<ArtistSubscriptionViewCell> cell = std::make_shared<Cell>();
            cell->awakeFromNib();
            return cell;
        });
        return std::dynamic_pointer_cast<Cell>(loadNib(nibName));
    }
    static void registerNib(const char* nibName, std::function<std::shared_ptr<ArtistSubscriptionViewCell>()> make);
    static std::shared_ptr<ArtistSubscriptionViewCell> loadNib(const char* nibName);

    // What loading from the interface file does: the file's views, then the
    // avatar's look, the separator and the flag.
    virtual void awakeFromNib();
    // The width the name and count labels may take.
    virtual double textWidth() const;
    bool tableIsEditing() const;

private:
    void buildInterfaceFile();

    AttributedLabel::AttributedText oldMvCountattributedString_;
    AttributedLabel::AttributedText oldUserCountattributedString_;
    bool lit_ = false;
    base::Scheduled delayed_;
};
