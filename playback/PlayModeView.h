#pragma once
// The play-mode picker: four rows by play mode (0 in order at the bottom, 1
// shuffle, 2 repeat list, 3 repeat one at the top), 162 x 147 points.

#include "playback/ModeView.h"

class PlayModeView : public ModeView {
public:
    // The frame is not used: the picker has its own size. Made with ModeView::create.
    explicit PlayModeView(const uikit::Rect& frame = {});
    std::string className() const override { return "PlayModeView"; }
};
