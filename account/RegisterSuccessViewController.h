#pragma once
// The free-traffic state asked of the server again ("operators/network.json"
// on the plain API host, without a token), its two flags taken as the launch
// takes them, with three resends on a count that the whole process shares;
// and the opening of the free-traffic network profile in the browser. The
// profile is fetched over HTTPS (its certificate checked): a device
// configuration fetched in the clear could be swapped on the way.

#include <memory>
#include <string>

#include "base/Value.h"
#include "core/DataRequest.h"
#include "ui/BaseViewController.h"

class RegisterSuccessViewController : public BaseViewController {
public:
    static constexpr const char* kNetworkPath = "operators/network.json";
    static constexpr const char* kProfilePath = "downloads/ios-config";

    RegisterSuccessViewController();
    ~RegisterSuccessViewController() override;
    std::string className() const override { return "RegisterSuccessViewController"; }

    // The profile's address on the API host.
    static std::string profileAddress();
    // Hands the profile's address to the system, which offers to install it.
    static void openProfile();
    // Resends made so far, shared by every instance; 0 after an answer or giving up.
    static int resendCount();
    static void resetForTests();

    void refreshRegisterSuccessView();
    void freeTrafficSuccess(const base::Value& reply);
    void freeTrafficError(const std::shared_ptr<net::Request>& failed);
    void openButtonTouched();

    DataRequest* dataRequest() const { return dataRequest_.get(); }

private:
    void send();

    std::unique_ptr<DataRequest> dataRequest_;
};
