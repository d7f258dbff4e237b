#pragma once
// Users and login tokens of the stand-in. Users come from users.json;
// tokens are issued by login() and stay valid until revoked. Thread-safe.

#include <map>
#include <mutex>
#include <string>

#include "base/Value.h"

namespace service {

class Catalogue;

class Accounts {
public:
    explicit Accounts(const Catalogue& catalogue);

    // A new access token for a user/password pair, or "" when they do not match.
    std::string login(const std::string& email, const std::string& password);
    // Issues a token for a user id without a password (tests).
    std::string issueToken(long long userId);
    // The user dictionary of a valid token, or null.
    base::Value userForToken(const std::string& token) const;
    bool isValid(const std::string& token) const { return !userForToken(token).isNull(); }
    // The token is gone: the next request with it gets error 20314.
    void revoke(const std::string& token);
    void revokeAll();

private:
    const Catalogue& catalogue_;
    mutable std::mutex mu_;
    std::map<std::string, long long> tokens_;
    unsigned long long counter_ = 0;
};

}  // namespace service
