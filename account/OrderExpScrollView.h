#pragma once
// The numbered steps of the network-profile help, with a screenshot each:
// type 0 the four steps that remove the profile, type 1 the five that resolve
// a clash with another profile (the four, then opening the free-traffic
// interface again), under a two-line introduction of its type.

#include <cstdint>
#include <memory>

#include "uikit/ScrollView.h"

class OrderExpScrollView : public uikit::ScrollView {
    struct Token {};

public:
    static constexpr std::int32_t kRemoval = 0;
    static constexpr std::int32_t kResolution = 1;

    // Lays out the steps of the type.
    static std::shared_ptr<OrderExpScrollView> initWithFrame(const uikit::Rect& frame, std::int32_t orderScrollType);
    OrderExpScrollView(Token, const uikit::Rect& frame, std::int32_t orderScrollType)
        : uikit::ScrollView(frame), orderScrollType_(orderScrollType) {}
    std::string className() const override { return "OrderExpScrollView"; }

    std::int32_t orderScrollType() const { return orderScrollType_; }
    // How many steps the type shows.
    int stepCount() const;

private:
    void addSubviews();

    std::int32_t orderScrollType_;
};
