#pragma once
// How the MV cell controller tells a list screen that a row's thumbnail was tapped.

class PlayVideoDelegate {
public:
    virtual ~PlayVideoDelegate() = default;
    virtual bool answersPlayVideoCellRow() const { return true; }
    virtual void playVideoCellRow(int row) { (void)row; }
};
