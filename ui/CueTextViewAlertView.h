#pragma once
// A CueAlertView that lets the user write a longer text: a placeholder text
// view on a larger panel with the user icon, and a live counter of the
// characters still allowed ("还可以输入" N "个字"), lengths counted in UTF-16
// units. The return key confirms: it closes the composer as the button at
// index 1 does. Typing beyond the maximum is refused; a pasted text is cut to
// it. The caller adds cancel (tag 1) and confirm (tag 2) buttons; the minimum
// length enables and disables the confirm button. While the keyboard is up
// the panel stands above it, and goes back where it was when it hides.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/NotificationCenter.h"
#include "ui/CueAlertView.h"
#include "ui/UIPlaceHolderTextView.h"
#include "uikit/CharacterSet.h"
#include "uikit/Label.h"

class CueTextViewAlertView : public CueAlertView {
public:
    // Kept with the composer and never run: its buttons carry the actions.
    using PromptBlock = std::function<bool()>;

    static std::shared_ptr<CueTextViewAlertView> promptWithTitle(const std::optional<std::string>& title,
                                                                 const std::optional<std::string>& message,
                                                                 const std::string& defaultText,
                                                                 const std::string& placeholderText,
                                                                 std::shared_ptr<UIPlaceHolderTextView>* textView,
                                                                 PromptBlock block);

    CueTextViewAlertView(const std::optional<std::string>& title, const std::optional<std::string>& message,
                         const std::string& defaultText, PromptBlock block);
    CueTextViewAlertView(const std::optional<std::string>& title, const std::optional<std::string>& message,
                         const std::string& defaultText, const std::string& placeholderText, PromptBlock block);
    ~CueTextViewAlertView() override;

    void show() override;
    void dismissWithClickedButtonIndex(int index, bool animated) override;
    void keyboardWillShow(const base::Notification& n);
    void keyboardWillHide(const base::Notification& n);

    // Each of these also makes the composer the text view's delegate. The
    // allowed characters are kept but not applied.
    void setAllowableCharacters(const std::string& characters);
    void setMaxLength(int maxLength);
    // 1 also disables the keyboard's return key while the text view is empty.
    void setMinLength(int minLength);

    bool shouldChangeTextInRange(uikit::TextView& textView, uikit::TextRange range, const std::string& replacement);
    void textViewDidChange(uikit::TextView& textView);
    // Ends editing of the text view.
    void tappedMe();

    std::shared_ptr<UIPlaceHolderTextView> textView() const { return textView_; }
    void setTextView(std::shared_ptr<UIPlaceHolderTextView> v) { textView_ = std::move(v); }
    const PromptBlock& callBack() const { return callBack_; }
    void setCallBack(PromptBlock block) { callBack_ = std::move(block); }
    std::shared_ptr<uikit::Label> textCountLabel() const { return textCountLabel_; }

protected:
    enum class Layout { Portrait, Landscape };
    CueTextViewAlertView(const std::optional<std::string>& title, const std::optional<std::string>& message,
                         const std::string& defaultText, const std::optional<std::string>& placeholderText,
                         PromptBlock block, Layout layout);
    bool hasShown() const { return showing_; }
    void moveButton(int tag, double dx, double dy);

private:
    class TextDelegate;
    void buildPortrait();
    void buildLandscape();
    void addTextView(const uikit::Rect& frame);
    void becomeTextDelegate();
    void showCount(size_t length);

    std::optional<uikit::CharacterSet> unacceptedInput_;
    int maxLength_ = 0;
    int minLength_ = 0;
    std::shared_ptr<uikit::Label> textCountLabel_;
    std::string text_;
    std::optional<uikit::Rect> tempRect_;  // the panel's frame before the keyboard moved it
    std::shared_ptr<UIPlaceHolderTextView> textView_;
    PromptBlock callBack_;
    std::shared_ptr<TextDelegate> textDelegate_;  // the text view holds it weakly
    base::NotificationCenter::ObserverToken showObserver_, hideObserver_;
    bool showing_ = false;
};
