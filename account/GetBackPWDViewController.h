#pragma once
// The password reset by e-mail: the user enters the address the account was
// registered with and the service mails a reset message. The service names
// the earliest time of the next request ("nextActionTime", milliseconds since
// 1970); it is kept in the user defaults under "GETPWD_NEXTTIME", survives
// restarts and holds back a request for any address until then. After a sent
// request the stack pops to its root half a second after the alert. No road of
// the product opens this screen; the shell's `show` does.

#include <memory>
#include <optional>
#include <string>

#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "account/AccountForm.h"
#include "ui/DetailBaseViewController.h"
#include "ui/KRMUITextField.h"

class KRMUIButton;

class GetBackPWDViewController : public DetailBaseViewController, public KRMUITextFieldDelegate {
public:
    static constexpr int kMailTag = 1001;
    static constexpr int kSendButtonTag = 1031;
    static constexpr const char* kNextTimeKey = "GETPWD_NEXTTIME";
    static constexpr const char* kTooSoonText = "请求过于频繁，请稍后再试.";
    static constexpr const char* kNoNetworkText = "你的网络好像不给力!";

    GetBackPWDViewController() = default;
    ~GetBackPWDViewController() override;
    std::string className() const override { return "GetBackPWDViewController"; }

    // Transport failures of the request in progress retried so far; each tap starts at 0.
    static unsigned retryCount;
    // The stored earliest time of the next request in milliseconds since 1970;
    // nullopt when none is stored or what is stored holds no number.
    static std::optional<long long> nextActionTime();

    const std::shared_ptr<KRMUITextField>& mailInput() const { return mailInput_; }
    const std::shared_ptr<KRMUIButton>& getBackPWDButton() const { return getBackPWDButton_; }
    DataRequest* dataRequest() const { return dataRequest_.get(); }

    void viewDidLoad() override;
    void addSubviews();
    // The send button and the return key: a new request.
    void getBackPWDButtonTapped();
    // Checks the wait and the address and sends (also each resend).
    void getBackPWDToAction();
    void requestSuccess(const base::Value& reply);
    void requestError(const std::shared_ptr<net::Request>& failed);
    void toLogin();
    void clickBackButton(uikit::Button& sender) override;
    void touchesBegan(const uikit::Touch& touch) override;

    // KRMUITextFieldDelegate
    bool shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                       const std::string& replacement) override;
    void clearButtonTouches() override;

private:
    template <class F>
    auto weakCall(F member) {
        return AccountForm::weakCall(selfAs<GetBackPWDViewController>(), member);
    }
    // A check refused: the message, and nothing sent.
    void refuse(const std::string& message);

    std::shared_ptr<KRMUITextField> mailInput_;
    std::shared_ptr<KRMUIButton> getBackPWDButton_;
    std::unique_ptr<DataRequest> dataRequest_;
    base::Scheduled scheduled_;
};
