/*
 * Implements the cross-platform test helpers. Files are read and written whole through binary
 * streams, polling runs on the steady clock, and the environment is changed through each
 * platform's own call. The scratch folder takes a random name, tried again until a new one is
 * created.
 */
#include "tests/support/common.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>

namespace testsupport {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // Streaming the file buffer copies every byte, and binary mode keeps CR LF pairs exactly as
  // stored.
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool waitFor(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // done() is asked before the clock, so a condition that already holds returns true even with a
    // zero limit.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool underCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

void setEnvironment(const std::string& name, const char* value) {
#ifdef _WIN32
  // An empty value removes the variable there.
  _putenv_s(name.c_str(), value != nullptr ? value : "");
#else
  if (value != nullptr) {
    setenv(name.c_str(), value, 1);
  } else {
    unsetenv(name.c_str());
  }
#endif
}

TempDir::TempDir(const std::string& prefix) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return;
  // create_directory is false for a name that exists: another try then.
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Example: prefix "t" and a draw of 1234567890123 give t567890123, the remainder modulo 10^9.
    // After 100 names that already exist or cannot be made, path_ stays empty.
    const std::filesystem::path candidate = base / (prefix + std::to_string(random() % 1000000000));
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  // remove_all with an error_code does not throw, so a failed cleanup cannot escape the
  // destructor. An empty path_ means no folder was made.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport
