// Play statistics: the player reports the start of an MV ("progress" 0) and
// then each threshold it passes; the reply names the thresholds still wanted
// and the text its token is made from (service/data/statistics.json).

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

Reply videoStatistics(ApiCall& call) {
    if (!call.has("id") || !call.has("progress")) return Reply::error(20001, "id or progress is missing", "参数错误");
    return Reply::json(call.service.catalogue().file("statistics.json"));
}

}  // namespace service
