#pragma once
// A picker: wheels ("components") side by side, each a column of rows of
// which one rests in the middle as the wheel's selection. The data source
// gives the counts, the delegate the titles and widths, and hears each row a
// user's finger brings to rest (never a selection made in code).
//
// As on the phone, the picker is 216 points high whatever height its frame is
// given (its origin is kept), rows are 44 points high, and a wheel shows its
// selected row in the middle with up to two rows above and below. A wheel
// without rows has no selection (-1); reloading a wheel keeps its selected row
// when it still exists, else the last row.
//
// The finger turns a wheel by dragging it: every 44 points moved turn it by one
// row, and the row in the middle on release is selected; a tap on a row above
// or below the middle turns the wheel to that row.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/Label.h"
#include "uikit/View.h"

namespace uikit {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView& picker) = 0;
    virtual int numberOfRowsInComponent(PickerView& picker, int component) = 0;
};

// All optional: nullopt (or nothing) is the answer of a delegate that does not implement it.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> titleForRow(PickerView&, int row, int component) {
        (void)row, (void)component;
        return std::nullopt;
    }
    virtual std::optional<double> widthForComponent(PickerView&, int component) {
        (void)component;
        return std::nullopt;
    }
    virtual void didSelectRow(PickerView&, int row, int component) { (void)row, (void)component; }
};

class PickerView : public View {
public:
    static constexpr double kHeight = 216;
    static constexpr double kRowHeight = 44;
    // Rows shown above and below the middle one.
    static constexpr int kRowsAround = 2;

    PickerView();
    explicit PickerView(const Rect& frame);
    ~PickerView() override;
    std::string className() const override { return "UIPickerView"; }

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<PickerViewDataSource>& d);
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PickerViewDelegate>& d);

    bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
    void setShowsSelectionIndicator(bool v);

    // What the picker last read from its data source (0 before it was shown or reloaded).
    int numberOfComponents() const { return static_cast<int>(wheels_.size()); }
    int numberOfRowsInComponent(int component) const;
    // Width of a wheel: the delegate's, else an equal share of the picker's width.
    double widthForComponent(int component) const;
    // The delegate's title of a row ("" when it gives none or the row does not exist).
    std::string titleForRow(int row, int component) const;

    void reloadAllComponents();
    void reloadComponent(int component);
    // Turns the wheel to the row (in range); the delegate hears nothing. An
    // animated turn lands at once, as every animation here does.
    void selectRow(int row, int component, bool animated);
    int selectedRowInComponent(int component) const;

    // The finger's work on one wheel (see the top of this file).
    void userSelectRow(int row, int component);

    // The views of a wheel and of the selection band, for reading the screen.
    std::shared_ptr<View> wheelView(int component) const;
    const std::shared_ptr<View>& selectionIndicator() const { return indicator_; }

    void layoutSubviews() override;
    std::string contentDescription() const override;

private:
    class Wheel;
    struct WheelState {
        int rows = 0;
        int selected = -1;
        std::shared_ptr<Wheel> view;
    };
    void ensureLoaded();
    void readComponent(int component);
    void showRows(int component);
    void keepFixedHeight();

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    bool showsSelectionIndicator_ = false;
    bool loaded_ = false;
    std::vector<WheelState> wheels_;
    std::shared_ptr<View> indicator_;
};

}  // namespace uikit
