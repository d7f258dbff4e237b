#pragma once
// The related-MV part of the MV detail page: the caption "相关MV:" and a table
// that does not scroll by itself (the page's scroll view moves it); with rows
// 82 points high four of them fit. 451 points high.

#include <memory>

#include "uikit/TableView.h"
#include "uikit/View.h"

class PartThirdView : public uikit::View {
    struct Token {};

public:
    static constexpr double kHeight = 451;
    static constexpr const char* kCaption = "相关MV:";

    static std::shared_ptr<PartThirdView> create(const uikit::Rect& frame);
    PartThirdView(Token, const uikit::Rect& frame) : uikit::View(frame) {}
    std::string className() const override { return "PartThirdView"; }

    std::shared_ptr<uikit::TableView> theTableView;

private:
    void build();
};
