#pragma once
// The unread-subscription badge: a picture with a small count ("1".."49", "N"
// from 50 up) laid over the library button and the subscriptions row.

#include <memory>

#include "base/Value.h"
#include "uikit/Label.h"
#include "uikit/View.h"

class SubMessageView : public uikit::View {
public:
    explicit SubMessageView(uikit::Rect frame);
    // The badge picture with the count laid over it.
    static std::shared_ptr<SubMessageView> create(std::shared_ptr<uikit::Image> image, const base::Value& messageTitle);

    // Nothing for null or a count of 0 (the label keeps its text).
    void setMessageTitle(const base::Value& value);
    std::shared_ptr<uikit::Label> countLabel() const { return countLabel_; }

    std::string className() const override { return "SubMessageView"; }

private:
    void build(const std::shared_ptr<uikit::Image>& image, const base::Value& messageTitle);
    std::shared_ptr<uikit::Label> countLabel_;
};
