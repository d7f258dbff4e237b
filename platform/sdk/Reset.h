#pragma once
// The device services back to their defaults, for tests: the push service (its
// installation in the application stays as it is), the WeChat client, the
// composers, the process's Renren client and the social libraries' log function.

namespace sdk {

void resetForTests();

}  // namespace sdk
