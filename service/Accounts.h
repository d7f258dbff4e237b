#pragma once
// Users, login tokens and the account state of the stand-in: passwords changed
// by a reset or by the user, site e-mail accounts bound to mobile accounts,
// the SMS codes sent (an outbox tests and the shell read) and the times of
// the reset mails. Users come from users.json; what changes lives here until
// reset(). What a user keeps beyond the account is in UserStore. Thread-safe.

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
    // none, and for an empty name), with the changes of this run: a mobile
    // account bound to a site account carries its address and "bindStatus" 3,
    // and the site account's address finds the mobile account.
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
    // ---- Password change ----
    enum class ChangeResult { Done, WrongPassword, BadPassword };
    // Sets a new password of 4 to 20 characters when `current` is the user's
    // password (an empty one never is); tokens stay valid.
    ChangeResult changePassword(long long userId, const std::string& current, const std::string& next);

    // ---- Binding a site e-mail account to a mobile account ----
    // Bound: the mobile account takes the site account's address and
    // password; Merged: the site account is bound to a mobile account already;
    // Failed: no site account has the address (blanks around it do not
    // count), or the password is not its own; NotMobileOnly: the caller's
    // account has an address already. The same binding asked again answers Bound.
    enum class BindResult { Bound, Merged, Failed, NotMobileOnly };
    BindResult bindEmail(long long mobileUserId, const std::string& email, const std::string& password);

    // ---- Password reset by e-mail ----
    enum class MailResult { Sent, UnknownEmail, TooSoon };
    // Records a reset mail to a registered address; refused within the
    // interval since the last mail to that address. *nextActionTime: the
    // earliest time of the next mail, in milliseconds since 1970.
    MailResult sendResetMail(const std::string& email, long long* nextActionTime = nullptr);
    // Addresses reset mails went to, oldest first.
    std::vector<std::string> mailOutbox() const;
    // Seconds between two reset mails to one address (60).
    int mailInterval() const;
    void setMailInterval(int seconds);

    // The stand-in's wall clock in seconds since 1970 (the system's until
    // set; passTime moves it too). Tests and the shell set it to the client's.
    double wallNow() const;
    void setWallClock(double secondsSince1970);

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
    double now() const;                                      // call with mu_ held
    std::string passwordOf(const base::Value& user) const;  // call with mu_ held
    // The fixture user with this run's binding laid over it (a copy); call with mu_ held.
    base::Value withChanges(const base::Value& user) const;
    // Whether a site account was bound to a mobile account in this run; call with mu_ held.
    bool absorbed(long long siteId) const;

    const Catalogue& catalogue_;
    mutable std::mutex mu_;
    std::map<std::string, long long> tokens_;
    std::map<long long, std::string> passwords_;  // changed by a reset, a change or a binding
    std::map<long long, base::Value> bindings_;   // mobile user id -> the site account bound to it
    std::map<std::string, PendingCode> codes_;    // by phone
    std::map<std::string, double> lastCodeAt_;    // by phone
    std::vector<Sms> outbox_;
    std::map<std::string, double> lastMailAt_;  // by address
    std::vector<std::string> mailOutbox_;
    int mailInterval_ = 60;
    int codeInterval_ = 60;
    double codeLifetime_ = 600;
    double clockOffset_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    double wallAtStart_ =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    unsigned long long counter_ = 0;
};

}  // namespace service
