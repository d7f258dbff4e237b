// The two library screens the editable list base knows by class: the
// downloads screen, for which it applies no report of the store, and one of
// the user's own playlists, whose edit button and edit mode it leaves alone.

#include <gtest/gtest.h>

#include "playback/DownLoadViewController.h"
#include "playback/UserDetailMusicListViewController.h"
#include "support/EditableList.h"
#include "support/Harness.h"

using namespace uikit;

namespace {

class EditableListScreensTest : public ::testing::Test {
protected:
    EditableListScreensTest() : harness(krmtest::HarnessOptions::withoutService()) {}
    krmtest::Harness harness;
};

TEST_F(EditableListScreensTest, TheDownloadsScreenSeesNoStoreChangeUntilItReloads) {
    krmtest::EditableList<DownLoadViewController> list;
    auto first = list.play(1, 100);
    list.table->clearUpdateLog();
    auto second = list.play(2, 200);
    first->setRecentlyDate(300);
    list.remove(second);
    EXPECT_TRUE(list.table->updateLog().empty()) << "no batch, no row, no reload";
    EXPECT_EQ(list.table->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(list.engine->records().empty()) << "the rows held stay as they were";

    list.table->reloadData();
    EXPECT_EQ(list.table->numberOfRowsInSection(0), 1);
}

TEST_F(EditableListScreensTest, AnOwnPlaylistKeepsItsEditButtonAndEditModeAsTheScreenSetThem) {
    krmtest::EditableList<UserDetailMusicListViewController> list;
    list.table->setEditing(true);
    list.editButton->setImage(Image::named("finishButton"), ControlState::Normal);
    list.editButton->setEnabled(false);
    list.screen->navigationItem()->rightBarButtonItem()->setEnabled(false);
    list.screen->navigationItem()->leftBarButtonItem()->setEnabled(false);

    auto only = list.play(1, 100);
    EXPECT_EQ(list.screen->counts.back(), 1);
    EXPECT_FALSE(list.editEnabled()) << "not enabled by rows";
    list.remove(only);
    EXPECT_EQ(list.screen->counts.back(), 0);
    EXPECT_EQ(list.editImage(), "finishButton");
    EXPECT_FALSE(list.editEnabled());
    EXPECT_TRUE(list.screen->navigationItem()->leftBarButtonItem()->enabled());
    EXPECT_TRUE(list.table->isEditing()) << "its unsaved edits stay until it finishes or cancels";
}

}  // namespace
