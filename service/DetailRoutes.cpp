// The MV detail page: one MV's full record with its related MVs.

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

// The record of "id" with "relatedVideos" (list rows); an unknown id is an error.
Reply videoShow(ApiCall& call) {
    const long long id = call.intParam("id", -1);
    base::Value mv = call.service.catalogue().mv(id);
    if (mv.isNull()) return Reply::error(20404, "video not found", "对不起，您所访问的视频已不存在!");
    base::Value record = mv.deepCopy();
    record.set("relatedVideos", call.service.catalogue().relatedMvs(id));
    return Reply::json(record);
}

}  // namespace service
