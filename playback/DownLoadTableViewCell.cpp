#include "playback/DownLoadTableViewCell.h"

#include "ui/MediaCellLook.h"

std::shared_ptr<DownLoadTableViewCell> DownLoadTableViewCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<DownLoadTableViewCell>(reuseIdentifier);
    cell->buildCell();
    return cell;
}

DownLoadTableViewCell::DownLoadTableViewCell(const std::string& reuseIdentifier)
    : uikit::TableViewCell(uikit::TableViewCellStyle::Default, reuseIdentifier) {}

void DownLoadTableViewCell::buildCell() {
    setSelectionStyle(uikit::TableViewCellSelectionStyle::None);
    const double line = media_cell::font().lineHeight();
    speedLabel = media_cell::makeLabel({137, line + 28, 65, line}, uikit::Color::withWhite(0.5, 0.8));
    percentLabel = media_cell::makeLabel({204, line + 28, 80, line}, media_cell::green());
    percentLabel->setTextAlignment(uikit::TextAlignment::Right);
    progressView = std::make_shared<uikit::ProgressView>(uikit::Rect{137, 62, 155, 15});
    progressView->setProgressTintColor(media_cell::green());
    contentView()->addSubview(speedLabel);
    contentView()->addSubview(percentLabel);
    contentView()->addSubview(progressView);
}
