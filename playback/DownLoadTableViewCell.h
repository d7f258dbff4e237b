#pragma once
// The cell of an unfinished download on the downloads screen: here the parts a
// running download's progress object fills (the bar, the percent and the
// speed labels) and the link to that object.

#include <memory>

#include "uikit/Label.h"
#include "uikit/ProgressView.h"
#include "uikit/TableViewCell.h"

class DownLoadProgress;

class DownLoadTableViewCell : public uikit::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "downingView";

    // A cell with its labels and bar in place.
    static std::shared_ptr<DownLoadTableViewCell> create(const std::string& reuseIdentifier = kReuseIdentifier);
    explicit DownLoadTableViewCell(const std::string& reuseIdentifier);
    std::string className() const override { return "DownLoadTableViewCell"; }

    std::shared_ptr<uikit::Label> speedLabel;
    std::shared_ptr<uikit::Label> percentLabel;
    std::shared_ptr<uikit::ProgressView> progressView;
    // The download's progress object while the row is running (retained: it
    // may outlive the engine's entry a little).
    std::shared_ptr<DownLoadProgress> progressObj;

private:
    void buildCell();
};
