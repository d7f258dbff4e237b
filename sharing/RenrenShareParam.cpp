/*
 * Adds the share's type and url form fields, each only when set.
 */
#include "sharing/RenrenShareParam.h"

void RenrenShareParam::addParams(net::FormFields& params) const {
    if (type_) params.emplace_back("type", *type_);
    if (url_) params.emplace_back("url", *url_);
}
