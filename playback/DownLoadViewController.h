#pragma once
// The downloads screen. Its list is still to come; for now the screen
// opens, keeps its WeChat mode and goes back.

#include "ui/PushedListScreen.h"

class DownLoadViewController : public PushedListScreen<DetailBaseViewController> {
public:
    DownLoadViewController() = default;
    std::string className() const override { return "DownLoadViewController"; }
};
