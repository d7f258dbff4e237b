#pragma once
// Where a library keeps the values of a login that the caller names: the
// library reads and writes them by its own short names ("TOKEN", "DATE"...),
// and the caller's store decides where each lives. The default store keeps
// them in the protected credential store under a prefix the caller gives,
// so that the prefix "APP_QQ_" stores "TOKEN" as "APP_QQ_TOKEN".
// A value that cannot be read counts as none.

#include <memory>
#include <optional>
#include <string>

namespace sdk {

class AuthStore {
public:
    virtual ~AuthStore() = default;
    virtual std::optional<std::string> get(const std::string& name) const = 0;
    virtual void set(const std::string& name, const std::string& value) = 0;
    virtual void remove(const std::string& name) = 0;
};

class CredentialAuthStore : public AuthStore {
public:
    explicit CredentialAuthStore(std::string prefix) : prefix_(std::move(prefix)) {}
    std::optional<std::string> get(const std::string& name) const override;
    void set(const std::string& name, const std::string& value) override;
    void remove(const std::string& name) override;
    const std::string& prefix() const { return prefix_; }

private:
    std::string prefix_;
};

}  // namespace sdk
