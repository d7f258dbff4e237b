// The home page: the service's editorial picks (MVs, playlists, advertisements,
// announcements, activities), in the service's order.

#include <algorithm>

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

// At most 10 picks, fewer when "size" asks for fewer.
Reply frontPage(ApiCall& call) {
    constexpr long long kMaxPicks = 10;
    base::Value picks = call.service.catalogue().file("front_page.json");
    return Reply::json(Catalogue::page(picks, 0, std::min(call.size(), kMaxPicks)));
}

}  // namespace service
