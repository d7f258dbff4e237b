#pragma once
// The library page: the root of each tab's navigation stack. The tab type
// (0 home, 1 MV, 2 chart, 3 playlists, 4 More) tells which screen it pushes.

#include "uikit/ViewController.h"

class MyMusicViewController : public uikit::ViewController {
public:
    MyMusicViewController() = default;
    std::string className() const override { return "MyMusicViewController"; }

    int tabBarType() const { return tabBarType_; }
    void setTabBarType(int type) { tabBarType_ = type; }
    bool isFromWeixin() const { return isFromWeixin_; }
    void setIsFromWeixin(bool v) { isFromWeixin_ = v; }

private:
    int tabBarType_ = 0;
    bool isFromWeixin_ = false;
};
