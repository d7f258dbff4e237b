/*
 * Supplies and lays out the four rows of the share settings list from one static table indexed by
 * row, which gives each row its picture, title and stored switch key. cellForRowAtIndexPath
 * rebuilds a cell's lines and switch on every call and reads the switch state from user defaults
 * each time. A switch change comes back through a weak reference to switchChange and goes on to
 * the switch delegate, as does a row selection. The delegate is held weakly, so nothing is
 * reported once the screen behind it is gone.
 */
#include "sharing/ShareSetUITableView.h"

#include "base/UserDefaults.h"
#include "uikit/Font.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"

namespace {

struct Row {
    const char* image;
    const char* title;
    const char* switchKey;
};

// By ShareType 0 to 3.
constexpr Row kRowsTable[ShareSetUITableView::kRows] = {
    {"Share_SinaWeibo", "新浪微博", "SNS_SET_SINA"},
    {"Share_QQZone", "QQ空间", "SNS_SET_QZONE"},
    {"Share_QQWeibo", "腾讯微博", "SNS_SET_QWEIBO"},
    {"Share_RenRen", "人人网", "SNS_SET_RENREN"},
};

// Bounds check shared by every lookup: a row below 0 or from kRows up gives nullptr, which callers
// turn into no key, an empty title or no picture.
const Row* rowAt(int row) { return row >= 0 && row < ShareSetUITableView::kRows ? &kRowsTable[row] : nullptr; }

// A horizontal rule 2 points high across the whole cell; its tag lets a reused cell find it and
// remove it.
std::shared_ptr<uikit::ImageView> line(double y, double width, int tag) {
    auto view = std::make_shared<uikit::ImageView>(uikit::Image::named("horizontalLine.png"));
    view->setFrame({0, y, width, 2});
    view->setTag(tag);
    return view;
}

}  // namespace

std::optional<std::string> ShareSetUITableView::switchKey(int row) {
    const Row* r = rowAt(row);
    if (!r) return std::nullopt;
    return std::string(r->switchKey);
}

std::string ShareSetUITableView::title(int row) {
    const Row* r = rowAt(row);
    return r ? r->title : "";
}

bool ShareSetUITableView::storedOn(int row) {
    const auto key = switchKey(row);
    // A row without a key, or a key that was never stored, reads as off.
    return key && base::UserDefaults::standard().boolForKey(*key);
}

int ShareSetUITableView::numberOfRowsInSection(uikit::TableView&, int) { return kRows; }

std::shared_ptr<uikit::TableViewCell> ShareSetUITableView::cellForRowAtIndexPath(uikit::TableView& table,
                                                                                 const uikit::IndexPath& ip) {
    auto cell = table.dequeueReusableCellWithIdentifier(kReuseIdentifier);
    if (!cell) {
        cell = std::make_shared<uikit::TableViewCell>(uikit::TableViewCellStyle::Subtitle, kReuseIdentifier);
        cell->setSelectionStyle(uikit::TableViewCellSelectionStyle::None);
    }
    // A reused cell loses what the row it showed had drawn over it.
    for (int tag : {kTopLineTag, kBottomLineTag, kSwitchTag})
        while (auto old = cell->viewWithTag(tag)) old->removeFromSuperview();

    const Row* r = rowAt(ip.row);
    const double width = table.bounds().width();
    cell->setFrame({0, 0, width, kRowHeight});
    cell->imageView()->setImage(r ? uikit::Image::named(std::string(r->image) + ".png") : nullptr);
    auto label = cell->textLabel();
    label->setText(r ? r->title : "");
    label->setFont(uikit::Font::systemFont(14));
    label->setBackgroundColor(uikit::Color::clearColor());
    label->setShadowColor(uikit::Color::blackColor());
    label->setShadowOffset({0, 1});
    // Only the row equal to row_ is drawn green; with the default of -1 every title is grey.
    label->setTextColor(ip.row == row_ ? uikit::Color::rgb255(112, 144, 31) : uikit::Color::rgb255(196, 196, 196));

    cell->addSubview(line(0, width, kTopLineTag));
    // Only the last row gets a bottom rule, placed at 45 - 2 = 43 so that it stays inside the row.
    if (ip.row == kRows - 1) cell->addSubview(line(kRowHeight - 2, width, kBottomLineTag));

    auto toggle = std::make_shared<KRMUISwitch>(uikit::Rect{0, 0, kSwitchWidth, kSwitchHeight});
    toggle->setTag(kSwitchTag);
    toggle->setRow(ip.row);
    // Centred right of the middle: on a 320-point table the switch sits at x 160 + 115 = 275 and y
    // 22.5 + 1 = 23.5.
    toggle->setCenter({width / 2 + 115, kRowHeight / 2 + 1});
    toggle->setOn(storedOn(ip.row));
    // The switch keeps its target, so a weak reference stops the cells from keeping this source
    // alive. Once the source is gone, or if the sender is not a KRMUISwitch, the change is
    // dropped.
    std::weak_ptr<ShareSetUITableView> weak = weak_from_this();
    toggle->addTarget(weak, [weak](uikit::Control& sender) {
        auto self = weak.lock();
        auto changed = dynamic_cast<KRMUISwitch*>(&sender);
        if (self && changed) self->switchChange(*changed);
    }, uikit::ControlEvent::ValueChanged);
    cell->addSubview(toggle);
    return cell;
}

std::optional<double> ShareSetUITableView::heightForRowAtIndexPath(uikit::TableView&, const uikit::IndexPath&) {
    return kRowHeight;
}

void ShareSetUITableView::didSelectRowAtIndexPath(uikit::TableView&, const uikit::IndexPath& ip) {
    if (auto d = switchDelegate()) d->didSelectRowAtIndexPath(ip);
}

void ShareSetUITableView::switchChange(KRMUISwitch& sender) {
    if (auto d = switchDelegate()) d->switchValueChange(sender, sender.isOn());
}
