/*
 * Builds and drives the artist row cell. cellFromNib registers a factory under the nib name, which
 * builds the cell and runs awakeFromNib to lay out the views and style the avatar. Touches pair
 * beginTouchViewChange, which saves the counts' attributed texts and turns them white, with
 * endTouchViewChange, which puts the saved texts back. The return after a touch ends is delayed
 * through delayed_. A new touch, a move, a cancel, reuse or clearHeadImageView each drop that
 * pending return.
 */
#include "catalogue/ArtistSubscriptionViewCell.h"

#include <set>

#include "ui/AlertInputRules.h"
#include "ui/KRMUITipView.h"
#include "ui/MediaCellLook.h"
#include "ui/PublicTool.h"
#include "uikit/Image.h"
#include "uikit/ImageView.h"

using namespace uikit;

namespace {
constexpr double kTextX = 88;
constexpr double kAvatarCornerRadius = 30;
}  // namespace

void ArtistSubscriptionViewCell::registerNib(const char* nibName,
                                             std::function<std::shared_ptr<ArtistSubscriptionViewCell>()> make) {
    // Registration happens once per nib name for the whole process, so the factory first given for
    // a name is the one kept.
    static std::set<std::string> registered;
    if (!registered.insert(nibName).second) return;
    // The factory's single cell is wrapped as the list of responders the nib registry expects.
    PublicTool::registerNib(nibName, [make] { return std::vector<std::shared_ptr<Responder>>{make()}; });
}

std::shared_ptr<ArtistSubscriptionViewCell> ArtistSubscriptionViewCell::loadNib(const char* nibName) {
    return PublicTool::cellForNibName<ArtistSubscriptionViewCell>(nibName);
}

std::shared_ptr<ArtistSubscriptionViewCell> ArtistSubscriptionViewCell::cellFromNib() {
    return loadFromNib<ArtistSubscriptionViewCell>(kNibName);
}

ArtistSubscriptionViewCell::ArtistSubscriptionViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier) {}

// 320 - 88 - 10 = 222, so the labels run from x 88 to 10 short of the 320-wide row.
double ArtistSubscriptionViewCell::textWidth() const { return 320 - kTextX - 10; }

// The interface file's views: the avatar, the name and the two counts.
void ArtistSubscriptionViewCell::buildInterfaceFile() {
    setFrame(Rect{0, 0, 320, kCellHeight});
    setSelectionStyle(TableViewCellSelectionStyle::None);
    artistHeadImageView = std::make_shared<CachedImageView>(Rect{15.5, 12.5, 60, 58});
    contentView()->addSubview(artistHeadImageView);
    artistNameLabel = std::make_shared<Label>(Rect{kTextX, 16, textWidth(), 22});
    artistNameLabel->setFont(Font::boldSystemFont(16));
    artistNameLabel->setTextColor(Color::whiteColor());
    artistNameLabel->setBackgroundColor(Color::clearColor());
    contentView()->addSubview(artistNameLabel);
    mvCountLabel = std::make_shared<AttributedLabel>(Rect{kTextX, 46, 72, 18});
    // Starts at 88 + 72 = 160 and takes the remaining 222 - 72 = 150.
    userCountLabel = std::make_shared<AttributedLabel>(Rect{kTextX + 72, 46, textWidth() - 72, 18});
    for (const auto& label : {mvCountLabel, userCountLabel}) {
        label->setFont(Font::systemFont(12));
        label->setBackgroundColor(Color::clearColor());
        contentView()->addSubview(label);
    }
}

void ArtistSubscriptionViewCell::awakeFromNib() {
    buildInterfaceFile();
    artistHeadImageView->layer().cornerRadius = kAvatarCornerRadius;
    artistHeadImageView->layer().masksToBounds = true;
    // shared_from_this requires the cell to already be owned by a shared_ptr, as it is in the
    // factory of loadFromNib. The cell receives managedImageSet when the avatar's image arrives.
    artistHeadImageView->setCallbackOnSetImage(std::static_pointer_cast<ArtistSubscriptionViewCell>(shared_from_this()));
    imageIsAnimation = true;
    auto line = std::make_shared<ImageView>(Image::named("horizontalLine"));
    // The separator sits at y 80 and is 2 high, filling the bottom of the 82-high cell.
    line->setFrame(Rect{0, 80, 320, 2});
    addSubview(line);
}

void ArtistSubscriptionViewCell::clearHeadImageView() {
    delayed_.cancelAll();
    // Restores the saved counts before the avatar is emptied, so the row is not left lit.
    if (lit_) endTouchViewChange();
    artistHeadImageView->clear();
}

void ArtistSubscriptionViewCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    // A return of the look scheduled for the row shown before would restore that row's counts.
    delayed_.cancelAll();
    if (lit_) endTouchViewChange();
    // A tip belongs to the artist whose button was pressed, not to the next row shown here.
    KRMUITipView::removeAllFrom(*this);
}

bool ArtistSubscriptionViewCell::tableIsEditing() const { return media_cell::tableIsEditing(*this); }

void ArtistSubscriptionViewCell::beginTouchViewChange() {
    delayed_.cancelAll();
    auto lit = std::make_shared<ImageView>(Image::named("UITableViewCell_Sel")->stretchableImage(0, 0));
    setBackgroundView(lit);
    artistNameLabel->setTextColor(Color::whiteColor());
    // Only the first begin saves the texts. A second begin while lit would otherwise save the
    // white texts as the originals.
    if (!lit_) {
        oldMvCountattributedString_ = mvCountLabel->attributedText();
        oldUserCountattributedString_ = userCountLabel->attributedText();
    }
    lit_ = true;
    for (const auto& label : {mvCountLabel, userCountLabel})
        label->setTextColor(Color::whiteColor(), AttributedLabel::Range{0, utf16Length(label->text())});
}

void ArtistSubscriptionViewCell::endTouchViewChange() {
    // The background and the name colour are reset even when the row is not lit.
    setBackgroundView(nullptr);
    artistNameLabel->setTextColor(Color::whiteColor());
    // With nothing saved there is nothing to restore.
    if (!lit_) return;
    lit_ = false;
    mvCountLabel->setAttributedText(oldMvCountattributedString_);
    userCountLabel->setAttributedText(oldUserCountattributedString_);
}

void ArtistSubscriptionViewCell::touchesBegan(const Touch& t) {
    if (!tableIsEditing()) beginTouchViewChange();
    TableViewCell::touchesBegan(t);
}

void ArtistSubscriptionViewCell::touchesEnded(const Touch& t) {
    TableViewCell::touchesEnded(t);
    // While editing, a row that is not lit has nothing to return. A row lit before editing began
    // still returns.
    if (tableIsEditing() && !lit_) return;
    // A weak pointer, so a cell released before the half second passes is not kept alive by the
    // delayed call.
    std::weak_ptr<ArtistSubscriptionViewCell> weak = std::static_pointer_cast<ArtistSubscriptionViewCell>(shared_from_this());
    delayed_.after(kEndTouchDelay, [weak] {
        if (auto cell = weak.lock()) cell->endTouchViewChange();
    });
}

void ArtistSubscriptionViewCell::touchesMoved(const Touch& t) {
    delayed_.cancelAll();
    endTouchViewChange();
    TableViewCell::touchesMoved(t);
}

void ArtistSubscriptionViewCell::touchesCancelled(const Touch& t) {
    delayed_.cancelAll();
    endTouchViewChange();
    TableViewCell::touchesCancelled(t);
}

void ArtistSubscriptionViewCell::managedImageSet(CachedImageView& view) {
    // The fade needs both the flag and a system not below 5. The corner is applied in every case.
    if (!alert_input::systemBelow5() && imageIsAnimation) view.showImageAnimation();
    view.setImageCorner();
}
