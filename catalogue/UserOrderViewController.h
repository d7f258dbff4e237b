#pragma once
// The subscription feed: new MVs of the artists the user subscribes to. Its
// list arrives with its own issue; for now the screen opens, keeps its WeChat
// mode and goes back.

#include "ui/PushedListScreen.h"

class UserOrderViewController : public PushedListScreen<DetailBaseViewController> {
public:
    UserOrderViewController() = default;
    std::string className() const override { return "UserOrderViewController"; }
    void setIsFromWeiXin(bool v) { setIsFromWeixin(v); }
};
