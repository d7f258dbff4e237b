#include "service/Accounts.h"

#include <openssl/rand.h>

#include <cstdio>

#include "service/Catalogue.h"

namespace service {

Accounts::Accounts(const Catalogue& catalogue) : catalogue_(catalogue) {}

std::string Accounts::login(const std::string& email, const std::string& password) {
    for (const auto& u : catalogue_.users().items()) {
        if (u.stringValue("email") == email && u.stringValue("password") == password) {
            return issueToken(u.longLongValue("id"));
        }
    }
    return {};
}

std::string Accounts::issueToken(long long userId) {
    unsigned char raw[16];
    if (RAND_bytes(raw, sizeof raw) != 1) {
        for (auto& b : raw) b = static_cast<unsigned char>(++counter_ * 131);
    }
    std::string token;
    char hex[3];
    for (unsigned char b : raw) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        token += hex;
    }
    std::lock_guard<std::mutex> lock(mu_);
    tokens_[token] = userId;
    return token;
}

base::Value Accounts::userForToken(const std::string& token) const {
    long long id;
    {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = tokens_.find(token);
        if (token.empty() || it == tokens_.end()) return {};
        id = it->second;
    }
    for (const auto& u : catalogue_.users().items()) {
        if (u.longLongValue("id") == id) return u;
    }
    return {};
}

void Accounts::revoke(const std::string& token) {
    std::lock_guard<std::mutex> lock(mu_);
    tokens_.erase(token);
}

void Accounts::revokeAll() {
    std::lock_guard<std::mutex> lock(mu_);
    tokens_.clear();
}

}  // namespace service
