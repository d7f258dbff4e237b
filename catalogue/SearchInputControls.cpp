/*
 * Builds and lays out the search header controls that several pages share. build creates the
 * field's background, border, text field, clear button and cancel button and adds them to the
 * given view in that order. It makes the two kind buttons but does not add them, so the page adds
 * those itself. Every action runs only while the owner is alive and the action is set.
 * selectAtLoad and choose keep one kind button selected and frame the pair. The layout is read
 * back from the background's centre x, so isNormalLayout and isEditingLayout stay true only while
 * the views are moved by shiftInput.
 */
#include "catalogue/SearchInputControls.h"

#include "uikit/Font.h"
#include "uikit/GestureRecognizer.h"
#include "uikit/Image.h"

using namespace uikit;

namespace {

// The frame is taken as given; only the normal and highlighted images are set here.
std::shared_ptr<KRMUIButton> imageButton(const std::string& normal, const std::string& other, Rect frame) {
    auto button = std::make_shared<KRMUIButton>();
    button->setFrame(frame);
    button->setImage(Image::named(normal), ControlState::Normal);
    button->setImage(Image::named(other), ControlState::Highlighted);
    return button;
}

// The "_sel" image is also used for selected and for selected-while-highlighted, so a chosen
// button keeps its look while pressed. The frame is left empty until layOutKinds sets it.
std::shared_ptr<KRMUIButton> kindButton(const std::string& normal) {
    auto button = imageButton(normal, normal + "_sel", {});
    button->setImage(Image::named(normal + "_sel"), ControlState::Selected);
    button->setImage(Image::named(normal + "_sel"), ControlState::Selected | ControlState::Highlighted);
    return button;
}

// Kind buttons are sized from their images rather than from fixed numbers.
Size sizeOf(const std::string& image) { return Image::named(image)->size(); }

}  // namespace

void SearchInputControls::build(View& into, const std::shared_ptr<TextFieldDelegate>& delegate,
                                const std::weak_ptr<void>& owner, Actions actions) {
    // Wraps a page action into a control handler that does nothing once the owner has expired or
    // when the action is empty.
    auto run = [owner](const std::function<void()>& action) {
        return [owner, action](Control&) {
            if (!owner.expired() && action) action();
        };
    };

    inputBackground = std::make_shared<ImageView>(Image::named("SearchInputBackground"));
    inputBackground->setCenter({kNormalCenterX, kCenterY});
    inputBackground->setUserInteractionEnabled(true);
    auto tap = std::make_shared<TapGestureRecognizer>();
    // The tap on the background is checked against the owner in the same way as the control
    // actions.
    tap->addAction([owner, act = actions.inputTouch](GestureRecognizer&) {
        if (!owner.expired() && act) act();
    });
    inputBackground->addGestureRecognizer(tap);
    into.addSubview(inputBackground);

    inputBackgroundBorder = std::make_shared<ImageView>(Image::named("GroupSearch_Input_Background_Border"));
    inputBackgroundBorder->setCenter({kNormalCenterX, kCenterY});
    // The border stays invisible until the editing layout fades it in.
    inputBackgroundBorder->setAlpha(0);
    into.addSubview(inputBackgroundBorder);

    // The field sits inside the background: 30 points in from the left, 9 from the top and bottom,
    // and 27 from the right. For example, a 290×40 background at (15,9) gives a field at (45,18)
    // of size 233×22.
    const Rect bg = inputBackground->frame();
    searchInput = std::make_shared<TextField>(
        Rect{bg.origin.x + 30, bg.origin.y + 9, bg.size.width - 57, bg.size.height - 18});
    searchInput->setTextColor(Color::whiteColor());
    searchInput->setFont(Font::systemFont(12));
    searchInput->setBackgroundColor(Color::clearColor());
    searchInput->setReturnKeyType(ReturnKeyType::Search);
    searchInput->setEnablesReturnKeyAutomatically(true);
    searchInput->setDelegate(delegate);
    searchInput->addAction(run(actions.finished), ControlEvent::EditingDidEndOnExit);
    into.addSubview(searchInput);

    const Rect field = searchInput->frame();
    // The clear button sits just past the field's right edge, 2 points higher, and is hidden until
    // an edit leaves text in the field.
    clearButton = imageButton("UITextfield_Clear_Button", "UITextfield_Clear_Button_Sel",
                              {field.origin.x + field.size.width, field.origin.y - 2, 20, 21});
    clearButton->setAlpha(0);
    clearButton->addAction(run(actions.clear), ControlEvent::TouchUpInside);
    into.addSubview(clearButton);

    // The cancel button has a fixed frame and is shown only by the editing layout.
    cancelButton = imageButton("Search_Cancel", "Search_Cancel_Sel", {254, 17, 53, 28});
    cancelButton->setAlpha(0);
    cancelButton->addAction(run(actions.cancel), ControlEvent::TouchUpInside);
    into.addSubview(cancelButton);

    artistButton = kindButton("search_artist_item_btn");
    artistButton->addAction(run(actions.artist), ControlEvent::TouchDown);
    mvButton = kindButton("search_mv_item_btn");
    mvButton->addAction(run(actions.mv), ControlEvent::TouchDown);
    // The first framing always uses the layout for mvChosen false, whichever kind is selected
    // later by selectAtLoad.
    layOutKinds(false);
}

void SearchInputControls::selectAtLoad(bool artists) {
    artistButton->setSelected(artists);
    mvButton->setSelected(!artists);
    layOutKinds(false);
}

bool SearchInputControls::choose(bool artists) {
    // Touching the kind that is already selected changes nothing, so the caller can skip its own
    // updates.
    if (artistSelected() == artists) return false;
    artistButton->setSelected(artists);
    mvButton->setSelected(!artists);
    layOutKinds(!artists);
    return true;
}

// The MV kind's layout uses the selected artist image's width, the other one
// the plain one's; the buttons overlap by 0.8 points.
void SearchInputControls::layOutKinds(bool mvChosen) {
    // Both kind buttons sit 30 points below the top of the field. The x start is 65 for one layout
    // and 66.5 for the other. The MV button starts 0.8 points before the artist button ends: with
    // an artist width of 50, it starts at 65 + 50 - 0.8 = 114.2.
    const double y = searchInput->frame().origin.y + 30;
    const double x = mvChosen ? 66.5 : 65;
    const Size artist = sizeOf(mvChosen ? "search_artist_item_btn_sel" : "search_artist_item_btn");
    const Size mv = sizeOf(mvChosen ? "search_mv_item_btn" : "search_mv_item_btn_sel");
    artistButton->setFrame({x, y, artist.width, artist.height});
    mvButton->setFrame({x + artist.width - 0.8, y, mv.width, mv.height});
}

// The test is exact equality on the centre x, which holds because shiftInput moves by exactly 26
// points (160 - 26 = 134).
bool SearchInputControls::isNormalLayout() const { return inputBackground->center().x == kNormalCenterX; }
bool SearchInputControls::isEditingLayout() const { return inputBackground->center().x == kEditingCenterX; }

void SearchInputControls::shiftInput(double dx) {
    // The cancel button is left out because it only fades in and out.
    for (const ViewPtr& view : std::initializer_list<ViewPtr>{inputBackground, inputBackgroundBorder, clearButton, searchInput}) {
        Point c = view->center();
        view->setCenter({c.x + dx, c.y});
    }
}

// The length after the edit is counted in UTF-16 units and compared with the replaced range. For
// example, in "ab", deleting a range of length 2 with "" gives 2 + 0 = 2, which equals the range
// length, so the button is hidden. Typing "c" at a range of length 0 gives 3, which does not equal
// 0, so it is shown.
void SearchInputControls::applyEdit(TextRange range, const std::string& replacement) {
    const size_t after = utf16Length(searchInput->text()) + utf16Length(replacement);
    clearButton->setAlpha(range.length == after ? 0 : 1);
}

void SearchInputControls::clearText() {
    searchInput->setText("");
    clearButton->setAlpha(0);
}
