#pragma once
// A loading indicator laid over a view: a dark rounded panel in the middle
// with an indicator (a spinner, a round progress view or a custom view) and a
// label. Shown and hidden with a 0.3 s fade. Subclasses choose the indicator
// in updateIndicators(), which runs whenever the mode or custom view changes
// and before the first showing.

#include <memory>
#include <string>

#include "uikit/Label.h"
#include "uikit/View.h"

class ProgressHUD : public uikit::View {
public:
    enum class Mode { Indeterminate, Determinate, CustomView, Text };

    // Covers the view's bounds; built once owned.
    static std::shared_ptr<ProgressHUD> create(const std::shared_ptr<uikit::View>& over);
    explicit ProgressHUD(const std::shared_ptr<uikit::View>& over);

    void show(bool animated);
    void hide(bool animated);

    Mode mode() const { return mode_; }
    void setMode(Mode m);
    const std::string& labelText() const { return labelText_; }
    void setLabelText(const std::string& t);
    std::shared_ptr<uikit::View> customView() const { return customView_; }
    void setCustomView(std::shared_ptr<uikit::View> v);
    double progress() const { return progress_; }
    void setProgress(double p) { progress_ = p; }
    std::shared_ptr<uikit::View> indicator() const { return indicator_; }
    std::shared_ptr<uikit::Label> label() const { return label_; }

    void layoutSubviews() override;
    std::string className() const override { return "ProgressHUD"; }

protected:
    void build();
    virtual void updateIndicators();
    void setIndicator(std::shared_ptr<uikit::View> v);

private:
    Mode mode_ = Mode::Indeterminate;
    std::string labelText_;
    std::shared_ptr<uikit::View> customView_;
    double progress_ = 0;
    std::shared_ptr<uikit::View> panel_;
    std::shared_ptr<uikit::View> indicator_;
    std::shared_ptr<uikit::Label> label_;
    bool indicatorsReady_ = false;
};
