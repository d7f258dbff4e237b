/*
 * Keeps the mutable account state over the fixture users of the Catalogue: tokens, changed
 * passwords, e-mail bindings, SMS codes and reset mails. Every member that touches state takes
 * mu_. The private helpers (now, passwordOf, withChanges, absorbed) expect it held. findUser and
 * randomToken may lock mu_ themselves, so callers run them before taking the lock, because
 * std::mutex cannot be locked twice by one thread. Time comes from a steady clock plus a test
 * offset, and the wall clock is derived from that same value.
 */
#include "service/Accounts.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/TextTrim.h"
#include "service/Catalogue.h"

namespace service {

namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). "密码" is six bytes but counts
// 2, so the 4 to 20 limit is in characters.
size_t characterCount(const std::string& utf8) {
    return static_cast<size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

Accounts::Accounts(const Catalogue& catalogue) : catalogue_(catalogue) {}

// passTime adds to clockOffset_, so intervals and code lifetimes see skipped time without any real
// waiting.
double Accounts::now() const {
    std::chrono::duration<double> run = std::chrono::steady_clock::now() - start_;
    return run.count() + clockOffset_;
}

base::Value Accounts::findUser(const std::string& username) const {
    if (username.empty()) return {};
    std::lock_guard<std::mutex> lock(mu_);
    // The walk skips absorbed site accounts. A bound address therefore matches only the mobile
    // account, whose copy carries that address through withChanges.
    for (const auto& u : catalogue_.users().items()) {
        // A site account bound in this run answers as the mobile account it went into.
        if (absorbed(u.longLongValue("id"))) continue;
        base::Value user = withChanges(u);
        if (user.stringValue("phone") == username || user.stringValue("email") == username) return user;
    }
    return {};
}

base::Value Accounts::withChanges(const base::Value& user) const {
    auto bound = bindings_.find(user.longLongValue("id"));
    if (bound == bindings_.end()) return user;
    // A deep copy is changed so that the catalogue's fixture user stays untouched.
    base::Value changed = user.deepCopy();
    changed.set("email", bound->second.stringValue("email"));
    changed.set("bindStatus", 3);
    return changed;
}

bool Accounts::absorbed(long long siteId) const {
    for (const auto& [mobile, site] : bindings_)
        if (site.longLongValue("id") == siteId) return true;
    return false;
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
    // A password set in this run wins over the fixture's "password" field.
    return it != passwords_.end() ? it->second : user.stringValue("password");
}

std::string Accounts::login(const std::string& username, const std::string& password) {
    // findUser takes mu_ itself, so it runs before the lock below.
    base::Value user = findUser(username);
    if (user.isNull()) return {};
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (passwordOf(user) != password) return {};
    }
    // issueToken is called after the scope closes, because it takes mu_ again.
    return issueToken(user.longLongValue("id"));
}

std::string Accounts::randomToken() {
    std::vector<unsigned char> raw(16);
    // When RAND_bytes fails, the sixteen bytes are filled from the shared counter under mu_
    // instead.
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) {
        std::lock_guard<std::mutex> lock(mu_);
        for (auto& b : raw) b = static_cast<unsigned char>(++counter_ * 131);
    }
    std::string out;
    char hex[3];
    for (unsigned char b : raw) {
        // Each byte becomes two lowercase hex digits, so sixteen bytes give a 32-character token.
        std::snprintf(hex, sizeof hex, "%02x", b);
        out += hex;
    }
    return out;
}

std::string Accounts::issueToken(long long userId) {
    // The token is drawn before locking, since randomToken may take mu_ itself.
    std::string token = randomToken();
    std::lock_guard<std::mutex> lock(mu_);
    tokens_[token] = userId;
    return token;
}

base::Value Accounts::userForToken(const std::string& token) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = tokens_.find(token);
    // An empty token is refused even if the map held it. A token whose user is missing from the
    // catalogue also yields null.
    if (token.empty() || it == tokens_.end()) return {};
    for (const auto& u : catalogue_.users().items()) {
        if (u.longLongValue("id") == it->second) return withChanges(u);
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
    // findUser also matches e-mail addresses, so the phone comparison refuses a username that is
    // an address.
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
        // Masking to 20 bits gives 0 to 1048575. Values of 1000000 and up are drawn again, so
        // every six-digit code is equally likely.
        value = (unsigned(raw[0]) << 24 | unsigned(raw[1]) << 16 | unsigned(raw[2]) << 8 | raw[3]) & 0xFFFFFu;
    } while (value >= 1000000);
    char code[8];
    std::snprintf(code, sizeof code, "%06u", value);

    std::lock_guard<std::mutex> lock(mu_);
    const double t = now();
    auto last = lastCodeAt_.find(phone);
    // The interval is checked only after a code is drawn. A refused request leaves the earlier
    // code, its send time and the outbox as they were.
    if (last != lastCodeAt_.end() && t - last->second < codeInterval_) {
        if (waitSeconds) *waitSeconds = static_cast<int>(std::ceil(codeInterval_ - (t - last->second)));
        return CodeResult::TooSoon;
    }
    lastCodeAt_[phone] = t;
    // A new code replaces the phone's earlier one, which stops working at once.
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
    // A wrong code keeps the pending one, so the user can try again until it expires.
    if (pending == codes_.end() || pending->second.code != code) return ResetResult::WrongCode;
    // With a lifetime of 600, a code sent at time 0 still works at 600 and is expired and removed
    // at 600.5.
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

Accounts::ChangeResult Accounts::changePassword(long long userId, const std::string& current,
                                                const std::string& next) {
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& u : catalogue_.users().items()) {
        if (u.longLongValue("id") != userId) continue;
        // The current password is checked before the new one's length, so a wrong current password
        // answers WrongPassword even when the new one is too short.
        if (current.empty() || passwordOf(u) != current) return ChangeResult::WrongPassword;
        const size_t length = characterCount(next);
        if (length < 4 || length > 20) return ChangeResult::BadPassword;
        passwords_[userId] = next;
        return ChangeResult::Done;
    }
    // An id with no catalogue user answers WrongPassword too.
    return ChangeResult::WrongPassword;
}

Accounts::BindResult Accounts::bindEmail(long long mobileUserId, const std::string& email,
                                         const std::string& password) {
    // The service reads the address without the blanks a user may have typed around it.
    const std::string address = base::trimmingWhitespaceAndNewlines(email);
    std::lock_guard<std::mutex> lock(mu_);
    base::Value mobile, site;
    for (const auto& u : catalogue_.users().items()) {
        // The mobile account is read with its binding applied, while the site account is the raw
        // fixture.
        if (u.longLongValue("id") == mobileUserId) mobile = withChanges(u);
        if (!address.empty() && u.stringValue("email") == address) site = u;
    }
    // The same binding asked again (its first reply lost on the way) answers as the first time.
    auto earlier = bindings_.find(mobileUserId);
    const bool again = earlier != bindings_.end() && !site.isNull() &&
                       earlier->second.longLongValue("id") == site.longLongValue("id");
    // A repeated binding has "bindStatus" 3 after withChanges, so it is let past this check.
    if (!again && (mobile.isNull() || mobile.intValue("bindStatus") != 1)) return BindResult::NotMobileOnly;
    // The password is checked first: whether an address is merged is told only to its owner.
    if (site.isNull() || password.empty() || passwordOf(site) != password) return BindResult::Failed;
    if (again) return BindResult::Bound;
    // A site account with a phone of its own, or one already absorbed in this run, is reported
    // Merged and left unbound.
    if (!site.stringValue("phone").empty() || absorbed(site.longLongValue("id"))) return BindResult::Merged;
    bindings_[mobileUserId] = site;
    // The mobile account takes the site account's current password, including one changed in this
    // run.
    passwords_[mobileUserId] = passwordOf(site);
    return BindResult::Bound;
}

Accounts::MailResult Accounts::sendResetMail(const std::string& email, long long* nextActionTime) {
    base::Value user = findUser(email);
    if (email.empty() || user.stringValue("email") != email) return MailResult::UnknownEmail;
    std::lock_guard<std::mutex> lock(mu_);
    const double t = now();
    auto last = lastMailAt_.find(email);
    if (last != lastMailAt_.end() && t - last->second < mailInterval_) return MailResult::TooSoon;
    lastMailAt_[email] = t;
    mailOutbox_.push_back(email);
    // For example, with a wall clock of 1000.0 seconds and an interval of 60, this gives 1060000
    // milliseconds.
    if (nextActionTime) *nextActionTime = static_cast<long long>(std::llround((wallAtStart_ + t + mailInterval_) * 1000));
    return MailResult::Sent;
}

std::vector<std::string> Accounts::mailOutbox() const {
    std::lock_guard<std::mutex> lock(mu_);
    return mailOutbox_;
}

int Accounts::mailInterval() const {
    std::lock_guard<std::mutex> lock(mu_);
    return mailInterval_;
}

void Accounts::setMailInterval(int seconds) {
    std::lock_guard<std::mutex> lock(mu_);
    mailInterval_ = std::max(0, seconds);
}

double Accounts::wallNow() const {
    std::lock_guard<std::mutex> lock(mu_);
    return wallAtStart_ + now();
}

void Accounts::setWallClock(double secondsSince1970) {
    std::lock_guard<std::mutex> lock(mu_);
    // wallAtStart_ is chosen so that wallNow returns the given time at this moment and then
    // advances with now(), passTime included.
    wallAtStart_ = secondsSince1970 - now();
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

// The interval and lifetime go back to their defaults. The clock offset, the wall clock and the
// counter are not changed.
void Accounts::reset() {
    std::lock_guard<std::mutex> lock(mu_);
    tokens_.clear();
    passwords_.clear();
    bindings_.clear();
    codes_.clear();
    lastCodeAt_.clear();
    outbox_.clear();
    lastMailAt_.clear();
    mailOutbox_.clear();
    mailInterval_ = 60;
    codeInterval_ = 60;
    codeLifetime_ = 600;
}

}  // namespace service
