#pragma once
// The user's login: the server's user dictionary and the OAuth tokens of the
// last login. One object at a time for the process, kept as a keyed archive in
// the protected credential store under "NEWACCOUNT_INFO", so the login
// survives restarts. The user counts as logged in while the object holds an
// access token (even an empty one). Main run loop only.
//
// Callers ask getInstance() each time: after a logout a new, empty object
// takes the place of the old one.

#include <memory>
#include <optional>
#include <string>

#include "base/Value.h"

class UserAccountInfo {
public:
    // Name of the protected entry, and of the user default an earlier version kept it in.
    static constexpr const char* kStoreKey = "NEWACCOUNT_INFO";
    // Posted (no object) when a login is made or lost, so the More menu shows the name.
    static constexpr const char* kRefreshMoreViewNotification = "refreshMoreView";

    // The login object: read from the protected entry (after moving a copy an
    // earlier version left in the user defaults), or a new logged-out object.
    // Never null, also when the stored record is unreadable.
    static std::shared_ptr<UserAccountInfo> getInstance();
    // Tests: forget the object in memory (the stored entry stays), as a restart does.
    static void resetForTests();

    bool isLogin() const { return access_token.has_value(); }
    // The logged-in user's id ("uid" of the user dictionary), or 0 when
    // nobody is logged in or the login names no id above 0.
    long long userId() const;

    // How often the login changed in this process (logged in, logged out,
    // another user or another token): a screen that shows the user's own data
    // compares it with the value it showed that data under. At each change the
    // former login's lists leave the reply cache, and its unread counts and
    // subscription message go.
    static unsigned long loginChanges();

    // Archives the current login object into the protected entry.
    void storeData();
    // Takes "user", "access_token", "token_type", "expires_in" and
    // "refresh_token" from a login reply (a missing key clears the field), then
    // stores. A null dictionary changes nothing.
    void storeDataWithLoginDict(const base::Value& loginDict);
    // Logout: removes the protected entry, forgets the object and drops the
    // favourite lists of the reply cache.
    void delStoreData();

    // "bindStatus" of the user dictionary (0 when absent).
    int getUserType() const;
    void storeUserType(int type);
    void storeUserInfo(base::Value info);
    void storeAccessToken(std::optional<std::string> token);
    void storeToken_type(std::optional<std::string> type);
    void storeExpires_in(base::Value expiresIn);
    void storeRefresh_token(std::optional<std::string> token);

    // The archived form (keys "user", "access_token", "productId", "token_type",
    // "expires_in", "refresh_token") and back; an unreadable form gives a
    // logged-out object.
    base::Value encode() const;
    static std::shared_ptr<UserAccountInfo> decode(const base::Value& archived);
    // An independent copy (dictionary and texts copied, same productId).
    std::shared_ptr<UserAccountInfo> copy() const;

    base::Value userInfo;                      // dictionary or null
    std::optional<std::string> access_token;   // nullopt when logged out
    long long productId = 0;
    std::optional<std::string> token_type;
    base::Value expires_in;                    // as the server sent it
    std::optional<std::string> refresh_token;

private:
    struct Private {};
    // Who is logged in, as text ("" for nobody); a change of it is a change of login.
    std::string loginIdentity() const;
    // Counts a change when the login is now another than the one counted last.
    static void noteLogin(const std::string& identity);

public:
    explicit UserAccountInfo(Private) {}
};
