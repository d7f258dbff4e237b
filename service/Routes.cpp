/*
 * Lists every API path the service answers, with its access level and handler, in one table that
 * is built once and never changed. Service::Impl stores a pointer to each entry in a map keyed by
 * path when it is constructed. matchRoute finds an entry after dropping leading URL segments, so a
 * path here has no leading slash. callRoute then applies the entry's Access: Open runs the handler
 * at once, App requires the Basic credentials, and User also requires a valid access_token. One
 * handler may sit under several paths, as testEcho does, once Open and once App.
 */
#include "service/Routes.h"

namespace service {

// Returns the same table on every call. Handlers are plain function pointers declared in Routes.h,
// so a new path needs a declaration there, a definition in a *Routes.cpp file and a line here.
const std::vector<Route>& apiRoutes() {
    // A function-local static is initialised once, on the first call, and C++ makes that
    // initialisation thread-safe. Paths must be unique: the route map built from this table keeps
    // the later of two equal paths.
    static const std::vector<Route> routes = {
        // Start-up
        {"common/resources.json", Access::Open, &commonResources},
        {"operators/network.json", Access::Open, &operatorsNetwork},
        {"account/message_notify.json", Access::App, &messageNotify},
        {"tools/device/change_uniqueid.json", Access::Open, &changeUniqueId},
        {"apns/bind.json", Access::Open, &apnsBind},  // the client binds before any login, without credentials
        {"apns/badge/setting.json", Access::Open, &apnsBadgeSetting},  // as the bind, with or without a login
        {"apns/setting.json", Access::Open, &apnsSetting},              // the reception settings, likewise
        // Account
        {"account/login.json", Access::App, &accountLogin},
        {"product/send_code.json", Access::Open, &sendCode},
        {"account/reset/password.json", Access::Open, &resetPassword},
        {"account/logout.json", Access::User, &accountLogout},
        {"account/change/password.json", Access::User, &changePassword},
        {"account/bind_email.json", Access::User, &bindEmail},
        {"account/forgot/password.json", Access::Open, &forgotPassword},
        // Feedback (sent without a login) and the free-traffic profile
        {"common/feedback.json", Access::Open, &commonFeedback},
        {"downloads/ios-config", Access::Open, &downloadsIosConfig},
        // MV tab
        {"video/get_mv_areas.json", Access::Open, &mvAreas},
        {"video/list.json", Access::Open, &videoList},
        // Chart tab
        {"qchart/get_qchart_areas.json", Access::Open, &qchartAreas},
        {"qchart/show.json", Access::Open, &qchartShow},
        {"qchart/period.json", Access::Open, &qchartPeriod},
        // MV detail page
        {"video/show.json", Access::Open, &videoShow},
        // Artist pages and subscriptions
        {"artist/show.json", Access::App, &artistShow},
        {"video/list_by_artist.json", Access::App, &videoListByArtist},
        {"artist/subscribe/create.json", Access::User, &artistSubscribeCreate},
        {"artist/subscribe/delete.json", Access::User, &artistSubscribeDelete},
        {"artist/subscribe/me.json", Access::User, &artistSubscribeMe},
        {"box/subscribe/me.json", Access::User, &boxSubscribeMe},
        {"artist/subscribe/create_batch.json", Access::User, &artistSubscribeCreateBatch},
        {"suggestions/sug_artist.json", Access::App, &suggestionsArtist},
        // Search
        {"search/top_keyword.json", Access::Open, &searchTopKeyword},
        {"search/video.json", Access::Open, &searchVideo},
        {"search/artist.json", Access::App, &searchArtist},
        // Playlists tab
        {"playlist/list.json", Access::Open, &playlistList},
        // Home page
        {"suggestions/front_page.json", Access::Open, &frontPage},
        // The player
        {"playlist/show.json", Access::Open, &playlistShow},
        {"video/statistics.json", Access::Open, &videoStatistics},
        // Item actions
        {"video/favorites/create.json", Access::User, &videoFavoritesCreate},
        {"playlist/favorites/create.json", Access::User, &playlistFavoritesCreate},
        {"download/video.json", Access::Open, &downloadVideo},
        // Favourites and own 澜单
        {"video/favorites.json", Access::User, &videoFavorites},
        {"playlist/favorites.json", Access::User, &playlistFavorites},
        {"video/favorites/create_batch.json", Access::User, &videoFavoritesCreateBatch},
        {"playlist/favorites/create_batch.json", Access::User, &playlistFavoritesCreateBatch},
        {"video/favorites/delete.json", Access::User, &videoFavoritesDelete},
        {"playlist/favorites/delete.json", Access::User, &playlistFavoritesDelete},
        {"playlist/me.json", Access::User, &playlistMe},
        {"playlist/create_batch.json", Access::User, &playlistCreateBatch},
        {"playlist/create.json", Access::User, &playlistCreate},
        {"playlist/add_video.json", Access::User, &playlistAddVideo},
        {"playlist/update.json", Access::User, &playlistUpdate},
        {"playlist/delete.json", Access::User, &playlistDelete},
        // Tests of the HTTP client
        {"test/echo.json", Access::Open, &testEcho},
        {"test/echo_auth.json", Access::App, &testEcho},
        {"test/redirect.json", Access::Open, &testRedirect},
    };
    // The table has static storage and is never resized, so the Route pointers the service keeps
    // from it stay valid for the life of the program.
    return routes;
}

}  // namespace service
