#include "service/Accounts.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "service/Catalogue.h"

namespace service {

namespace {

size_t characterCount(const std::string& utf8) {
    return static_cast<size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

Accounts::Accounts(const Catalogue& catalogue) : catalogue_(catalogue) {}

double Accounts::now() const {
    std::chrono::duration<double> run = std::chrono::steady_clock::now() - start_;
    return run.count() + clockOffset_;
}

base::Value Accounts::findUser(const std::string& username) const {
    if (username.empty()) return {};
    for (const auto& u : catalogue_.users().items()) {
        if (u.stringValue("phone") == username || u.stringValue("email") == username) return u;
    }
    return {};
}

base::Value Accounts::publicUser(const base::Value& user) {
    return base::Value::dict({{"uid", user.longLongValue("id")},
                              {"phone", user.stringValue("phone")},
                              {"nickName", user.stringValue("nickName")},
                              {"email", user.stringValue("email")},
                              {"bindStatus", user.intValue("bindStatus")}});
}

std::string Accounts::passwordOf(const base::Value& user) const {
    auto it = passwords_.find(user.longLongValue("id"));
    return it != passwords_.end() ? it->second : user.stringValue("password");
}

std::string Accounts::login(const std::string& username, const std::string& password) {
    base::Value user = findUser(username);
    if (user.isNull()) return {};
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (passwordOf(user) != password) return {};
    }
    return issueToken(user.longLongValue("id"));
}

std::string Accounts::randomToken() {
    std::vector<unsigned char> raw(16);
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) {
        std::lock_guard<std::mutex> lock(mu_);
        for (auto& b : raw) b = static_cast<unsigned char>(++counter_ * 131);
    }
    std::string out;
    char hex[3];
    for (unsigned char b : raw) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        out += hex;
    }
    return out;
}

std::string Accounts::issueToken(long long userId) {
    std::string token = randomToken();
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

Accounts::CodeResult Accounts::sendCode(const std::string& phone, const std::string& type, int* waitSeconds) {
    if (phone.empty() || findUser(phone).stringValue("phone") != phone) return CodeResult::UnknownPhone;
    // Six decimal digits, evenly drawn.
    unsigned int value = 0;
    do {
        unsigned char raw[4];
        if (RAND_bytes(raw, sizeof raw) != 1) {
            std::lock_guard<std::mutex> lock(mu_);
            value = static_cast<unsigned int>((++counter_ * 7919) % 1000000);
            break;
        }
        value = (unsigned(raw[0]) << 24 | unsigned(raw[1]) << 16 | unsigned(raw[2]) << 8 | raw[3]) & 0xFFFFFu;
    } while (value >= 1000000);
    char code[8];
    std::snprintf(code, sizeof code, "%06u", value);

    std::lock_guard<std::mutex> lock(mu_);
    const double t = now();
    auto last = lastCodeAt_.find(phone);
    if (last != lastCodeAt_.end() && t - last->second < codeInterval_) {
        if (waitSeconds) *waitSeconds = static_cast<int>(std::ceil(codeInterval_ - (t - last->second)));
        return CodeResult::TooSoon;
    }
    lastCodeAt_[phone] = t;
    codes_[phone] = {code, t};
    outbox_.push_back({phone, code, type});
    return CodeResult::Sent;
}

Accounts::ResetResult Accounts::resetPassword(const std::string& phone, const std::string& code,
                                              const std::string& password) {
    base::Value user = findUser(phone);
    if (phone.empty() || user.stringValue("phone") != phone) return ResetResult::UnknownPhone;
    std::lock_guard<std::mutex> lock(mu_);
    auto pending = codes_.find(phone);
    if (pending == codes_.end() || pending->second.code != code) return ResetResult::WrongCode;
    if (now() - pending->second.sentAt > codeLifetime_) {
        codes_.erase(pending);
        return ResetResult::ExpiredCode;
    }
    const size_t length = characterCount(password);
    if (length < 4 || length > 20) return ResetResult::BadPassword;  // the code stays for a second try
    codes_.erase(pending);
    passwords_[user.longLongValue("id")] = password;
    return ResetResult::Done;
}

std::vector<Accounts::Sms> Accounts::outbox() const {
    std::lock_guard<std::mutex> lock(mu_);
    return outbox_;
}

int Accounts::codeInterval() const {
    std::lock_guard<std::mutex> lock(mu_);
    return codeInterval_;
}

void Accounts::setCodeInterval(int seconds) {
    std::lock_guard<std::mutex> lock(mu_);
    codeInterval_ = std::max(0, seconds);
}

void Accounts::setCodeLifetime(double seconds) {
    std::lock_guard<std::mutex> lock(mu_);
    codeLifetime_ = seconds;
}

void Accounts::passTime(double seconds) {
    std::lock_guard<std::mutex> lock(mu_);
    clockOffset_ += seconds;
}

void Accounts::reset() {
    std::lock_guard<std::mutex> lock(mu_);
    tokens_.clear();
    passwords_.clear();
    codes_.clear();
    lastCodeAt_.clear();
    outbox_.clear();
    codeInterval_ = 60;
    codeLifetime_ = 600;
}

}  // namespace service
