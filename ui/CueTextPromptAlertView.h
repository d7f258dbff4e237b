#pragma once
// A CueAlertView that asks for one line of text: a field on the input image,
// with a maximum and a minimum length (in UTF-16 units), an optional set of
// allowed characters and a block run by the return key. The caller adds the
// buttons as for any alert, cancel first (tag 1) and confirm second (tag 2);
// the minimum length enables and disables the confirm button. After show the
// field takes the keyboard and the panel rises above it.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/NotificationCenter.h"
#include "ui/CueAlertView.h"
#include "uikit/CharacterSet.h"
#include "uikit/TextField.h"

class CueTextPromptAlertView : public CueAlertView {
public:
    // Run by the return key; its answer is the field's should-return answer.
    using PromptBlock = std::function<bool()>;

    static std::shared_ptr<CueTextPromptAlertView> promptWithTitle(const std::optional<std::string>& title,
                                                                   const std::optional<std::string>& message,
                                                                   const std::string& defaultText);
    static std::shared_ptr<CueTextPromptAlertView> promptWithTitle(const std::optional<std::string>& title,
                                                                   const std::optional<std::string>& message,
                                                                   const std::string& defaultText, PromptBlock block);
    // These two hand back the field and start with no default text.
    static std::shared_ptr<CueTextPromptAlertView> promptWithTitle(const std::optional<std::string>& title,
                                                                   const std::optional<std::string>& message,
                                                                   std::shared_ptr<uikit::TextField>* textField);
    static std::shared_ptr<CueTextPromptAlertView> promptWithTitle(const std::optional<std::string>& title,
                                                                   const std::optional<std::string>& message,
                                                                   std::shared_ptr<uikit::TextField>* textField,
                                                                   PromptBlock block);
    static std::shared_ptr<CueTextPromptAlertView> promptWithTitle(const std::optional<std::string>& title,
                                                                   const std::optional<std::string>& message,
                                                                   const std::optional<std::string>& defaultText,
                                                                   const std::string& placeholderText,
                                                                   std::shared_ptr<uikit::TextField>* textField,
                                                                   PromptBlock block);

    CueTextPromptAlertView(const std::optional<std::string>& title, const std::optional<std::string>& message,
                           const std::optional<std::string>& defaultText, PromptBlock block);
    CueTextPromptAlertView(const std::optional<std::string>& title, const std::optional<std::string>& message,
                           const std::optional<std::string>& defaultText, const std::string& placeholderText,
                           PromptBlock block);
    ~CueTextPromptAlertView() override;

    void show() override;
    void dismissWithClickedButtonIndex(int index, bool animated) override;
    void keyboardWillShow(const base::Notification& n);

    // Each of these also makes the prompt the field's delegate.
    void setAllowableCharacters(const std::string& characters);
    void setMaxLength(int maxLength);
    void setMinLength(int minLength);

    bool textFieldShouldReturn(uikit::TextField& field);
    bool shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range, const std::string& replacement);

    std::shared_ptr<uikit::TextField> textField() const { return textField_; }
    void setTextField(std::shared_ptr<uikit::TextField> field) { textField_ = std::move(field); }
    const PromptBlock& callBack() const { return callBack_; }
    void setCallBack(PromptBlock block) { callBack_ = std::move(block); }

private:
    class FieldDelegate;
    void becomeFieldDelegate();

    std::optional<uikit::CharacterSet> unacceptedInput_;
    int maxLength_ = 0;
    int minLength_ = 0;
    std::optional<std::string> text_;
    std::shared_ptr<uikit::TextField> textField_;
    PromptBlock callBack_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;  // the field holds it weakly
    base::NotificationCenter::ObserverToken keyboardObserver_;
    bool showing_ = false;
};
