/*
 * Acts as both data source and delegate of the library menu table. Each row's text and icon name
 * come from one fixed table indexed by row number. A row outside that range gets empty strings and
 * therefore no icon. Cells are reused by identifier. Only a newly made cell gets its tag, font,
 * colours and divider lines, while the arrow, text and icon are set on every pass. A tap deselects
 * the row at once and schedules the cell's restore for 0.5 s later. After that, the weakly held
 * delegate is told which row was tapped.
 */
#include "app/MyMusicUITableView.h"

#include "app/MyMusicUITableViewCell.h"
#include "uikit/ImageView.h"
#include "uikit/Screen.h"

namespace {

struct Row {
    const char* text;
    const char* icon;
};

// Sized by kRowCount, so the array index is the row number.
constexpr Row kRows[MyMusicUITableView::kRowCount] = {
    {"我的订阅", "MyMusic_WX_UserOrder"}, {"下载的MV", "MyMusic_WX_Cache"},  {"自建的澜单", "MyMusic_WX_MyList"},
    {"收藏的MV", "MyMusic_WX_Fav"},       {"收藏的澜单", "MyMusic_WX_FavList"}, {"播放记录", "MyMusic_WX_PlayHistory"},
};

// Checks the bounds for both lookups, so negative rows and rows of 6 or more never index the
// array.
bool validRow(int row) { return row >= 0 && row < MyMusicUITableView::kRowCount; }

// Makes a divider 2 points tall, spanning the full width of the application frame, with its top
// edge at y.
std::shared_ptr<uikit::ImageView> horizontalLine(double y) {
    const double width = uikit::Screen::mainScreen().applicationFrame().width();
    auto line = std::make_shared<uikit::ImageView>(uikit::Image::named("horizontalLine"));
    line->setFrame({0, y, width, 2});
    return line;
}

}  // namespace

// Converts the C string into a std::string, or gives "" for an invalid row.
std::string MyMusicUITableView::rowText(int row) { return validRow(row) ? kRows[row].text : ""; }

std::string MyMusicUITableView::rowIcon(int row) { return validRow(row) ? kRows[row].icon : ""; }

int MyMusicUITableView::numberOfRowsInSection(uikit::TableView&, int) { return kRowCount; }

std::optional<double> MyMusicUITableView::heightForRowAtIndexPath(uikit::TableView&, const uikit::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<uikit::TableViewCell> MyMusicUITableView::cellForRowAtIndexPath(uikit::TableView& table,
                                                                                const uikit::IndexPath& ip) {
    // A reused cell of another class casts to null, so a fresh cell is made in its place.
    auto cell = std::dynamic_pointer_cast<MyMusicUITableViewCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<MyMusicUITableViewCell>(kReuseIdentifier);
        // The tag is set only when the cell is created; showIcon later looks up the icon by this
        // tag.
        cell->setTag(ip.row);
        cell->setSelectedBackgroundView(std::make_shared<uikit::ImageView>(uikit::Image::named("cellSelect")));
        auto label = cell->textLabel();
        label->setFont(uikit::Font::systemFont(13));
        label->setTextColor(uikit::Color::rgba(196 / 255.0, 196 / 255.0, 196 / 255.0, 1));
        label->setShadowColor(uikit::Color::blackColor());
        label->setShadowOffset({0, 1});
        // Every new cell gets a divider just above its top edge. The last row, row 5, also gets
        // one at y 43, near the bottom of its 45-point height.
        cell->addSubview(horizontalLine(-1));
        if (ip.row == kRowCount - 1) cell->addSubview(horizontalLine(43));
    }
    // The arrow is set again on every pass, so a reused cell never keeps some other accessory.
    cell->setAccessoryView(std::make_shared<uikit::ImageView>(uikit::Image::named("playListButton")));
    cell->textLabel()->setText(rowText(ip.row));
    const std::string icon = rowIcon(ip.row);
    // An empty icon name clears the image instead of loading a named image.
    cell->imageView()->setImage(icon.empty() ? nullptr : uikit::Image::named(icon));
    return cell;
}

void MyMusicUITableView::didSelectRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) {
    table.deselectRowAtIndexPath(ip, true);
    // The cell is held weakly, so the delayed restore does nothing if the cell is gone by then.
    std::weak_ptr<uikit::TableViewCell> weakCell = table.cellForRowAtIndexPath(ip);
    scheduled_.after(0.5, [weakCell] {
        if (auto cell = weakCell.lock()) removeCellSelectedImageView(cell);
    });
    // The delegate is told after the restore is scheduled. Nothing is told once the delegate has
    // been released.
    if (auto delegate = delegate_.lock()) delegate->didSelectCellWithIndexPath(ip);
}

void MyMusicUITableView::removeCellSelectedImageView(const std::shared_ptr<uikit::TableViewCell>& cell) {
    cell->setAccessoryView(std::make_shared<uikit::ImageView>(uikit::Image::named("playListButton")));
    // A menu cell shows its normal icon again by its tag; any other cell simply loses its image.
    if (auto row = std::dynamic_pointer_cast<MyMusicUITableViewCell>(cell))
        row->showIcon(false);
    else
        cell->imageView()->setImage(nullptr);
}
