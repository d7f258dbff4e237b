/*
 * Keeps one process-wide flag that canSendText reports; it stays true until it is set otherwise.
 */
#include "sdk/MessageComposer.h"

namespace sdk {

namespace {
bool gCanSendText = true;
}

bool MessageComposer::canSendText() { return gCanSendText; }
void MessageComposer::setCanSendText(bool can) { gCanSendText = can; }
void MessageComposer::reset() { gCanSendText = true; }

}  // namespace sdk
