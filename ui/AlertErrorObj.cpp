/*
 * Puts error text on screen. An absent or empty text becomes "未知错误". A text over 13 UTF-16 units
 * gets a modal CueAlertView, while a shorter one gets a KRMUIAlertView toast that hides after 2
 * seconds. A server refusal always gets the modal alert.
 */
#include "ui/AlertErrorObj.h"

#include "ui/CueAlertView.h"
#include "ui/KRMUIAlertView.h"
#include "uikit/Font.h"

void AlertErrorObj::alertErrorInfo(const std::optional<std::string>& info) {
    std::string text = info.value_or("");
    if (text.empty()) text = "未知错误";
    // "未知错误" is 4 units, so it shows as a toast. A text of 14 CJK characters is 14 units, so it
    // takes the modal alert.
    if (uikit::utf16Length(text) > 13) {
        auto alert = CueAlertView::alertWithTitle(std::string("错误"), text);
        alert->setSureButtonWithColor("green", nullptr);
        alert->show();
        return;
    }
    auto toast = std::make_shared<KRMUIAlertView>();
    toast->setHideTimeInterval(2.0);
    toast->setType(1);
    toast->setTitle(text);
    toast->show();
}

void AlertErrorObj::alertServerRefusal(const base::Value& reply) {
    const std::string message = reply.stringValue("display_message");
    auto alert = CueAlertView::alertWithTitle(std::string("错误"), message.empty() ? std::string("未知错误") : message);
    alert->addButtonWithColor("green", nullptr);
    alert->show();
}
