// The help screen: ten questions that open one at a time in one batch of
// table updates, their answers' layout, the state kept while the screen
// lives, and reused answer cells.

#include "AccountScreenFixture.h"

#include <set>

#include "account/HelpTableViewCell.h"
#include "account/HelpViewController.h"
#include "account/SectionHeaderView.h"
#include "base/Analytics.h"
#include "sdk/MailComposer.h"
#include "uikit/Image.h"
#include "uikit/TableView.h"

namespace {

using uikit::IndexPath;
using uikit::TableUpdate;
using uikit::TableViewRowAnimation;

// The header titles in section order; the first test compares header s with kTitles[s], so an
// entry's index must equal its section number.
const char* const kTitles[] = {"如何下载MV？",         "如何收藏MV？",         "如何把MV加入澜单？",
                               "如何使用AirPlay功能？", "如何搜索？",           "如何查看我的澜单？",
                               "如何查看我收藏的MV？",  "如何查看我收藏的澜单？", "如何查看我下载的MV？",
                               "如何查看我的播放记录？"};

// Helpers that open the help screen over the fixture's root, find a section's header and tap it,
// and read which sections are open and which image an icon shows.
class HelpViewControllerTest : public AccountScreenTest {
protected:
    // Each call pushes a fresh HelpViewController through the fixture's pushOverRoot, so every
    // visit starts with its own section state.
    std::shared_ptr<HelpViewController> openHelp() { return pushOverRoot(std::make_shared<HelpViewController>()); }
    static std::shared_ptr<SectionHeaderView> header(const std::shared_ptr<HelpViewController>& help, int section) {
        auto infos = help->sectionInfoArray();
        // Yields null when the state array is null or the section is at or past its size, so
        // callers assert on the result before reaching into its views; a negative section is not
        // guarded here.
        return infos && section < static_cast<int>(infos->size()) ? (*infos)[section]->headerView : nullptr;
    }
    // A finger on the question's title, scrolled into view first.
    void tapQuestion(const std::shared_ptr<HelpViewController>& help, int section) {
        auto table = help->tableView();
        // The header's rect is scrolled into view and layout run before the tap, so a question low
        // in the table, such as section 9, is on screen where the finger lands.
        table->scrollRectToVisible(table->rectForHeaderInSection(section), false);
        uikit::View::runLayoutPass();
        auto h = header(help, section);
        ASSERT_TRUE(h) << section;
        ASSERT_TRUE(uikit::Finger::tap(h->titleLabel())) << section;
        // Half a second lets the row insert or delete animation finish before the caller inspects
        // the table.
        harness.advance(0.5);
    }
    static std::vector<int> openSections(const std::shared_ptr<HelpViewController>& help) {
        // A section counts as open when it has at least one row; the result lists open sections in
        // ascending order and is empty when all are closed.
        std::vector<int> open;
        for (int s = 0; s < help->tableView()->numberOfSections(); ++s)
            if (help->tableView()->numberOfRowsInSection(s) > 0) open.push_back(s);
        return open;
    }
    static std::string imageName(const std::shared_ptr<uikit::ImageView>& view) {
        // Gives an empty string when the view or its image is null, so a missing icon fails the
        // comparison with the expected name instead of dereferencing null.
        return view && view->image() ? uikit::Image::normalizeName(view->image()->name()) : "";
    }
};

TEST_F(HelpViewControllerTest, TenClosedQuestionsOnFirstShowing) {
    auto help = openHelp();
    auto table = help->tableView();
    // Asserted so the loop below never asks for a section the table lacks.
    ASSERT_EQ(table->numberOfSections(), 10);
    EXPECT_TRUE(openSections(help).empty());
    for (int s = 0; s < 10; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(table->rectForHeaderInSection(s).height(), 39);
        auto h = header(help, s);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->titleLabel()->text(), kTitles[s]);
        EXPECT_EQ(h->titleLabel()->textColor(), uikit::Color::rgb255(117, 117, 117));
        EXPECT_FALSE(h->disclosureButton()->isSelected());
        EXPECT_EQ(h->disclosureButton()->frame(), (uikit::Rect{280, 5, 35, 35}));
    }
    // Section 9's title, the last one, is checked as shown on the first display.
    EXPECT_TRUE(showing("如何查看我的播放记录？")) << shown();
}

// Opening one question closes the open one in the same batch: rows come from
// the top and leave at the bottom when the new question lies above, the other
// way round when it lies below. Every answer keeps its fixed layout.
TEST_F(HelpViewControllerTest, OneQuestionOpenAtATimeEachWithItsAnswer) {
    auto help = openHelp();
    auto table = help->tableView();
    // Each step opens `open` while `closes` is the one open before it. Example: the second step
    // opens 4 while 1 is open; 4 lies below, so the new row comes in from the bottom and the old
    // one leaves at the top. The third opens 0, above 4, so the animations swap.
    struct Step {
        int open;
        int closes;  // -1: none was open
        TableViewRowAnimation insert, remove;
        double height;
        uikit::Rect label, icon;
        const char* image;
    } steps[] = {
        {1, -1, TableViewRowAnimation::Top, TableViewRowAnimation::None, 40, {15, 0, 300, 40}, {117, 0, 26, 26},
         "FavoritesButton"},
        {4, 1, TableViewRowAnimation::Bottom, TableViewRowAnimation::Top, 100, {15, 5, 300, 95}, {45, 6, 30, 30},
         "Search"},
        {0, 4, TableViewRowAnimation::Top, TableViewRowAnimation::Bottom, 40, {15, 0, 300, 40}, {117, 6, 26, 26},
         "down"},
        {2, 0, TableViewRowAnimation::Bottom, TableViewRowAnimation::Top, 60, {15, 0, 300, 60}, {117, 2, 26, 26},
         "addToPlayList"},
        {3, 2, TableViewRowAnimation::Bottom, TableViewRowAnimation::Top, 60, {15, 0, 300, 60}, {55, 23, 16, 16},
         "Air_Play"},
        {5, 3, TableViewRowAnimation::Bottom, TableViewRowAnimation::Top, 70, {15, 8, 300, 50}, {45, 0, 30, 30},
         "MyMusicIcon"},
        {9, 5, TableViewRowAnimation::Bottom, TableViewRowAnimation::Top, 70, {15, 6, 300, 60}, {45, 0, 30, 30},
         "MyMusicIcon"},
        {8, 9, TableViewRowAnimation::Top, TableViewRowAnimation::Bottom, 70, {15, 0, 300, 70}, {45, 0, 30, 30},
         "MyMusicIcon"},
        {6, 8, TableViewRowAnimation::Top, TableViewRowAnimation::Bottom, 70, {15, 6, 300, 60}, {45, 0, 30, 30},
         "MyMusicIcon"},
        {7, 6, TableViewRowAnimation::Bottom, TableViewRowAnimation::Top, 70, {15, 6, 300, 60}, {45, 0, 30, 30},
         "MyMusicIcon"},
    };
    // Steps depend on the section the previous step left open, so reordering them changes which
    // section each one closes.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.open);
        // Cleared so the log holds only this tap's updates.
        table->clearUpdateLog();
        tapQuestion(help, step.open);
        const auto& log = table->updateLog();
        std::vector<TableUpdate> inserts, deletes;
        for (const auto& u : log) {
            // Every update must sit inside one batch, so the insert and the delete happen
            // together.
            EXPECT_TRUE(u.inBatch) << describe(u);
            if (u.kind == TableUpdate::Kind::InsertRows) inserts.push_back(u);
            if (u.kind == TableUpdate::Kind::DeleteRows) deletes.push_back(u);
        }
        ASSERT_EQ(inserts.size(), 1u);
        EXPECT_EQ(inserts[0].rows, std::vector<IndexPath>{IndexPath::make(0, step.open)});
        EXPECT_EQ(inserts[0].animation, step.insert);
        // Only the first step finds nothing open and so deletes nothing.
        if (step.closes < 0) {
            EXPECT_TRUE(deletes.empty());
        } else {
            ASSERT_EQ(deletes.size(), 1u);
            EXPECT_EQ(deletes[0].rows, std::vector<IndexPath>{IndexPath::make(0, step.closes)});
            EXPECT_EQ(deletes[0].animation, step.remove);
            auto closed = header(help, step.closes);
            EXPECT_FALSE(closed->disclosureButton()->isSelected());
            EXPECT_EQ(closed->titleLabel()->textColor(), uikit::Color::rgb255(117, 117, 117));
        }
        EXPECT_EQ(openSections(help), std::vector<int>{step.open});
        auto opened = header(help, step.open);
        EXPECT_TRUE(opened->disclosureButton()->isSelected());
        EXPECT_EQ(opened->titleLabel()->textColor(), uikit::Color::whiteColor());

        // The answer is row 0 of the opened section.
        const IndexPath answer = IndexPath::make(0, step.open);
        EXPECT_EQ(table->rectForRowAtIndexPath(answer).height(), step.height);
        // Scrolled to the middle so the row is visible when its cell is asked for.
        table->scrollToRowAtIndexPath(answer, uikit::TableViewScrollPosition::Middle, false);
        auto cell = std::dynamic_pointer_cast<HelpTableViewCell>(table->cellForRowAtIndexPath(answer));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->answerLabel()->text(), HelpTableViewCell::answerText(step.open));
        EXPECT_EQ(cell->answerLabel()->frame(), step.label);
        EXPECT_EQ(cell->iconView()->frame(), step.icon);
        EXPECT_EQ(imageName(cell->iconView()), step.image);
        EXPECT_TRUE(showing(HelpTableViewCell::answerText(step.open))) << shown();
    }
}

TEST_F(HelpViewControllerTest, TheOpenQuestionClosesWithATapOnItsHeaderOrButton) {
    auto help = openHelp();
    auto table = help->tableView();
    // Two passes; each first opens 6 from the all-closed state the previous pass left, then closes
    // it by the header or by the disclosure button.
    for (bool onButton : {false, true}) {
        SCOPED_TRACE(onButton ? "button" : "header");
        tapQuestion(help, 6);
        ASSERT_EQ(openSections(help), std::vector<int>{6});
        table->clearUpdateLog();
        if (onButton)
            ASSERT_TRUE(uikit::Finger::tap(header(help, 6)->disclosureButton()));
        else
            tapQuestion(help, 6);
        harness.advance(0.5);
        EXPECT_TRUE(openSections(help).empty());
        // Closing alone gives exactly one update, a delete animated to the top, and no insert.
        ASSERT_EQ(table->updateLog().size(), 1u);
        EXPECT_EQ(table->updateLog()[0].kind, TableUpdate::Kind::DeleteRows);
        EXPECT_EQ(table->updateLog()[0].rows, std::vector<IndexPath>{IndexPath::make(0, 6)});
        EXPECT_EQ(table->updateLog()[0].animation, TableViewRowAnimation::Top);
        EXPECT_FALSE(header(help, 6)->disclosureButton()->isSelected());
        EXPECT_EQ(header(help, 6)->titleLabel()->textColor(), uikit::Color::rgb255(117, 117, 117));
    }
    // Opening another after a close deletes nothing.
    table->clearUpdateLog();
    // With nothing open after the close, the next open is a lone insert.
    tapQuestion(help, 2);
    ASSERT_EQ(table->updateLog().size(), 1u);
    EXPECT_EQ(table->updateLog()[0].kind, TableUpdate::Kind::InsertRows);
}

TEST_F(HelpViewControllerTest, TheOpenQuestionStaysWhileTheScreenLivesAndANewVisitStartsClosed) {
    // Reset so the page views counted below are only this test's two showings.
    base::Analytics::reset();
    auto help = openHelp();
    tapQuestion(help, 3);
    auto state = help->sectionInfoArray();
    // Covered by another screen and shown again.
    nav->pushViewController(std::make_shared<uikit::ViewController>(), true);
    harness.advance(1);
    nav->popViewControllerAnimated(true);
    harness.advance(1);
    ASSERT_EQ(nav->topViewController(), help);
    // Pointer equality: the same state object survives being covered and shown again.
    EXPECT_EQ(help->sectionInfoArray(), state) << "the same state";
    EXPECT_EQ(openSections(help), std::vector<int>{3});
    EXPECT_TRUE(header(help, 3)->disclosureButton()->isSelected());
    EXPECT_TRUE(showing(HelpTableViewCell::answerText(3))) << shown();
    // Each showing is one page view.
    size_t pageViews = 0;
    // Each matching beginPage record adds one through the bool; the first push and the return
    // after the pop make two.
    for (const auto& r : base::Analytics::shared().recordsOfKind("beginPage")) pageViews += r.name == "HelpViewController";
    EXPECT_EQ(pageViews, 2u);

    tap(help->backButton());
    harness.advance(1);
    // A new instance after going back starts with every section closed.
    auto again = std::make_shared<HelpViewController>();
    nav->pushViewController(again, false);
    harness.drain();
    EXPECT_TRUE(openSections(again).empty());
    for (const auto& info : *again->sectionInfoArray()) EXPECT_FALSE(info->open);
}

TEST_F(HelpViewControllerTest, AStateOfTheWrongCountIsBuiltAfresh) {
    auto help = openHelp();
    auto table = help->tableView();
    // Three questions' state, the second open, handed over before the screen shows again.
    auto shortState = std::make_shared<SectionInfoArray>();
    for (int s = 0; s < 3; ++s) {
        auto info = std::make_shared<SectionInfo>();
        info->model = std::make_shared<AccordionModel>();
        info->model->childrenArray = {"test"};
        info->open = s == 1;
        shortState->push_back(info);
    }
    nav->pushViewController(std::make_shared<uikit::ViewController>(), false);
    help->setSectionInfoArray(shortState);
    nav->popViewControllerAnimated(false);
    harness.drain();
    ASSERT_EQ(help->sectionInfoArray()->size(), 10u);
    // A different pointer proves a new array was built rather than the short one padded.
    EXPECT_NE(help->sectionInfoArray(), shortState);
    EXPECT_TRUE(openSections(help).empty());
    // The accordion works on the new state, to the last question.
    tapQuestion(help, 9);
    tapQuestion(help, 1);
    EXPECT_EQ(openSections(help), std::vector<int>{1});
    EXPECT_EQ(table->numberOfSections(), 10);
}

// A cell reused for another question shows that answer alone: one label, one icon.
TEST_F(HelpViewControllerTest, AReusedAnswerCellShowsOnlyItsNewAnswer) {
    auto help = openHelp();
    auto table = help->tableView();
    // Raw pointers only count distinct cell objects; the table keeps ownership.
    std::set<HelpTableViewCell*> cells;
    // Eleven opens, with section 0 twice, so fewer than eleven distinct cells proves reuse.
    for (int s : {0, 4, 2, 9, 5, 3, 8, 1, 7, 6, 0}) {
        SCOPED_TRACE(s);
        tapQuestion(help, s);
        const IndexPath answer = IndexPath::make(0, s);
        table->scrollToRowAtIndexPath(answer, uikit::TableViewScrollPosition::Middle, false);
        auto cell = std::dynamic_pointer_cast<HelpTableViewCell>(table->cellForRowAtIndexPath(answer));
        ASSERT_TRUE(cell);
        cells.insert(cell.get());
        size_t labels = 0, icons = 0;
        // Exactly one label and one image view among the content's children means a reused cell
        // shows no leftover answer views from its last question.
        for (const auto& v : cell->contentView()->subviews()) {
            labels += std::dynamic_pointer_cast<uikit::Label>(v) != nullptr;
            icons += std::dynamic_pointer_cast<uikit::ImageView>(v) != nullptr;
        }
        EXPECT_EQ(labels, 1u);
        EXPECT_EQ(icons, 1u);
        EXPECT_EQ(cell->answerLabel()->text(), HelpTableViewCell::answerText(s));
        EXPECT_EQ(imageName(cell->iconView()), HelpTableViewCell::answerIcon(s));
    }
    EXPECT_LT(cells.size(), 11u) << "cells were reused";
}

TEST_F(HelpViewControllerTest, NoMailOfAnAnswerAndTheLogSaysWhenMailIsNotAvailable) {
    // Both mail settings, with a restart before each pass so each gets a fresh screen.
    for (bool canSend : {false, true}) {
        SCOPED_TRACE(canSend);
        restart();
        // Logging is enabled before the screen opens and flushed before the entries are read.
        TraceLog::log().setEnabled(true);
        sdk::MailComposer::setCanSendMail(canSend);
        auto help = openHelp();
        tapQuestion(help, 0);
        tapQuestion(help, 1);
        TraceLog::log().flush();
        size_t logged = 0;
        // Opening two questions logs "Mail not available" exactly once when mail cannot be sent
        // and never when it can.
        for (const auto& entry : TraceLog::log().logEntries()) logged += entry.find("Mail not available") != std::string::npos;
        EXPECT_EQ(logged, canSend ? 0u : 1u);
        EXPECT_FALSE(help->presentedViewController()) << "no composer";
        // Reset so the next pass and later tests do not inherit the mail setting.
        sdk::MailComposer::reset();
    }
}

}  // namespace
