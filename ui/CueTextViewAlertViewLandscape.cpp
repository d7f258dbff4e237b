/*
 * Builds the landscape text composer on the base composer. Both constructors pass the Landscape
 * layout to the base; only the second gives it a placeholder. The factory builds a composer and
 * can also give the caller its text view. show defers to the base and then moves the two buttons,
 * only when the composer had not shown before and has a view.
 */
#include "ui/CueTextViewAlertViewLandscape.h"

#include "ui/AlertInputRules.h"

std::shared_ptr<CueTextViewAlertViewLandscape> CueTextViewAlertViewLandscape::promptWithTitle(
    const std::optional<std::string>& title, const std::optional<std::string>& message,
    const std::string& defaultText, const std::string& placeholderText,
    std::shared_ptr<UIPlaceHolderTextView>* textView, PromptBlock block) {
    auto composer = std::make_shared<CueTextViewAlertViewLandscape>(title, message, defaultText, placeholderText,
                                                                    std::move(block));
    // The out-parameter is optional: a null pointer skips it, otherwise it receives the same text
    // view the composer keeps.
    if (textView) *textView = composer->textView();
    return composer;
}

CueTextViewAlertViewLandscape::CueTextViewAlertViewLandscape(const std::optional<std::string>& title,
                                                             const std::optional<std::string>& message,
                                                             const std::string& defaultText, PromptBlock block)
    : CueTextViewAlertView(title, message, defaultText, std::nullopt, std::move(block), Layout::Landscape) {}

CueTextViewAlertViewLandscape::CueTextViewAlertViewLandscape(const std::optional<std::string>& title,
                                                             const std::optional<std::string>& message,
                                                             const std::string& defaultText,
                                                             const std::string& placeholderText, PromptBlock block)
    : CueTextViewAlertView(title, message, defaultText, placeholderText, std::move(block), Layout::Landscape) {}

void CueTextViewAlertViewLandscape::show() {
    // The shown state is read before the base show runs, so the moves below are decided by whether
    // the composer had shown before this call.
    const bool shownBefore = hasShown();
    CueTextViewAlertView::show();
    if (shownBefore || !view_) return;
    // The cancel button (tag 1) moves 30 right and 5 down, the confirm button 21 right and 5 down.
    moveButton(1, 30, 5);
    moveButton(alert_input::kConfirmTag, 21, 5);
}
