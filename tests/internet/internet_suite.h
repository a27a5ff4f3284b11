// The behaviour tests of the internet layer (platform/internet.h), written
// once for every backend. A test binary links one backend and instantiates
// the suite for it:
//
//   INSTANTIATE_TEST_SUITE_P(Libcurl, InternetSuite,
//                            testing::Values(testsupport::InternetBackend::Curl),
//                            testsupport::internetBackendName);
//
// Where a backend differs on purpose, the tests read its row of
// testsupport::kWireRules (tests/support/internet_backend.h); a new
// backend adds its row there and one instantiation like the above.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/internet_backend.h"

namespace testsupport {

class InternetSuite : public testing::TestWithParam<InternetBackend> {
 protected:
  const WireRules& rules() const { return wireRules(GetParam()); }
};

inline void PrintTo(InternetBackend backend, std::ostream* out) { *out << wireRules(backend).name; }

inline std::string internetBackendName(const testing::TestParamInfo<InternetBackend>& info) {
  return wireRules(info.param).name;
}

}  // namespace testsupport
