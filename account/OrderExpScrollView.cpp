/*
 * Builds the help scroll view's content once, from the factory. First comes a two-line
 * introduction chosen by type. Then each step gets a one-line caption and its screenshot, taken in
 * order from a shared table of five steps.
 */
#include "account/OrderExpScrollView.h"

#include <string>

#include "account/AccountForm.h"
#include "uikit/ImageView.h"

namespace {

struct Step {
    const char* text;
    double labelWidth;
    const char* picture;
};

// Rows are in display order: the removal type uses only the first four, the resolution type all
// five.
constexpr Step kSteps[] = {
    {"1. 打开设置: ", 80, "Order_CloseExp1"},
    {"2. 点击通用: ", 80, "Order_CloseExp2"},
    {"3. 点击描述文件: ", 100, "Order_CloseExp3"},
    {"4. 选择移除: ", 100, "Order_CloseExp4"},
    {"5. 打开免流量接口: ", 150, "Order_CloseExp5"},
};

constexpr const char* kRemovalIntroduction =
    "由于iPhone限制, 我们很抱歉无法做到为您自动关闭接口, 因此需要您手动关闭. 您可以: ";
constexpr const char* kResolutionIntroduction =
    "一部iPhone上只能安装同一类型的描述文件。可能是您的手机已经安装了其它类型的描述文件，您可以:";

std::shared_ptr<uikit::Label> stepLabel(const uikit::Rect& frame, const std::string& text, int lines) {
    return AccountForm::caption(text, frame, 12, uikit::Color::whiteColor(), lines);
}

}  // namespace

std::shared_ptr<OrderExpScrollView> OrderExpScrollView::initWithFrame(const uikit::Rect& frame,
                                                                     std::int32_t orderScrollType) {
    auto view = std::make_shared<OrderExpScrollView>(Token{}, frame, orderScrollType);
    view->addSubviews();
    return view;
}

// Any type other than kResolution shows four steps, not only kRemoval.
int OrderExpScrollView::stepCount() const { return orderScrollType_ == kResolution ? 5 : 4; }

void OrderExpScrollView::addSubviews() {
    addSubview(stepLabel({14, 10, 300, 40},
                         orderScrollType_ == kResolution ? kResolutionIntroduction : kRemovalIntroduction, 2));
    // Each step's label 112 points, its picture 135 points, below the previous picture's top.
    double labelY = 60, pictureY = 90;
    for (int i = 0; i < stepCount(); ++i) {
        const Step& step = kSteps[i];
        addSubview(stepLabel({10, labelY, step.labelWidth, 20}, step.text, 1));
        auto picture = std::make_shared<uikit::ImageView>(uikit::Image::named(step.picture));
        picture->setFrame({6, pictureY, 309, 102});
        addSubview(picture);
        // Worked positions: step 1 has its label at 60 and its picture at 90, step 2 at 202 and
        // 225, step 3 at 337 and 360.
        labelY = pictureY + 112;
        pictureY += 135;
    }
}
