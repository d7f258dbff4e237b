/*
 * Asks the server for the free-traffic state again and hands its flags to FreeTrafficBootstrap,
 * and opens the network profile's HTTPS address through the application.
 * refreshRegisterSuccessView shows the loading view and sends one request. The reply goes to
 * freeTrafficSuccess or freeTrafficError. A failed transfer is sent again from freeTrafficError,
 * using a counter that every instance in the process shares, until the resends run out. Both
 * endings reset that counter and hide the loading view.
 */
#include "account/RegisterSuccessViewController.h"

#include "account/AccountForm.h"
#include "base/SharedState.h"
#include "core/FreeTrafficBootstrap.h"
#include "core/ShareConfig.h"
#include "net/NetError.h"
#include "net/Request.h"
#include "uikit/Application.h"

namespace {

// Belongs to the process, not to a screen.
int gResendCount = 0;

}  // namespace

// Each screen owns its own client; only the resend count is shared.
RegisterSuccessViewController::RegisterSuccessViewController() : dataRequest_(std::make_unique<DataRequest>()) {}

RegisterSuccessViewController::~RegisterSuccessViewController() = default;

std::string RegisterSuccessViewController::profileAddress() { return ShareConfig::apiBaseSecure() + kProfilePath; }

void RegisterSuccessViewController::openProfile() { uikit::Application::sharedApplication().openURL(profileAddress()); }

int RegisterSuccessViewController::resendCount() { return gResendCount; }

void RegisterSuccessViewController::resetForTests() { gResendCount = 0; }

void RegisterSuccessViewController::refreshRegisterSuccessView() {
    showLoadingView();
    send();
}

void RegisterSuccessViewController::send() {
    dataRequest_->sendWithError(selfAs<RegisterSuccessViewController>(),
                                ShareConfig::apiBasePlain() + kNetworkPath + "#POST#", base::Value(),
                                AccountForm::weakCall(selfAs<RegisterSuccessViewController>(),
                                                      &RegisterSuccessViewController::freeTrafficSuccess),
                                AccountForm::weakCall(selfAs<RegisterSuccessViewController>(),
                                                      &RegisterSuccessViewController::freeTrafficError));
}

// Any answer resets the shared count, so the next failure of any screen gets its full three
// resends again.
void RegisterSuccessViewController::freeTrafficSuccess(const base::Value& reply) {
    gResendCount = 0;
    hideLoadingView();
    // A server error changes no flag.
    if (reply.has("success")) FreeTrafficBootstrap::takeFreeTrafficFlags(reply["success"]);
}

void RegisterSuccessViewController::freeTrafficError(const std::shared_ptr<net::Request>& failed) {
    const bool cancelled = failed && failed->errorCode() == net::Cancelled;
    // The send happens before the count rises. Traced from 0: resends happen at 0, 1 and 2, so the
    // count reaches 3 and the fourth failure gives up, which makes four sends in all. A cancelled
    // request never resends.
    if (gResendCount <= 2 && !cancelled) {
        send();
        ++gResendCount;
        return;
    }
    // Giving up hides the loading view and resets the count, just as a success does.
    hideLoadingView();
    gResendCount = 0;
}

void RegisterSuccessViewController::openButtonTouched() { openProfile(); }

namespace {
// Registers resetForTests with the shared-state reset, so the process-wide count can be returned
// to 0.
[[maybe_unused]] const bool kSharedStateReset =
    base::registerSharedStateReset(&RegisterSuccessViewController::resetForTests);
}  // namespace
