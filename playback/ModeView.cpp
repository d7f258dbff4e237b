/*
 * Implements the picker. The constructor makes a clear view whose background image view fills the
 * frame. addRow fills four parallel arrays (normal image, highlighted image, row view, highlight
 * view) that share one index per row, and assemble places the background and the row views.
 * Touches become points in the picker: going down or moving lights a row through lightRowAt, and
 * lifting chooses one in toucheEndedPoint. setImageView and removeOtherView leave at most one row
 * highlighted, and backIndex remembers the last row lit so that a lift over no row can still
 * choose it.
 */
#include "playback/ModeView.h"

namespace {
constexpr double kFade = 0.2;
// The ".png" extension is added here, so a Row gives its image names without it.
std::shared_ptr<uikit::Image> png(const char* name) { return uikit::Image::named(std::string(name) + ".png"); }
}  // namespace

ModeView::ModeView(const uikit::Rect& frame, const std::shared_ptr<uikit::Image>& backGroundImage)
    : uikit::View(frame) {
    setBackgroundColor(uikit::Color::clearColor());
    // lightRowAt tests points against this frame, so a touch outside the background lights
    // nothing.
    backGroundView = std::make_shared<uikit::ImageView>(uikit::Rect{0, 0, frame.size.width, frame.size.height});
    backGroundView->setImage(backGroundImage);
}

void ModeView::assemble() {
    addSubview(backGroundView);
    // Rows are added after the background so they draw above it. Highlight views are not added
    // here; setImageView adds one only when its row is lit.
    for (const auto& row : imageViewAry) addSubview(row);
}

void ModeView::addRow(const Row& row) {
    auto image = png(row.image);
    imageAry.push_back(image);
    imageHightAry.push_back(png(row.hightImage));
    auto view = std::make_shared<uikit::ImageView>(row.frame);
    view->setImage(image);
    imageViewAry.push_back(view);
    auto select = std::make_shared<uikit::ImageView>(row.selectFrame);
    select->setImage(png(row.selectImage));
    selectImageViewAry.push_back(select);
}

bool ModeView::isRowEnabled(int row) const {
    // The bounds are checked before indexing. For example, row -1 or row rowCount() gives false
    // without touching the vector.
    return row >= 0 && row < rowCount() && !imageViewAry[static_cast<size_t>(row)]->exclusiveTouch();
}

void ModeView::showViewSelectIndex(int row) {
    // Every other row is put out first, so the others end unlit even when setImageView then
    // ignores a disabled or out-of-range row.
    removeOtherView(row);
    setImageView(row);
    // The animation block holds a shared pointer, which keeps the picker alive until the fade
    // runs.
    auto self = selfAs<uikit::View>();
    uikit::View::animate(kFade, [self] { self->setAlpha(1); });
}

void ModeView::hideTheView() {
    auto self = selfAs<uikit::View>();
    uikit::View::animate(kFade, [self] { self->setAlpha(0); });
}

bool ModeView::modeViewIsShow() const { return alpha() == 1; }

void ModeView::setImageView(int row) {
    // Both arrays are bounds-checked here, since isRowEnabled only checks imageViewAry.
    if (row < 0 || row >= static_cast<int>(imageAry.size()) || !isRowEnabled(row)) return;
    const auto r = static_cast<size_t>(row);
    imageViewAry[r]->setImage(imageHightAry[r]);
    removeOtherView(row);
    const auto& select = selectImageViewAry[r];
    // If the highlight is already shown, the row is not added again and backIndex is unchanged, so
    // sliding within the lit row does nothing more. bringSubviewToFront keeps the row's image
    // above its highlight view.
    if (!select->superview()) {
        addSubview(select);
        bringSubviewToFront(imageViewAry[r]);
        backIndex = row;
    }
}

void ModeView::removeOtherView(int row) {
    for (int i = 0; i < rowCount(); ++i) {
        if (i == row) continue;
        const auto r = static_cast<size_t>(i);
        if (selectImageViewAry[r]->superview()) selectImageViewAry[r]->removeFromSuperview();
        auto shown = imageViewAry[r]->image();
        // The normal image is put back only when the row shows its highlighted image, compared by
        // name. A row showing any other image keeps it.
        if (shown && shown->name() == imageHightAry[r]->name()) imageViewAry[r]->setImage(imageAry[r]);
    }
}

int ModeView::touchIndex(uikit::Point p) const {
    // Rows are tested in order, so where highlight frames overlap the lower index wins.
    for (int i = 0; i < rowCount(); ++i)
        if (selectImageViewAry[static_cast<size_t>(i)]->frame().contains(p)) return i;
    return -1;
}

void ModeView::lightRowAt(uikit::Point p) {
    if (!backGroundView->frame().contains(p)) return;
    const int row = touchIndex(p);
    if (row >= 0 && isRowEnabled(row)) setImageView(row);
}

void ModeView::toucheBeganPoint(uikit::Point p) { lightRowAt(p); }
void ModeView::toucheMovePoint(uikit::Point p) { lightRowAt(p); }

void ModeView::toucheEndedPoint(uikit::Point p) {
    int row = touchIndex(p);
    // A lift over no row falls back to backIndex, the last row lit (0 before any). That row must
    // still be enabled.
    if (row < 0) row = backIndex;
    if (!isRowEnabled(row)) return;
    auto d = delegate();
    // Without an answering delegate nothing happens and the picker stays shown.
    if (!d || !d->answersTouchView()) return;
    // keep holds a reference to the picker while the fade starts and the delegate runs.
    auto keep = selfAs<ModeView>();
    hideTheView();
    d->touchView(*this, row);
}

void ModeView::touchesBegan(const uikit::Touch& t) { toucheBeganPoint(t.locationInView(this)); }
void ModeView::touchesMoved(const uikit::Touch& t) { toucheMovePoint(t.locationInView(this)); }
void ModeView::touchesEnded(const uikit::Touch& t) { toucheEndedPoint(t.locationInView(this)); }
