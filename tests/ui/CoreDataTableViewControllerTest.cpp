// The editable list base on a real store of play-history entries: the
// controller's reports as row animations, the rows held, the counts and the
// edit button, and editing handed to the screen.

#include <gtest/gtest.h>

#include <functional>

#include "support/EditableList.h"
#include "support/Harness.h"
#include "uikit/ViewController.h"

using namespace uikit;
using krmtest::EditableList;

namespace {

// Drives a CoreDataTableViewController through an EditableList built on a store of play-history
// entries. Each test changes the store, either through the list's play and remove or by editing
// records and calling saveData. It then reads the results from three places: the table's update
// log and row counts, the engine's rows through rowAtIndex, and the screen's counts, commits and
// moves. Tests that compare update logs clear the log after the setup reload, so the log holds
// only the change under test. Rows run newest recentlyDate first.
class CoreDataTableViewControllerTest : public ::testing::Test {
protected:
    // The harness is built with the fixture before the test body runs, so every List constructed
    // in a test finds it already set up.
    CoreDataTableViewControllerTest() : harness(krmtest::HarnessOptions::withoutService()) {}
    krmtest::Harness harness;
};

using List = EditableList<ViewController>;

// Collects the record behind each row, from index 0 up to records().size(), in row order. The
// result can be compared with the controller's fetchedObjects or an expected list. An engine with
// no records gives an empty vector.
std::vector<std::shared_ptr<store::ManagedObject>> held(const CoreDataTableViewController& engine) {
    std::vector<std::shared_ptr<store::ManagedObject>> rows;
    for (size_t i = 0; i < engine.records().size(); ++i) rows.push_back(engine.rowAtIndex(i).record());
    return rows;
}

TEST_F(CoreDataTableViewControllerTest, AnInsertAndADeleteAnimateOneRowEachInOneBatchAndTheRowsHeldAreTheStores) {
    List list;
    auto older = list.play(1, 100);
    auto old = list.play(2, 200);
    list.table->reloadData();
    // Clearing the log after the reload leaves only the updates caused by the next change.
    list.table->clearUpdateLog();
    ASSERT_EQ(list.table->numberOfRowsInSection(0), 2);

    // The newest entry goes first.
    auto newest = list.play(3, 300);
    // Date 300 is newer than 200 and 100, so the new entry lands at row 0. The controller's report
    // reaches the table as exactly one batched Fade insert.
    auto updates = list.rowUpdates();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].kind, TableUpdate::Kind::InsertRows);
    EXPECT_EQ(updates[0].rows, std::vector<IndexPath>{IndexPath::make(0, 0)});
    EXPECT_EQ(updates[0].animation, TableViewRowAnimation::Fade);
    EXPECT_TRUE(updates[0].inBatch);
    EXPECT_EQ(list.table->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(list.engine->holdsRecords());
    // The engine holds the same objects as the fetched results, in the same order.
    EXPECT_EQ(held(*list.engine), list.controller->fetchedObjects());
    // A record reads like a reply dictionary, through its MV.
    EXPECT_EQ(list.engine->rowAtIndex(0).stringValue("recentlyVideo.videoTitle"), "MV 3");
    EXPECT_EQ(list.engine->rowAtIndex(0).intValue("recentlyVideo.videoId"), 3);
    // Row 2 is the oldest entry, played at date 100, so its recentlyDate reads back as 100.
    EXPECT_EQ(list.engine->rowAtIndex(2).doubleValue("recentlyDate"), 100);
    // A path that names no field on the record gives a null value instead of failing.
    EXPECT_TRUE(list.engine->rowAtIndex(0).value("recentlyVideo.noSuchField").isNull());
    // Index 7 is past the three rows, and the row read there is null.
    EXPECT_TRUE(list.engine->rowAtIndex(7).isNull());

    list.table->clearUpdateLog();
    // The rows are newest, old, older, so removing old is one batched Fade delete at row 1 of
    // section 0.
    list.remove(old);
    updates = list.rowUpdates();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].kind, TableUpdate::Kind::DeleteRows);
    EXPECT_EQ(updates[0].rows, std::vector<IndexPath>{IndexPath::make(1, 0)});
    EXPECT_EQ(updates[0].animation, TableViewRowAnimation::Fade);
    EXPECT_TRUE(updates[0].inBatch);
    EXPECT_EQ(held(*list.engine), (std::vector<std::shared_ptr<store::ManagedObject>>{newest, older}));
    // The screen's counts log gets the row count after each change, and the last entry is 2 after
    // the delete.
    EXPECT_EQ(list.screen->counts.back(), 2);
}

TEST_F(CoreDataTableViewControllerTest, AMoveOrAnUpdateChangesNoRow) {
    List list;
    auto first = list.play(1, 100);
    auto second = list.play(2, 200);
    list.table->reloadData();
    const auto before = held(*list.engine);
    list.table->clearUpdateLog();

    first->setRecentlyDate(500);  // now the newest: a move and an update
    // Each change is saved on its own, so the move and the title update arrive in separate
    // reports.
    List::store().saveData();
    second->recentlyVideo()->setVideoTitle("renamed");
    List::store().saveData();
    // Neither report reaches the table as a row animation. The engine keeps its old order even
    // though first is now the newest by date.
    EXPECT_TRUE(list.rowUpdates().empty());
    EXPECT_EQ(held(*list.engine), before) << "the rows stay as they were";
    EXPECT_EQ(list.table->numberOfRowsInSection(0), 2);
}

TEST_F(CoreDataTableViewControllerTest, TheRowsShownStayTheRowsHeldWhenASaveMovesRowsBesideAnInsertOrADelete) {
    List list;
    auto one = list.play(1, 100);
    auto two = list.play(2, 200);
    auto three = list.play(3, 300);
    list.engine->cellHeight = 40;  // every row on screen
    // showTitles lays the rows out in cells. shownTitles reads the cells on screen and heldTitles
    // reads the engine's rows, each joined with '|' as the expected strings show.
    list.showTitles();
    ASSERT_EQ(list.shownTitles(), "MV 3|MV 2|MV 1");
    auto& context = *List::store().context;
    // Inserts a VideoInfo and its RecentlyVideo into the context without saving. A step can then
    // put them in the same save as another change.
    auto addEntry = [&](long long id, double when) {
        auto video = context.insert<VideoInfo>(VideoInfo::kEntityName);
        video->setVideoId(id);
        video->setVideoTitle("MV " + std::to_string(id));
        video->setVideoRef(1);
        auto entry = context.insert<RecentlyVideo>(RecentlyVideo::kEntityName);
        entry->setRecentlyDate(when);
        entry->setRecentlyVideo(video);
        return entry;
    };

    struct Step {
        const char* what;
        std::function<void()> change;
        const char* held;
    };
    // Declared outside the steps, so the first step can keep the entry it adds and the last step
    // can delete it.
    std::shared_ptr<RecentlyVideo> four;
    // The expected orders show a rule. A save that only re-dates leaves the held order alone (step
    // 2). A save that also inserts or deletes re-sorts every row by date, including moves from
    // earlier saves. In step 3, MV 2, re-dated to 600 in step 2, jumps to the top when MV 5 is
    // inserted.
    const Step steps[] = {
        {"one save re-dates an entry and inserts another",
         [&] {
             one->setRecentlyDate(500);
             four = addEntry(4, 400);
             List::store().saveData();
         },
         "MV 1|MV 4|MV 3|MV 2"},
        {"a move alone changes no row", [&] { two->setRecentlyDate(600); List::store().saveData(); },
         "MV 1|MV 4|MV 3|MV 2"},
        {"a later plain insert after that move", [&] { list.play(5, 50); }, "MV 2|MV 1|MV 4|MV 3|MV 5"},
        {"one save re-dates an entry and deletes another",
         [&] {
             three->setRecentlyDate(700);
             // The expected order shows that this delete call also reports three's pending date of
             // 700, without a separate saveData.
             List::store().deleteEntityByObjectAndField(four, "recentlyVideo");
         },
         "MV 3|MV 2|MV 1|MV 5"},
    };
    for (const auto& step : steps) {
        // Labels any failure with the step's description.
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(list.heldTitles(), step.held);
        EXPECT_EQ(list.shownTitles(), list.heldTitles()) << "a tap or a delete acts on the row it shows";
    }

    // Where no row moved, the batch's animations are all the table gets.
    list.table->clearUpdateLog();
    list.play(6, 800);
    EXPECT_EQ(list.shownTitles(), "MV 6|MV 3|MV 2|MV 1|MV 5");
    // A single log entry means no ReloadData or move followed the insert of MV 6 at date 800.
    ASSERT_EQ(list.table->updateLog().size(), 1u);
    EXPECT_EQ(list.table->updateLog()[0].kind, TableUpdate::Kind::InsertRows);
}

TEST_F(CoreDataTableViewControllerTest, AnEngineThatGoesAwayLeavesAControllerItHandedOnReportingToItsNewEngine) {
    List list;
    list.play(1, 100);
    // A second engine on the same table. Setting the controller on it makes it the controller's
    // delegate, while the first engine still holds the controller.
    auto successor = CoreDataTableViewController::initWithTableView(list.table, 0);
    successor->setFetchedResultsController(list.controller);
    // The old engine still holds the controller, which now reports to the successor.
    list.engine.reset();
    EXPECT_EQ(list.controller->delegate(), successor) << "the successor still hears the store";

    // With the successor gone as well, the delegate reads as null rather than pointing at a
    // released engine.
    successor.reset();
    EXPECT_EQ(list.controller->delegate(), nullptr);
}

TEST_F(CoreDataTableViewControllerTest, DeletingTheLastRowWhileEditingLeavesEditModeWithTheEditImageDisabled) {
    List list;
    auto only = list.play(1, 100);
    list.table->reloadData();
    // With one row, the edit button starts enabled.
    EXPECT_TRUE(list.editEnabled());
    // Edit mode as a screen enters it: pull views off, finish image, no way back.
    list.engine->setEditing(true, true);
    list.engine->setPullViewsShown(false);
    list.editButton->setImage(Image::named("finishButton"), ControlState::Normal);
    list.backButton->setEnabled(false);
    list.screen->navigationItem()->leftBarButtonItem()->setEnabled(false);

    // Removing the only row brings the count to 0, and each step of edit mode above is expected to
    // be undone: table editing off, the edit image back to editButton and disabled, the left bar
    // item and back button enabled, and the pull views shown.
    list.remove(only);
    EXPECT_EQ(list.table->numberOfRowsInSection(0), 0);
    EXPECT_EQ(list.screen->counts.back(), 0);
    EXPECT_FALSE(list.table->isEditing()) << "no row to edit: edit mode ends";
    EXPECT_EQ(list.editImage(), "editButton");
    EXPECT_FALSE(list.editEnabled());
    EXPECT_TRUE(list.screen->navigationItem()->leftBarButtonItem()->enabled()) << "the way back is open again";
    EXPECT_TRUE(list.backButton->isEnabled());
    EXPECT_TRUE(list.engine->pullViewsShown()) << "the pull views come back with the next rows";

    // A new row enables the button again but does not put the table back into editing.
    list.play(2, 200);
    EXPECT_TRUE(list.editEnabled());
    EXPECT_FALSE(list.table->isEditing());
}

TEST_F(CoreDataTableViewControllerTest, ARightButtonThatIsNoEditButtonKeepsItsImageWithoutRows) {
    List list;
    auto only = list.play(1, 100);
    // delAll is not the editButton image, so the engine leaves both state images alone when the
    // rows run out. Only the enabled state changes.
    list.editButton->setImage(Image::named("delAll"), ControlState::Normal);
    list.editButton->setImage(Image::named("delAll_Sel"), ControlState::Highlighted);
    list.table->reloadData();

    list.remove(only);
    EXPECT_EQ(list.screen->counts.back(), 0);
    EXPECT_EQ(list.editImage(), "delAll");
    EXPECT_EQ(list.editButton->imageForState(ControlState::Highlighted)->name(), "delAll_Sel");
    EXPECT_FALSE(list.editEnabled()) << "off without rows all the same";
    // The first new row enables the button again, with the image unchanged.
    list.play(2, 200);
    EXPECT_TRUE(list.editEnabled());
    EXPECT_EQ(list.editImage(), "delAll");
}

TEST_F(CoreDataTableViewControllerTest, WithoutAControllerTheRowsHeldCountAndTypeOneAddsARow) {
    // Built with false, the list has no fetched results controller, so the engine works from
    // dataAry.
    List list(false);
    list.engine->dataAry = base::Value::array({base::Value::dict({{"title", "a"}}), base::Value::dict({{"title", "b"}}),
                                               base::Value::dict({{"title", "c"}})});
    struct Case {
        int type;
        size_t rows;
        int shown;
    };
    // The cases run in order, each trimming dataAry from the front down to rows entries and
    // setting type. Type 1 with 3 rows shows 4, one more than held. Type 0 shows exactly 3. Type 1
    // with no rows shows none. The screen's count is the held number every time.
    for (const Case c : {Case{1, 3, 4}, Case{0, 3, 3}, Case{1, 0, 0}}) {
        SCOPED_TRACE(c.type);
        while (list.engine->dataAry.size() > c.rows) list.engine->dataAry.removeAt(0);
        list.engine->type = c.type;
        list.table->reloadData();
        EXPECT_EQ(list.table->numberOfSections(), 1);
        EXPECT_EQ(list.table->numberOfRowsInSection(0), c.shown);
        EXPECT_EQ(list.screen->counts.back(), static_cast<long>(c.rows));
    }
    // After trimming to empty, the appended d is row 0. A dictionary row is read by key and is not
    // a record.
    list.engine->dataAry.append(base::Value::dict({{"title", "d"}}));
    EXPECT_EQ(list.engine->rowAtIndex(0).stringValue("title"), "d");
    EXPECT_FALSE(list.engine->rowAtIndex(0).isRecord());
}

TEST_F(CoreDataTableViewControllerTest, EditsGoToTheScreenOnlyAsAllowedAndAnswered) {
    List list;
    list.play(1, 100);
    list.play(2, 200);
    list.table->reloadData();
    const IndexPath second = IndexPath::make(1, 0);

    // isEdit gates deletion: with it off, the table refuses the delete.
    list.engine->isEdit = false;
    EXPECT_FALSE(list.table->userDeleteRow(second));
    list.engine->isEdit = true;
    // With isEdit on, the delete is handed to the screen as one Delete commit at the tapped index
    // path, and the row count stays at 2.
    EXPECT_TRUE(list.table->userDeleteRow(second));
    ASSERT_EQ(list.screen->commits.size(), 1u);
    EXPECT_EQ(list.screen->commits[0].style, TableViewCellEditingStyle::Delete);
    EXPECT_EQ(list.screen->commits[0].ip, second);
    EXPECT_EQ(list.table->numberOfRowsInSection(0), 2) << "the engine itself deletes nothing";

    // Moves are refused until isCanMove is set. After that, a move reaches the screen's moves log.
    EXPECT_FALSE(list.table->userMoveRow(IndexPath::make(0, 0), second));
    list.engine->isCanMove = true;
    EXPECT_TRUE(list.table->userMoveRow(IndexPath::make(0, 0), second));
    ASSERT_EQ(list.screen->moves.size(), 1u);

    // Once the screen stops answering edits, the table still accepts the delete but no new commit
    // is recorded.
    list.screen->answersEdits = false;
    EXPECT_TRUE(list.table->userDeleteRow(second));
    EXPECT_EQ(list.screen->commits.size(), 1u);
}

TEST_F(CoreDataTableViewControllerTest, ASectionDeleteThatWouldLeaveNoSectionReloadsTheTableInstead) {
    // The store never reports a section change; a report handed to the engine
    // shows what it does with one. The table itself refuses such a deletion.
    List list;
    list.play(1, 100);
    list.table->reloadData();
    list.table->clearUpdateLog();

    // A report for section 0 holding one object, wrapped in will-change and did-change calls as
    // the controller would send it.
    store::SectionInfo section{"", 1};
    list.engine->controllerWillChangeContent(*list.controller);
    // Deleting the only section must not throw. The engine turns it into a ReloadData at the end
    // of the batch.
    EXPECT_NO_THROW(list.engine->controller(*list.controller, section, 0, store::ChangeType::Delete));
    EXPECT_NO_THROW(list.engine->controllerDidChangeContent(*list.controller));
    ASSERT_FALSE(list.table->updateLog().empty());
    EXPECT_EQ(list.table->updateLog().back().kind, TableUpdate::Kind::ReloadData);
    EXPECT_TRUE(list.rowUpdates().empty()) << "no section was deleted";
    EXPECT_EQ(list.table->numberOfSections(), 1);

    EXPECT_THROW(list.table->deleteSections({0}, TableViewRowAnimation::Fade), TableUpdateError);
}

}  // namespace
