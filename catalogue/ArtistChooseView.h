#pragma once
// The artist finder's three-wheel picker: kind of singer, initial and region,
// the columns "types", "name" and "place" of the bundle's "Property List.plist"
// (an array of three dictionaries, one column each). Loaded from the
// interface file "ArtistChooseView". A new picker starts at the first entry
// of each column; each wheel the user turns is stored in artistChoose and
// reported to the delegate. A missing or broken column is an empty wheel.

#include <memory>
#include <optional>
#include <string>

#include "base/Value.h"
#include "catalogue/ArtistChoose.h"
#include "catalogue/ArtistChosseViewDelegate.h"
#include "uikit/PickerView.h"
#include "uikit/View.h"

class ArtistChooseView : public uikit::View, public uikit::PickerViewDataSource, public uikit::PickerViewDelegate {
public:
    static constexpr const char* kNibName = "ArtistChooseView";
    static constexpr const char* kPropertyList = "Property List.plist";
    static constexpr int kComponents = 3;

    static std::shared_ptr<ArtistChooseView> initWithDelegate(const std::shared_ptr<ArtistChosseViewDelegate>& delegate);
    explicit ArtistChooseView(const uikit::Rect& frame) : uikit::View(frame) {}
    std::string className() const override { return "ArtistChooseView"; }

    std::shared_ptr<ArtistChosseViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ArtistChosseViewDelegate>& d) { delegate_ = d; }
    // From the interface file.
    std::shared_ptr<uikit::PickerView> artistPicker;
    // Made on first use with the first entry of each column.
    ArtistChoose& artistChoose();
    // Turns each wheel, without animation, to the row of the entry given for
    // it (a wheel whose entry is empty or not in its column stays), and what
    // the wheels show becomes artistChoose. The delegate is not told.
    void selectEntries(const ArtistChoose& entries);

    // The property list's array and its three columns (empty arrays when absent).
    base::Value artistMessageAry;
    base::Value typesAry, nameAry, placeAry;

    // Picker data source and delegate.
    int numberOfComponentsInPickerView(uikit::PickerView&) override { return kComponents; }
    int numberOfRowsInComponent(uikit::PickerView& picker, int component) override;
    std::optional<std::string> titleForRow(uikit::PickerView& picker, int row, int component) override;
    void didSelectRow(uikit::PickerView& picker, int row, int component) override;

private:
    // The column of a component, or null.
    const base::Value* column(int component) const;
    void readPropertyList();

    std::weak_ptr<ArtistChosseViewDelegate> delegate_;
    std::optional<ArtistChoose> artistChoose_;
};
