#pragma once
// How the artist rows' cell controller (AddSubscriptionCellController) tells
// its screen that a row's subscribe button was pressed.

#include "uikit/IndexPath.h"

class ControllerCellDelegate {
public:
    virtual ~ControllerCellDelegate() = default;
    // The row (section 0) whose subscribe button was pressed.
    virtual void controllerCellIndex(const uikit::IndexPath& ip) = 0;
};
