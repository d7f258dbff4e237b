#pragma once
// The system's mail composer. The client only asks whether the device can send
// mail; tests and the shell choose the answer.

namespace sdk {

class MailComposer {
public:
    static bool canSendMail();
    static void setCanSendMail(bool can);
    // Back to the default: the device can send mail.
    static void reset();
};

}  // namespace sdk
