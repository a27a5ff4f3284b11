// The internet layer's behaviour tests (tests/internet) on the WinInet
// backend, inside one Windows process (also under Wine).
#include "tests/internet/internet_suite.h"

namespace testsupport {

INSTANTIATE_TEST_SUITE_P(WinInet, InternetSuite, testing::Values(InternetBackend::WinInet),
                         internetBackendName);

}  // namespace testsupport
