/*
 * Returns the shared push, WeChat, composer and Renren services to their starting state for tests,
 * and installs an empty log function.
 */
#include "sdk/Reset.h"

#include "sdk/MailComposer.h"
#include "sdk/MessageComposer.h"
#include "sdk/PushService.h"
#include "sdk/RenrenClient.h"
#include "sdk/SocialLog.h"
#include "sdk/WeChatClient.h"

namespace sdk {

void resetForTests() {
    PushService::shared().reset();
    WeChatClient::shared().reset();
    MailComposer::reset();
    MessageComposer::reset();
    RenrenClient::resetSharedClient();
    SocialLog::install({});
}

}  // namespace sdk
