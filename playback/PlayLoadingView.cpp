/*
 * Builds the player's loading panel in code and registers it under two nib names, one for a
 * 480-wide and one for a 568-wide landscape screen. build lays out a black, resizable panel 320
 * points high: centered labels stacked from y 70, a spinner and an alert label below them, and a
 * back button at the top left. It then calls awakeFromNib, which recolors some of them.
 */
#include "playback/PlayLoadingView.h"

#include "playback/KRMPlayMvView.h"
#include "ui/AlertInputRules.h"
#include "ui/PublicTool.h"

namespace {

const uikit::Color kGreen = uikit::Color::rgb255(112, 144, 31);

std::shared_ptr<uikit::Label> addLabel(uikit::View& parent, const uikit::Rect& frame, const uikit::Font& font,
                                       const uikit::Color& color) {
    auto label = std::make_shared<uikit::Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(uikit::Color::clearColor());
    label->setTextAlignment(uikit::TextAlignment::Center);
    parent.addSubview(label);
    return label;
}

// The layout: the landscape screen, the labels stacked in its middle.
std::vector<std::shared_ptr<uikit::Responder>> build(double width) {
    auto panel = std::make_shared<PlayLoadingView>(uikit::Rect{0, 0, width, 320});
    panel->setBackgroundColor(uikit::Color::blackColor());
    panel->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth | uikit::Autoresizing::FlexibleHeight);
    // The labels are inset 40 points on each side. For example, a width of 480 gives 400-wide
    // labels.
    const double w = width - 80;
    panel->playTypeLabel = addLabel(*panel, {40, 70, w, 20}, uikit::Font::systemFont(14), uikit::Color::withWhite(0.7));
    panel->titleLabel = addLabel(*panel, {40, 96, w, 26}, uikit::Font::boldSystemFont(20), uikit::Color::whiteColor());
    panel->nameLabel = addLabel(*panel, {40, 126, w, 20}, uikit::Font::systemFont(14), uikit::Color::withWhite(0.8));
    panel->tipsLabel = addLabel(*panel, {40, 160, w, 54}, uikit::Font::systemFont(12), uikit::Color::withWhite(0.6));
    panel->tipsLabel->setNumberOfLines(3);
    panel->activityView = std::make_shared<uikit::ActivityIndicatorView>(uikit::ActivityIndicatorViewStyle::WhiteLarge);
    // The spinner is centered 8 points left of the middle. For example, 480 gives x 232 at y 240.
    panel->activityView->setCenter({width / 2 - 8, 240});
    panel->addSubview(panel->activityView);
    // The 300-wide alert label is centered. For example, 480 gives x 90.
    panel->alertLabel = addLabel(*panel, {width / 2 - 150, 262, 300, 20}, uikit::Font::systemFont(13),
                                 uikit::Color::whiteColor());
    panel->backBtn = makePlayerButton({4, 2, 40, 40}, "PlayReturn");
    panel->addSubview(panel->backBtn);
    // This must come after the labels and spinner are set, because awakeFromNib dereferences
    // titleLabel, alertLabel and activityView.
    panel->awakeFromNib();
    return {panel};
}

}  // namespace

PlayLoadingView::PlayLoadingView(const uikit::Rect& frame) : uikit::View(frame) {}

void PlayLoadingView::registerNibs() {
    PublicTool::registerNib(kNibName, [] { return build(480); });
    PublicTool::registerNib(kTallNibName, [] { return build(568); });
}

void PlayLoadingView::awakeFromNib() {
    // This replaces the white that build gave the title.
    titleLabel->setTextColor(kGreen);
    alertLabel->setTextColor(uikit::Color::withWhite(0.5, 0.8));
    // The spinner is tinted green only when systemBelow5() is false.
    if (!alert_input::systemBelow5()) activityView->setColor(kGreen);
}
