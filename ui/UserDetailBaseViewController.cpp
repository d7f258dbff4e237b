/*
 * On each appearance after the first, compares the login-change count with the one last shown and
 * calls loginChanged if it moved.
 */
#include "ui/UserDetailBaseViewController.h"

#include "core/UserAccountInfo.h"

void UserDetailBaseViewController::viewWillAppear(bool animated) {
    DetailBaseViewController::viewWillAppear(animated);
    const unsigned long now = UserAccountInfo::loginChanges();
    const bool changed = appeared_ && now != shownLogin_;
    appeared_ = true;
    shownLogin_ = now;
    if (changed) loginChanged();
}
