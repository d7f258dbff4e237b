#pragma once
// The feedback form: a comment of at most 500 characters, and a QQ number
// (13) and an e-mail address (60) for a reply, neither checked further. What
// the user typed is kept in the user defaults ("FEEDBACK_TEXT") when the
// screen is left and put back when it opens; a sent comment is emptied, the
// contacts stay. Feedback goes to the API host over plain HTTP without a
// token, whatever the network; a transfer that fails is sent again three
// times before the user is told.

#include <memory>
#include <string>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "ui/DetailBaseViewController.h"
#include "uikit/TextField.h"
#include "uikit/TextView.h"

class KRMUIButton;
class UIPlaceHolderTextView;

class FeedBackViewController : public DetailBaseViewController,
                               public uikit::TextFieldDelegate,
                               public uikit::TextViewDelegate {
public:
    static constexpr int kQQTag = 1001;
    static constexpr int kMailTag = 1002;
    static constexpr int kQQClearTag = 1011;
    static constexpr int kMailClearTag = 1012;
    static constexpr size_t kCommentMax = 500;
    static constexpr size_t kQQMax = 13;
    static constexpr size_t kMailMax = 60;
    static constexpr const char* kSavedFormKey = "FEEDBACK_TEXT";
    static constexpr const char* kPath = "common/feedback.json";
    static constexpr const char* kEmptyCommentText = "意见建议不能为空!";
    static constexpr const char* kSentText = "提交成功!";
    static constexpr const char* kNoNetworkText = "你的网络好像不给力!";
    static constexpr const char* kPlaceholder = "在这里留下您的宝贵意见...";

    FeedBackViewController() = default;
    ~FeedBackViewController() override;
    std::string className() const override { return "FeedBackViewController"; }

    // The "content" field as sent: the comment URL-escaped, which the server
    // client form-encodes once more. The service URL-decodes the field again
    // after reading the form: escaped only once, a "%" or "+" of the user's
    // would come out changed there.
    static std::string contentParam(const std::string& comment);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(uikit::InterfaceOrientation o) override {
        return o == uikit::InterfaceOrientation::Portrait;
    }

    void submitFormToAction();
    void requestSucess(const base::Value& reply);
    void requestError(const std::shared_ptr<net::Request>& failed);
    // Saves the form and pops the screen.
    void clickBackButton(uikit::Button& sender) override;
    void qqInputFinish(uikit::TextField& field);
    void mailInputFinish(uikit::TextField& field);
    void clearButtonClickHandler(uikit::Button& sender);
    void keyboardWillHide(const base::Notification& note);
    void touchesBegan(const uikit::Touch& touch) override;

    // uikit::TextViewDelegate
    bool textViewShouldBeginEditing(uikit::TextView&) override { return true; }
    bool shouldChangeTextInRange(uikit::TextView& view, uikit::TextRange range,
                                 const std::string& replacement) override;
    void textViewDidChange(uikit::TextView& view) override;
    // uikit::TextFieldDelegate
    bool shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                       const std::string& replacement) override;
    bool textFieldShouldBeginEditing(uikit::TextField& field) override;
    void textFieldDidBeginEditing(uikit::TextField& field) override;
    void textFieldDidEndEditing(uikit::TextField& field) override;

    const std::shared_ptr<UIPlaceHolderTextView>& textView() const { return textView_; }
    const std::shared_ptr<uikit::TextField>& qqInput() const { return qqInput_; }
    const std::shared_ptr<uikit::TextField>& mailInput() const { return mailInput_; }
    const std::shared_ptr<uikit::Button>& qqClearBtn() const { return qqClearBtn_; }
    const std::shared_ptr<uikit::Button>& mailClearBtn() const { return mailClearBtn_; }
    const std::shared_ptr<KRMUIButton>& submitBtn() const { return submitBtn_; }
    DataRequest* dataRequest() const { return dataRequest_.get(); }
    bool isSaveText() const { return isSaveText_; }
    int retryCount() const { return retryCount_; }

private:
    void addSubviews();
    // One contact line: its background, icon, field and clear button.
    std::shared_ptr<uikit::TextField> addContactLine(double y, const std::string& icon, const std::string& placeholder,
                                                     int tag, std::shared_ptr<uikit::Button>& clearButton);
    // The form as the user left it, into "FEEDBACK_TEXT".
    void saveForm();
    void restoreForm();
    std::shared_ptr<uikit::Button> clearButtonOf(const uikit::TextField& field) const;

    std::shared_ptr<UIPlaceHolderTextView> textView_;
    std::shared_ptr<uikit::TextField> qqInput_;
    std::shared_ptr<uikit::TextField> mailInput_;
    std::shared_ptr<uikit::Button> qqClearBtn_;
    std::shared_ptr<uikit::Button> mailClearBtn_;
    std::shared_ptr<KRMUIButton> submitBtn_;
    bool isSaveText_ = true;
    int retryCount_ = 0;
    std::unique_ptr<DataRequest> dataRequest_;
    base::NotificationCenter::ObserverToken keyboardObserver_;
    base::Scheduled scheduled_;
};
