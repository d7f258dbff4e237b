/*
 * Keeps one process-wide flag that canSendMail reports; it stays true until it is set otherwise.
 */
#include "sdk/MailComposer.h"

namespace sdk {

namespace {
bool gCanSendMail = true;
}

bool MailComposer::canSendMail() { return gCanSendMail; }
void MailComposer::setCanSendMail(bool can) { gCanSendMail = can; }
void MailComposer::reset() { gCanSendMail = true; }

}  // namespace sdk
