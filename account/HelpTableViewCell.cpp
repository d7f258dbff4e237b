/*
 * Holds a fixed table of ten answers indexed by section, each with its text, an icon base name and
 * frames for the label and the icon. setSection removes whatever label and icon the cell holds and
 * calls addSubViewBySection, which builds the label with createLabelByText, moves it to the
 * answer's own frame and lays the icon image over the blank gap in the text. Sections outside 0 to
 * 9 get empty strings from the static lookups and no subviews in the cell.
 */
#include "account/HelpTableViewCell.h"

namespace {

// Frames are in content-view coordinates; each icon frame is placed by hand over the run of blanks
// in its text, so changing the text or the label's font moves the gap away from the icon.
struct Answer {
    const char* text;  // the blanks leave the icon's gap
    const char* icon;
    uikit::Rect labelFrame;
    uikit::Rect iconFrame;
};

// Sized by kAnswerCount, so an eleventh initializer would not compile.
const Answer kAnswers[HelpTableViewCell::kAnswerCount] = {
    {"在MV详情视图点击        即可将当前MV加入下载列表。", "down", {15, 0, 300, 40}, {117, 6, 26, 26}},
    {"在MV详情视图点击        按钮即可将当前MV加入收藏列表。", "FavoritesButton", {15, 0, 300, 40}, {117, 0, 26, 26}},
    {"在MV详情视图点击        按钮后会弹出澜单选择列表，选择希望加入的澜单即可将当前MV加入该澜单。"
     "如果您还没有创建澜单可以点击创建澜单按钮。",
     "addToPlayList", {15, 0, 300, 60}, {117, 2, 26, 26}},
    {"当局域网内有支持AirPlay的设备，播放MV时会在播放器上显示        按钮。"
     "点击AirPlay按钮选择希望投影的设备即可将播放画面投影到选择的设备上。",
     "Air_Play", {15, 0, 300, 60}, {55, 23, 16, 16}},
    {"点击            按钮进入搜索视图，在搜索框内可输入搜索关键词后，点击搜索框下方的艺人或MV 按钮可选择搜索类型，"
     "点击GO 进行搜索。点击取消可隐藏键盘查看热门搜索关键词。点击热门搜索关键词可一键搜索热门关键词相关的mv。",
     "Search", {15, 5, 300, 95}, {45, 6, 30, 30}},
    {"点击            按钮进入我的澜声视图，再点击“自建的澜单”即可进入自建的澜单界面，在此界面可以对您创建的澜单进行管理。",
     "MyMusicIcon", {15, 8, 300, 50}, {45, 0, 30, 30}},
    {"点击            按钮进入我的澜声视图，再点击“收藏的MV”即可进入我收藏的MV界面，在此界面可以对您收藏的MV进行管理。",
     "MyMusicIcon", {15, 6, 300, 60}, {45, 0, 30, 30}},
    {"点击            按钮进入我的澜声视图，再点击“收藏的澜单”即可进入我收藏的澜单界面，在此界面可以对您收藏的澜单进行管理。",
     "MyMusicIcon", {15, 6, 300, 60}, {45, 0, 30, 30}},
    {"点击            按钮进入我的澜声视图，再点击“下载的MV”即可进入下载管理界面，在此界面可以对您下载的MV进行管理。",
     "MyMusicIcon", {15, 0, 300, 70}, {45, 0, 30, 30}},
    {"点击            按钮进入我的澜声视图，再点击“播放记录”即可进入播放记录界面，在此界面可以方便的找到最近播放过的MV。",
     "MyMusicIcon", {15, 6, 300, 60}, {45, 0, 30, 30}},
};

// Guards every lookup into kAnswers: -1, the section a new cell starts with, and 10 both fail.
bool valid(int section) { return section >= 0 && section < HelpTableViewCell::kAnswerCount; }

}  // namespace

HelpTableViewCell::HelpTableViewCell() : uikit::TableViewCell(uikit::TableViewCellStyle::Default, kReuseIdentifier) {}

std::string HelpTableViewCell::answerText(int section) { return valid(section) ? kAnswers[section].text : ""; }

std::string HelpTableViewCell::answerIcon(int section) { return valid(section) ? kAnswers[section].icon : ""; }

void HelpTableViewCell::setSection(int section) {
    section_ = section;
    // The answer shown before goes, so that a reused cell never stacks two.
    if (answerLabel_) answerLabel_->removeFromSuperview();
    if (iconView_) iconView_->removeFromSuperview();
    answerLabel_.reset();
    iconView_.reset();
    // The content view is made on first use, once the cell is owned.
    contentView()->setBackgroundColor(uikit::Color::rgb255(24, 24, 24));
    addSubViewBySection(section);
}

std::shared_ptr<uikit::Label> HelpTableViewCell::createLabelByText(const std::string& text) {
    // The frame here is only a default that addSubViewBySection replaces with the answer's frame;
    // zero lines with word wrap let the text run to as many lines as that frame's height holds.
    auto label = std::make_shared<uikit::Label>(uikit::Rect{15, 0, 300, 40});
    label->setNumberOfLines(0);
    label->setLineBreakMode(uikit::LineBreakMode::WordWrap);
    label->setFont(uikit::Font::systemFont(12));
    label->setTextColor(uikit::Color::rgb255(117, 117, 117));
    label->setShadowColor(uikit::Color::blackColor());
    label->setShadowOffset({0, 1});
    label->setBackgroundColor(uikit::Color::clearColor());
    label->setText(text);
    return label;
}

void HelpTableViewCell::addSubViewBySection(int section) {
    if (!valid(section)) return;
    const Answer& answer = kAnswers[section];
    answerLabel_ = createLabelByText(answer.text);
    answerLabel_->setFrame(answer.labelFrame);
    // Icon names are stored without extension; ".png" is appended here, so "down" loads
    // "down.png".
    iconView_ = std::make_shared<uikit::ImageView>(uikit::Image::named(std::string(answer.icon) + ".png"));
    iconView_->setFrame(answer.iconFrame);
    // The label goes in before the icon, so the icon is drawn above the text's gap.
    contentView()->addSubview(answerLabel_);
    contentView()->addSubview(iconView_);
}
