// The picker and the action sheet a picker is laid into.

#include "UikitFixture.h"

using namespace uikit;

namespace {

// Two wheels: years on the left, numbered rows of the chosen year on the right.
struct Wheels : PickerViewDataSource, PickerViewDelegate {
    std::vector<int> years{2013, 2012, 2011};
    std::vector<int> rowsOfYear{5, 12, 0};
    int year = 0;
    std::vector<std::pair<int, int>> selections;

    int numberOfComponentsInPickerView(PickerView&) override { return 2; }
    int numberOfRowsInComponent(PickerView&, int component) override {
        return component == 0 ? static_cast<int>(years.size()) : rowsOfYear[static_cast<size_t>(year)];
    }
    std::optional<std::string> titleForRow(PickerView&, int row, int component) override {
        if (component == 0) return std::to_string(years[static_cast<size_t>(row)]);
        return "第" + std::to_string(row + 1) + "期";
    }
    std::optional<double> widthForComponent(PickerView&, int component) override { return component == 0 ? 60 : 220; }
    void didSelectRow(PickerView& picker, int row, int component) override {
        selections.emplace_back(row, component);
        if (component == 0) {
            year = row;
            picker.reloadComponent(1);
        }
    }
};

class PickerTest : public UikitTest {
protected:
    void SetUp() override {
        UikitTest::SetUp();
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
        picker = std::make_shared<PickerView>(Rect{10, 10, 300, 300});
        picker->setDataSource(wheels);
        picker->setDelegate(wheels);
        window->addSubview(picker);
    }
    // Drags a wheel by whole rows (positive: later rows come to the middle).
    void turn(int component, int rows) {
        View::runLayoutPass();
        Point c = Finger::screenCenterOf(picker->wheelView(component));
        Finger::drag(c, {c.x, c.y - rows * PickerView::kRowHeight}, 0.25, 10);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<PickerView> picker;
    std::shared_ptr<Wheels> wheels = std::make_shared<Wheels>();
};

TEST_F(PickerTest, WheelsComeFromTheDataSourceAtTheirWidthsAndAFixedHeight) {
    picker->setShowsSelectionIndicator(true);
    View::runLayoutPass();
    EXPECT_EQ(picker->frame(), (Rect{10, 10, 300, PickerView::kHeight}));
    ASSERT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 3);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 5);
    EXPECT_EQ(picker->wheelView(0)->frame(), (Rect{10, 0, 60, PickerView::kHeight}));
    EXPECT_EQ(picker->wheelView(1)->frame(), (Rect{70, 0, 220, PickerView::kHeight}));
    EXPECT_FALSE(picker->selectionIndicator()->isHidden());
    // The selected row in the middle with two below (none above the first row).
    const auto texts = ScreenReader::screenText();
    EXPECT_EQ(texts, (std::vector<std::string>{"2013", "第1期", "2012", "第2期", "2011", "第3期"}));
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(7), -1);
    EXPECT_EQ(picker->titleForRow(9, 1), "");
}

TEST_F(PickerTest, SelectionsInCodeAreSilentAndReloadsKeepOrClampThem) {
    picker->selectRow(4, 1, false);
    picker->selectRow(1, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(1), 4);
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_TRUE(wheels->selections.empty());
    picker->selectRow(99, 1, false);  // past the end: the last row
    EXPECT_EQ(picker->selectedRowInComponent(1), 4);

    struct Case {
        int year;
        int selectedBefore;
        int selectedAfter;
    };
    for (const Case c : {Case{1, 3, 3}, Case{0, 11, 4}, Case{2, 2, -1}, Case{1, -1, 0}}) {
        if (c.selectedBefore >= 0) picker->selectRow(c.selectedBefore, 1, false);
        wheels->year = c.year;
        picker->reloadComponent(1);
        EXPECT_EQ(picker->selectedRowInComponent(1), c.selectedAfter) << c.year;
    }
}

TEST_F(PickerTest, TheFingerTurnsAWheelAndTheDelegateHearsWhereItRests) {
    turn(0, 1);  // to 2012: the right wheel is reloaded with its 12 rows
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 12);
    turn(1, 2);
    turn(1, 2);
    turn(1, -1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 3);
    EXPECT_EQ(wheels->selections,
              (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {4, 1}, {3, 1}}));
    // Past the ends the wheel stops at the first or last row.
    turn(1, 40);
    EXPECT_EQ(picker->selectedRowInComponent(1), 11);
    turn(1, -40);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);

    // A tap on the row under the middle turns to it; one on the middle does nothing.
    wheels->selections.clear();
    Point c = Finger::screenCenterOf(picker->wheelView(1));
    Finger::tap(Point{c.x, c.y + PickerView::kRowHeight});
    Finger::tap(c);
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    EXPECT_EQ(wheels->selections, (std::vector<std::pair<int, int>>{{1, 1}}));

    // A drag that ends on the row it began on reports nothing; an empty wheel takes no turn.
    turn(1, 0);
    turn(0, 1);  // 2011: no rows
    turn(1, 1);
    EXPECT_EQ(picker->selectedRowInComponent(1), -1);
    EXPECT_EQ(wheels->selections, (std::vector<std::pair<int, int>>{{1, 1}, {2, 0}}));
}

struct SheetDelegate : ActionSheetDelegate {
    std::shared_ptr<View> own = std::make_shared<View>(Rect{10, 10, 300, 200});
    int clicked = -1;
    void willPresentActionSheet(ActionSheet& sheet) override {
        if (own->superviewRaw() != &sheet) sheet.addSubview(own);
        for (auto& b : sheet.buttons())
            b->setFrame(b->currentTitle() == "取消" ? Rect{20, 230, 130, 46} : Rect{170, 230, 130, 46});
    }
    void clickedButtonAtIndex(ActionSheet&, int index) override { clicked = index; }
};

TEST_F(PickerTest, ASheetKeepsTheCallersViewBoundsAndButtonPlaces) {
    auto d = std::make_shared<SheetDelegate>();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto sheet = std::make_shared<ActionSheet>("", d, "取消", "", std::vector<std::string>{"确定"});
        // A view of the caller's own laid in before the show stays through the sheet's build.
        auto early = std::make_shared<View>(Rect{0, 0, 10, 10});
        sheet->addSubview(early);
        sheet->showFromTabBar(window);
        sheet->setBounds(Rect{0, 0, 320, 420});
        View::runLayoutPass();
        EXPECT_EQ(early->superviewRaw(), sheet.get());
        EXPECT_EQ(d->own->superviewRaw(), sheet.get());
        EXPECT_EQ(sheet->frame(), (Rect{0, 60, 320, 420}));
        EXPECT_EQ(sheet->buttons()[0]->frame(), (Rect{170, 230, 130, 46}));
        EXPECT_EQ(sheet->buttons()[1]->frame(), (Rect{20, 230, 130, 46}));
        advance(1);
        EXPECT_EQ(sheet->buttons()[1]->frame(), (Rect{20, 230, 130, 46}));
        ASSERT_TRUE(Finger::tap(ScreenReader::viewWithText("确定")));
        EXPECT_EQ(d->clicked, 0);
        EXPECT_FALSE(sheet->visible());
    }
}

}  // namespace
