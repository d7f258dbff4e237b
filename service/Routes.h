#pragma once
// The API paths the stand-in answers. A path is one line in the table of
// Routes.cpp plus its handler (declared below, defined in a *Routes.cpp file).
// Any prefix before the API path is accepted ("/v1/video/list.json" answers as
// "video/list.json").

#include <string>
#include <vector>

#include "base/Value.h"
#include "net/Headers.h"

namespace service {

class Service;
struct LoggedRequest;

// What a handler answers. JSON replies carry the "Network-Type" header.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    net::Headers headers;
    // Sends the headers and no body, then closes: a dropped connection.
    bool dropConnection = false;
    // Answers only once Service::releaseHeld() lets held requests go on.
    bool hold = false;

    // The service's success form: the payload itself, as JSON.
    static Reply json(const base::Value& payload);
    // The service's error form {"error", "error_code", "display_message"}.
    static Reply error(int code, const std::string& error, const std::string& displayMessage);
};

// One API request as a handler sees it.
struct ApiCall {
    Service& service;
    const LoggedRequest& request;
    std::string apiPath;  // "video/list.json"
    base::Value user;     // the user of a valid "access_token", or null

    // Form (and query) fields, decoded.
    bool has(const std::string& key) const;
    std::string param(const std::string& key) const;
    long long intParam(const std::string& key, long long fallback = 0) const;
    // "offset" (below 0 counts as 0) and "size" (20 when absent).
    long long offset() const;
    long long size() const;
};

// Who may call a path:
//  Open: anyone.
//  App:  needs the application's Basic credentials; an "access_token" that is
//        sent must be valid (else error 20314).
//  User: as App, and a valid "access_token" is required.
enum class Access { Open, App, User };

using Handler = Reply (*)(ApiCall&);

struct Route {
    const char* path;
    Access access;
    Handler handler;
};

const std::vector<Route>& apiRoutes();

// An artist as the artist replies carry it: "subCount" from the per-user
// store and "sub" for the user of the call (false without one). ArtistRoutes.cpp.
base::Value artistForUser(ApiCall& call, const base::Value& artist);

// ---- Handlers ----
// Start-up (StartupRoutes.cpp)
Reply commonResources(ApiCall&);
Reply operatorsNetwork(ApiCall&);
Reply messageNotify(ApiCall&);
Reply changeUniqueId(ApiCall&);
Reply apnsBind(ApiCall&);
Reply apnsBadgeSetting(ApiCall&);
Reply apnsSetting(ApiCall&);
// Account (AccountRoutes.cpp)
Reply accountLogin(ApiCall&);
Reply accountLogout(ApiCall&);
Reply sendCode(ApiCall&);
Reply resetPassword(ApiCall&);
Reply changePassword(ApiCall&);
Reply bindEmail(ApiCall&);
Reply forgotPassword(ApiCall&);
// Feedback and the free-traffic profile (FeedbackRoutes.cpp)
Reply commonFeedback(ApiCall&);
Reply downloadsIosConfig(ApiCall&);
// MV tab (MvRoutes.cpp)
Reply mvAreas(ApiCall&);
Reply videoList(ApiCall&);
// Chart tab (ChartRoutes.cpp)
Reply qchartAreas(ApiCall&);
Reply qchartShow(ApiCall&);
Reply qchartPeriod(ApiCall&);
// MV detail page (DetailRoutes.cpp)
Reply videoShow(ApiCall&);
// Artist pages and subscriptions (ArtistRoutes.cpp)
Reply artistShow(ApiCall&);
Reply videoListByArtist(ApiCall&);
Reply artistSubscribeCreate(ApiCall&);
Reply artistSubscribeDelete(ApiCall&);
Reply artistSubscribeMe(ApiCall&);
Reply boxSubscribeMe(ApiCall&);
Reply artistSubscribeCreateBatch(ApiCall&);
Reply suggestionsArtist(ApiCall&);
// Search (SearchRoutes.cpp)
Reply searchTopKeyword(ApiCall&);
Reply searchVideo(ApiCall&);
Reply searchArtist(ApiCall&);  // ArtistRoutes.cpp, with the finder's filters
// The keyword of a search call as typed (SearchRoutes.cpp).
std::string searchKeyword(const ApiCall&);
// Home page (HomeRoutes.cpp)
Reply frontPage(ApiCall&);
// The 澜单 list and one 澜单 (PlaylistShowRoutes.cpp), play statistics (StatisticsRoutes.cpp)
Reply playlistList(ApiCall&);
Reply playlistShow(ApiCall&);
// A catalogue 澜单 as lists carry it: "id", "title", "thumbnailPic", "videoCount".
base::Value playlistListEntry(const base::Value& playlist);
Reply videoStatistics(ApiCall&);
// Favourites and the download consent (ItemActionRoutes.cpp)
Reply videoFavoritesCreate(ApiCall&);
Reply playlistFavoritesCreate(ApiCall&);
Reply downloadVideo(ApiCall&);
// Favourites and own 澜单 (LibraryRoutes.cpp)
Reply videoFavorites(ApiCall&);
Reply playlistFavorites(ApiCall&);
Reply videoFavoritesCreateBatch(ApiCall&);
Reply playlistFavoritesCreateBatch(ApiCall&);
Reply videoFavoritesDelete(ApiCall&);
Reply playlistFavoritesDelete(ApiCall&);
Reply playlistMe(ApiCall&);
Reply playlistCreateBatch(ApiCall&);
Reply playlistCreate(ApiCall&);
Reply playlistAddVideo(ApiCall&);
// Saving and deleting own 澜单 (OwnPlaylistRoutes.cpp)
Reply playlistUpdate(ApiCall&);
Reply playlistDelete(ApiCall&);
// For tests of the HTTP client (TestRoutes.cpp)
Reply testEcho(ApiCall&);
Reply testRedirect(ApiCall&);

}  // namespace service
