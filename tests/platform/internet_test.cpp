// The internet layer's behaviour tests (tests/internet) on the libcurl
// backend.
#include "tests/internet/internet_suite.h"

namespace testsupport {

INSTANTIATE_TEST_SUITE_P(Libcurl, InternetSuite, testing::Values(InternetBackend::Curl), internetBackendName);

}  // namespace testsupport
