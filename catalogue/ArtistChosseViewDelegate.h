#pragma once
// How the artist finder's picker tells its screen that the user turned a wheel.

class ArtistChooseView;

class ArtistChosseViewDelegate {
public:
    virtual ~ArtistChosseViewDelegate() = default;
    virtual void pickerDidChangeStatus(ArtistChooseView& view) = 0;
};
