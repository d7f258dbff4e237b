/*
 * Builds the play-mode picker on its own 162 x 147 frame over the alert background.
 */
#include "playback/PlayModeView.h"

PlayModeView::PlayModeView(const uikit::Rect&)
    : ModeView(uikit::Rect{0, 0, 162, 147}, uikit::Image::named("AlertBackGround.png")) {
    // Added bottom row first, each 33 points higher, on floor, mid or head backings.
    addRow({"OrderMode", "OrderModeHight", {20, 107, 102, 27}, "SelectModeFloor", {4, 104, 153, 40}});
    addRow({"RandomListMode", "RandomListModeHight", {20, 74, 102, 27}, "SelectModeMid", {4, 71, 155, 33}});
    addRow({"RepeateListMode", "RepeateListModeHight", {20, 41, 102, 27}, "SelectModeMid", {4, 38, 155, 33}});
    addRow({"RepeatoneMode", "RepeatoneModeHight", {20, 8, 102, 27}, "SelectModeHead", {4, 4, 155, 34}});
}
