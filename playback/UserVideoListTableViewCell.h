#pragma once
// A row of the own playlists list: the playlist's title and its number of MVs
// over the list's backdrop, a line along the bottom and the arrow image.

#include <memory>
#include <string>

#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

class UserVideoListTableViewCell : public uikit::TableViewCell {
    struct Token {};

public:
    static std::shared_ptr<UserVideoListTableViewCell> create(const std::string& reuseIdentifier);
    UserVideoListTableViewCell(Token, const std::string& reuseIdentifier);
    std::string className() const override { return "UserVideoListTableViewCell"; }

    std::shared_ptr<uikit::Label> playListTitleLabel;
    std::shared_ptr<uikit::Label> playListCountLabel;
};
