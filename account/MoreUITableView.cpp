/*
 * The nine menu rows live in one flat table, kRows, in display order. rowAt turns a section and
 * row into an index into it by adding the row counts of the earlier sections, and the text and
 * image lookups search it by MoreRow. The data-source calls read the per-instance count array,
 * which the constructor copies from kRowsPerSection, while rowAt reads the constant directly. A
 * row's cell type and height both come from its position within its section.
 */
#include "account/MoreUITableView.h"

#include "core/UserAccountInfo.h"
#include "ui/MoreUITableViewCell.h"
#include "uikit/ImageView.h"

namespace {

// One menu entry: its MoreRow, an image base name that gets ".png" appended at cell set-up, and
// the label text.
struct Row {
    MoreRow row;
    const char* image;
    const char* text;
};

// Section by section: 1, 1, 3 and 4 rows.
constexpr Row kRows[] = {
    {MoreRow::Account, "More_User", "账号管理"},
    {MoreRow::Traffic, "More_FreeFlow", "流量服务"},
    {MoreRow::ShareSettings, "More_Share", "绑定分享"},
    {MoreRow::Rating, "More_Grade", "去为我好评"},
    {MoreRow::PushSettings, "More_Push", "推送通知"},
    {MoreRow::Guide, "More_Guide", "新手引导"},
    {MoreRow::FeedBack, "More_FeedBack", "意见反馈"},
    {MoreRow::Help, "More_Help", "帮助指南"},
    {MoreRow::About, "More_About", "关于汐·澜声坊"},
};
// Must add up to the nine entries of kRows, because rowAt indexes kRows by running totals of these
// counts.
constexpr int kRowsPerSection[MoreUITableView::kSectionCount] = {1, 1, 3, 4};

// Linear search of kRows. It returns null for MoreRow::None, since no entry carries it.
const Row* find(MoreRow row) {
    for (const Row& r : kRows)
        if (r.row == row) return &r;
    return nullptr;
}

}  // namespace

MoreUITableView::MoreUITableView() {
    for (int s = 0; s < kSectionCount; ++s) pLineAry_[s] = kRowsPerSection[s];
}

MoreRow MoreUITableView::rowAt(const uikit::IndexPath& ip) {
    // This check keeps the computed index inside kRows.
    if (ip.section < 0 || ip.section >= kSectionCount || ip.row < 0 || ip.row >= kRowsPerSection[ip.section])
        return MoreRow::None;
    int index = ip.row;
    // For example, section 2, row 1 gives 1 + 1 + 1 = 3, which is the Rating entry.
    for (int s = 0; s < ip.section; ++s) index += kRowsPerSection[s];
    return kRows[index].row;
}

std::string MoreUITableView::rowText(MoreRow row) {
    const Row* r = find(row);
    return r ? r->text : "";
}

std::string MoreUITableView::rowImage(MoreRow row) {
    const Row* r = find(row);
    return r ? r->image : "";
}

std::string MoreUITableView::nickName() {
    const base::Value name = UserAccountInfo::getInstance()->userInfo["nickName"];
    // A missing "nickName" or a non-text value gives "".
    return name.isString() ? name.stringValue() : std::string();
}

int MoreUITableView::numberOfSectionsInTableView(uikit::TableView&) { return lineCount_; }

int MoreUITableView::numberOfRowsInSection(uikit::TableView&, int section) {
    // An out-of-range section has no rows.
    return section >= 0 && section < lineCount_ ? pLineAry_[section] : 0;
}

std::shared_ptr<uikit::TableViewCell> MoreUITableView::cellForRowAtIndexPath(uikit::TableView& table,
                                                                             const uikit::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<MoreUITableViewCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier));
    if (!cell) cell = MoreUITableViewCell::create(uikit::TableViewCellStyle::Default, kReuseIdentifier);
    const MoreRow row = rowAt(ip);
    const std::string image = rowImage(row);
    // A None row has an empty image name, so the image is cleared instead of loading ".png".
    cell->imageView()->setImage(image.empty() ? nullptr : uikit::Image::named(image + ".png"));
    cell->textLabel()->setText(rowText(row));
    // Reused cells may still carry a nickname, so every row but section 0's is cleared explicitly.
    cell->userNameLabel()->setText(ip.section == 0 ? nickName() : std::string());
    cell->setAccessoryView(std::make_shared<uikit::ImageView>(uikit::Image::named("MoreAccessoryView")));
    const int rows = numberOfRowsInSection(table, ip.section);
    // Cell type by position: an only row gets 3, a first row 0, a last row 2, others 1. With 4
    // rows this gives 0, 1, 1, 2.
    if (rows == 1)
        cell->setCellType(3);
    else if (ip.row == 0)
        cell->setCellType(0);
    else if (ip.row == rows - 1)
        cell->setCellType(2);
    else
        cell->setCellType(1);
    return cell;
}

std::optional<double> MoreUITableView::heightForRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) {
    // Uses the same section count as the cell type, so heights and cell types stay in step.
    if (numberOfRowsInSection(table, ip.section) == 1) return 39.0;
    return ip.row == 0 ? 47.0 : 46.0;
}

void MoreUITableView::didSelectRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) {
    table.deselectRowAtIndexPath(ip, true);
    // If the delegate has gone, a tap only deselects.
    if (auto delegate = delegate_.lock()) delegate->didSelectCellWithIndexPath(ip);
}
