#pragma once
// Users, login tokens and the account state of the stand-in: passwords changed
// by a reset and the SMS codes sent (an outbox tests and the shell read).
// Users come from users.json; what changes lives here until reset(). What a
// user keeps beyond the account is in UserStore. Thread-safe.

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Value.h"

namespace service {

class Catalogue;

class Accounts {
public:
    explicit Accounts(const Catalogue& catalogue);

    // The user whose phone number or e-mail address is `username` (null when
    // none, and for an empty name).
    base::Value findUser(const std::string& username) const;
    // The user dictionary of replies: "uid", "phone", "nickName", "email",
    // "bindStatus"; never the password.
    static base::Value publicUser(const base::Value& user);

    // A new access token for a phone number (or e-mail) and its current
    // password, or "" when they do not match.
    std::string login(const std::string& username, const std::string& password);
    // 32 random hexadecimal digits (tokens are made of them).
    std::string randomToken();
    // Issues a token for a user id without a password (tests).
    std::string issueToken(long long userId);
    // The user dictionary of a valid token, or null.
    base::Value userForToken(const std::string& token) const;
    bool isValid(const std::string& token) const { return !userForToken(token).isNull(); }
    // The token is gone: the next request with it gets error 20314.
    void revoke(const std::string& token);
    void revokeAll();

    // ---- Password reset by SMS ----
    struct Sms {
        std::string phone;
        std::string code;
        std::string type;
    };
    enum class CodeResult { Sent, UnknownPhone, TooSoon };
    // Sends a fresh six-digit code to a user's phone, replacing any earlier
    // one; refused for a phone no user has and within the interval since the
    // last code to that phone (*waitSeconds: what is left of it).
    CodeResult sendCode(const std::string& phone, const std::string& type, int* waitSeconds = nullptr);
    enum class ResetResult { Done, UnknownPhone, WrongCode, ExpiredCode, BadPassword };
    // Sets a new password of 4 to 20 characters with the code last sent to the
    // phone; a used code is gone.
    ResetResult resetPassword(const std::string& phone, const std::string& code, const std::string& password);
    // Every SMS sent, oldest first.
    std::vector<Sms> outbox() const;
    // Seconds between two codes to one phone (60), and how long a code is valid (600).
    int codeInterval() const;
    void setCodeInterval(int seconds);
    void setCodeLifetime(double seconds);
    // Moves the stand-in's own clock (intervals and code lifetimes) forward.
    void passTime(double seconds);

    // Back to the fixtures: no tokens, passwords or codes of this run.
    void reset();

private:
    struct PendingCode {
        std::string code;
        double sentAt = 0;
    };
    double now() const;
    std::string passwordOf(const base::Value& user) const;  // call with mu_ held

    const Catalogue& catalogue_;
    mutable std::mutex mu_;
    std::map<std::string, long long> tokens_;
    std::map<long long, std::string> passwords_;  // changed by a reset
    std::map<std::string, PendingCode> codes_;    // by phone
    std::map<std::string, double> lastCodeAt_;    // by phone
    std::vector<Sms> outbox_;
    int codeInterval_ = 60;
    double codeLifetime_ = 600;
    double clockOffset_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    unsigned long long counter_ = 0;
};

}  // namespace service
