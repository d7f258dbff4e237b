#pragma once
// The text composer laid out for a landscape screen: a wider panel in the
// middle of the turned screen and the counter alone under the text view.

#include <memory>
#include <optional>
#include <string>

#include "ui/CueTextViewAlertView.h"

class CueTextViewAlertViewLandscape : public CueTextViewAlertView {
public:
    static std::shared_ptr<CueTextViewAlertViewLandscape> promptWithTitle(
        const std::optional<std::string>& title, const std::optional<std::string>& message,
        const std::string& defaultText, const std::string& placeholderText,
        std::shared_ptr<UIPlaceHolderTextView>* textView, PromptBlock block);

    CueTextViewAlertViewLandscape(const std::optional<std::string>& title, const std::optional<std::string>& message,
                                  const std::string& defaultText, PromptBlock block);
    CueTextViewAlertViewLandscape(const std::optional<std::string>& title, const std::optional<std::string>& message,
                                  const std::string& defaultText, const std::string& placeholderText,
                                  PromptBlock block);

    void show() override;
};
