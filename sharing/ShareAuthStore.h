#pragma once
// Where the Qzone and Tencent Weibo client libraries keep a login: under the
// product's names (a prefix, "SNS_SET_QZONE_" or "SNS_SET_QWEIBO_", before the
// library's own name) in the protected credential store. An earlier version
// kept the same names in the user defaults; a value still found there is
// moved into the protected store on its first read, so that no token stays
// in the clear and the login is still found.

#include <memory>
#include <optional>
#include <string>

#include "sdk/AuthStore.h"

class ShareAuthStore : public sdk::AuthStore {
public:
    static constexpr const char* kQzonePrefix = "SNS_SET_QZONE_";
    static constexpr const char* kTencentPrefix = "SNS_SET_QWEIBO_";

    static std::shared_ptr<ShareAuthStore> qzone();
    static std::shared_ptr<ShareAuthStore> tencent();
    explicit ShareAuthStore(std::string prefix) : prefix_(std::move(prefix)) {}

    // The protected store first; else the user default of the same name, moved over.
    std::optional<std::string> get(const std::string& name) const override;
    // An empty value removes the name.
    void set(const std::string& name, const std::string& value) override;
    // From both places.
    void remove(const std::string& name) override;

    const std::string& prefix() const { return prefix_; }

private:
    std::string prefix_;
};
