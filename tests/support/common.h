// Test helpers that build on every platform: whole-file reads and writes,
// a scratch folder, environment variables, and polling with a limit.
// (tests/support/process.h adds the POSIX-only ones.)
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

// The whole content of path ("" when it cannot be read).
std::string readFile(const std::filesystem::path& path);
// Replaces the content of path with bytes.
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// Polls done() every 20 ms until it holds or limit passes; returns done().
bool waitFor(std::chrono::milliseconds limit, const std::function<bool()>& done);

// True when the environment says CI=true: tests that would skip for a
// missing tool or privilege must fail instead.
bool underCi();

// Sets (or, with value nullptr, removes) one variable of this process's
// environment, as the C library's getenv and a child process see it.
void setEnvironment(const std::string& name, const char* value);

// A new empty folder in the system's temporary folder, named
// <prefix><random>, removed with everything in it when destroyed.
// path() is empty when it could not be made.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
