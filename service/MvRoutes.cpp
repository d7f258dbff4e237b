// The MV tab: regions and the paged MV list of a region.

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

Reply mvAreas(ApiCall& call) { return Reply::json(call.service.catalogue().areas()); }

// {"videos": one page, "totalCount": MVs in the area}. An empty area lists every MV.
Reply videoList(ApiCall& call) {
    base::Value all = call.service.catalogue().mvsInArea(call.param("area"));
    return Reply::json(base::Value::dict({
        {"videos", Catalogue::page(all, call.offset(), call.size())},
        {"totalCount", static_cast<long long>(all.size())},
    }));
}

}  // namespace service
