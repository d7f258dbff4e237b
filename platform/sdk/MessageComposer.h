#pragma once
// The system's text-message composer. The client only asks whether the device
// can send text messages; tests and the shell choose the answer.

namespace sdk {

class MessageComposer {
public:
    static bool canSendText();
    static void setCanSendText(bool can);
    // Back to the default: the device can send text messages.
    static void reset();
};

}  // namespace sdk
