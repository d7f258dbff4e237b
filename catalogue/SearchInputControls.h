#pragma once
// The search controls that the search page and its results page share: the
// field on its background and border, the clear and cancel buttons, and the
// two kind buttons (artists, MVs) of which exactly one is selected.
//
// Two layouts, told apart by the centre x of the field's background: normal
// (160) and editing (134), where the field, its background, its border and
// the clear button stand 26 points to the left and the cancel button shows.
// Each page adds what else moves with the layout.

#include <functional>
#include <memory>
#include <string>

#include "ui/KRMUIButton.h"
#include "uikit/ImageView.h"
#include "uikit/TextField.h"
#include "uikit/View.h"

class SearchInputControls {
public:
    static constexpr double kNormalCenterX = 160;
    static constexpr double kEditingCenterX = 134;
    static constexpr double kEditingShift = 26;
    static constexpr double kLayoutDuration = 0.3;
    static constexpr double kCenterY = 29;

    struct Actions {
        std::function<void()> artist, mv, clear, cancel, inputTouch, finished;
    };

    // Builds the controls into `into` in the page's order; the field's
    // delegate is the page. Actions run only while `owner` lives.
    void build(uikit::View& into, const std::shared_ptr<uikit::TextFieldDelegate>& delegate,
               const std::weak_ptr<void>& owner, Actions actions);

    std::shared_ptr<uikit::ImageView> inputBackground;
    std::shared_ptr<uikit::ImageView> inputBackgroundBorder;
    std::shared_ptr<uikit::TextField> searchInput;
    std::shared_ptr<KRMUIButton> clearButton;
    std::shared_ptr<KRMUIButton> cancelButton;
    std::shared_ptr<KRMUIButton> artistButton;
    std::shared_ptr<KRMUIButton> mvButton;

    bool artistSelected() const { return artistButton && artistButton->selected(); }
    // Selects a kind at load, with the first layout of the kind buttons.
    void selectAtLoad(bool artists);
    // A touch on a kind button: false (nothing changes) when that kind is
    // already selected; otherwise selects it and lays both buttons out for it.
    bool choose(bool artists);

    bool isNormalLayout() const;
    bool isEditingLayout() const;
    // Moves the four views of the field by dx (the caller animates).
    void shiftInput(double dx);

    // The clear button's rule for an edit: hidden when the edit empties the field.
    void applyEdit(uikit::TextRange range, const std::string& replacement);
    // Empties the field and hides the clear button.
    void clearText();

private:
    void layOutKinds(bool mvChosen);
};
