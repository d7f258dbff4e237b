// One MV by its id, as the detail page and the player fetch it.

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

Reply videoShow(ApiCall& call) {
    if (!call.has("id")) return Reply::error(20001, "id is missing", "参数错误");
    base::Value mv = call.service.catalogue().mv(call.intParam("id"));
    if (mv.isNull()) return Reply::error(20201, "video not found", "该MV不存在");
    return Reply::json(mv);
}

}  // namespace service
