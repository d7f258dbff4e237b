#pragma once
// The device services back to their defaults, for tests: the push service (its
// installation in the application stays as it is), the WeChat client and the
// composers.

namespace sdk {

void resetForTests();

}  // namespace sdk
