#pragma once
// Marks the lists of the user's own library (favourites, history, own playlists).
//
// What such a screen shows belongs to the login it was loaded under. When the
// login has changed since the screen last appeared (logged in, logged out,
// another user), loginChanged() runs as the screen is about to appear again,
// before the screen's own appearance work: the screen forgets what it showed,
// so that it reloads (or, logged out, stays empty) whatever it had planned for
// this appearance.

#include "ui/DetailBaseViewController.h"

class UserDetailBaseViewController : public DetailBaseViewController {
public:
    explicit UserDetailBaseViewController(std::string nibName = {}) : DetailBaseViewController(std::move(nibName)) {}
    std::string className() const override { return "UserDetailBaseViewController"; }

    void viewWillAppear(bool animated) override;

protected:
    // The login changed since the last appearance. Nothing here.
    virtual void loginChanged() {}

private:
    bool appeared_ = false;
    unsigned long shownLogin_ = 0;
};
