#pragma once
// What the account forms (login, password reset) share: trimming what the user
// typed, the caption, input-line and button look, the title image, the view
// moving up over the keyboard and back, and the reply's error display.

#include <functional>
#include <memory>
#include <string>

#include "base/NotificationCenter.h"
#include "base/Value.h"
#include "ui/KRMUITextField.h"
#include "uikit/Label.h"
#include "uikit/TextInput.h"
#include "uikit/ViewController.h"

class KRMUIButton;

class AccountForm {
public:
    // The text without white space and line breaks at either end (the
    // ideographic space and the other Unicode blanks included).
    static std::string trimmed(const std::string& text);
    // Length as the text fields count it (UTF-16 units).
    static size_t length(const std::string& text);

    // A caption: 14-point white system font, black shadow one point down.
    static std::shared_ptr<uikit::Label> caption(const std::string& text, uikit::Rect frame);
    // The same in another size and colour, over `lines` lines (0: as many as it takes).
    static std::shared_ptr<uikit::Label> caption(const std::string& text, uikit::Rect frame, double fontSize,
                                                 const uikit::Color& colour, int lines = 1);

    // An input line with the icon, whose inner field carries the placeholder
    // and the tag; its changes go to the delegate and its return key to onReturn.
    static std::shared_ptr<KRMUITextField> inputField(uikit::Rect frame, const std::string& icon,
                                                      const std::string& placeholder, int tag,
                                                      std::weak_ptr<KRMUITextFieldDelegate> delegate,
                                                      std::function<void(uikit::TextField&)> onReturn);
    // A button with the images `image` and `image`_Sel, acting on touch up inside.
    static std::shared_ptr<KRMUIButton> formButton(const std::string& image, uikit::Rect frame,
                                                   std::function<void()> action);
    // The image as the navigation bar's title view; the navigation
    // controller's view gets a black background.
    static void setTitleImage(uikit::ViewController& screen, const std::string& image);

    // The screen's view moves so that its centre lies at y under the
    // navigation bar (x unchanged), over half a second.
    static void moveViewUp(uikit::ViewController& screen, double centerY);
    // Back to its place under the bar (half the application frame's height
    // minus 22), over the keyboard's own animation duration.
    static void moveViewBack(uikit::ViewController& screen, const base::Notification& keyboardWillHide);

    // A server error: its "display_message" through the standard error display.
    static void showReplyError(const base::Value& reply);

    // A callback that runs the member on the screen while the screen lives.
    template <class T, class F>
    static auto weakCall(const std::shared_ptr<T>& screen, F member) {
        std::weak_ptr<T> weak = screen;
        return [weak, member](auto&&... args) {
            if (auto self = weak.lock()) (self.get()->*member)(std::forward<decltype(args)>(args)...);
        };
    }
};
