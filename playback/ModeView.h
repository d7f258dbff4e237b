#pragma once
// A small picker over the player's picture: rows of images, one of which is
// highlighted, on a background. A row can be disabled (its image view's
// exclusive-touch flag is the mark): it is never highlighted. The picker is
// shown while its alpha is 1. The chosen row goes to the delegate.
//
// Press, slide, lift: a finger that comes down on the background lights the
// row under it, sliding lights the row under the finger (over a gap the last
// one stays lit), and lifting chooses the row under the finger, or the last
// lit one when it is over none. A disabled row is never lit nor chosen.
// Choosing fades the picker out and tells the delegate.

#include <memory>
#include <vector>

#include "uikit/Image.h"
#include "uikit/ImageView.h"
#include "uikit/View.h"

class ModeView;

// Optional: a delegate that answers touchView is told the choice.
class ModeViewdelegate {
public:
    virtual ~ModeViewdelegate() = default;
    virtual bool answersTouchView() const { return false; }
    // The picker and the chosen row.
    virtual void touchView(ModeView& view, int index) { (void)view, (void)index; }
};

class ModeView : public uikit::View {
public:
    ModeView(const uikit::Rect& frame, const std::shared_ptr<uikit::Image>& backGroundImage);
    std::string className() const override { return "ModeView"; }
    // A picker of the class with its background and rows in place.
    template <class T>
    static std::shared_ptr<T> create() {
        auto picker = std::make_shared<T>();
        picker->assemble();
        return picker;
    }

    // The row highlighted alone, then the picker fades in (0.2 s).
    void showViewSelectIndex(int row);
    // Fades out (0.2 s).
    void hideTheView();
    // True exactly when the alpha is (or is fading to) 1.
    bool modeViewIsShow() const;
    // Highlights an enabled row and puts out the others; ignored for a row out of range.
    void setImageView(int row);
    // Every other row: its highlight removed and its normal image back (a disabled row keeps its own).
    void removeOtherView(int row);
    bool isRowEnabled(int row) const;
    int rowCount() const { return static_cast<int>(imageViewAry.size()); }

    // The first row whose highlight frame (shown or not) holds the point, else -1.
    int touchIndex(uikit::Point p) const;
    // A finger at a point of the picker: down (inside the background only),
    // moving (likewise) and lifting (anywhere).
    void toucheBeganPoint(uikit::Point p);
    void toucheMovePoint(uikit::Point p);
    void toucheEndedPoint(uikit::Point p);
    void touchesBegan(const uikit::Touch& t) override;
    void touchesMoved(const uikit::Touch& t) override;
    void touchesEnded(const uikit::Touch& t) override;

    std::shared_ptr<ModeViewdelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<ModeViewdelegate>& d) { delegate_ = d; }

    std::shared_ptr<uikit::ImageView> backGroundView;
    std::vector<std::shared_ptr<uikit::ImageView>> imageViewAry;
    std::vector<std::shared_ptr<uikit::ImageView>> selectImageViewAry;
    std::vector<std::shared_ptr<uikit::Image>> imageAry;
    std::vector<std::shared_ptr<uikit::Image>> imageHightAry;
    int backIndex = 0;

protected:
    struct Row {
        const char* image;
        const char* hightImage;
        uikit::Rect frame;
        const char* selectImage;
        uikit::Rect selectFrame;
    };
    // A row: its image view is placed with the background, its highlight view
    // only when highlighted.
    void addRow(const Row& row);

private:
    void assemble();
    // Lights the enabled row under a point of the background.
    void lightRowAt(uikit::Point p);
    std::weak_ptr<ModeViewdelegate> delegate_;
};
