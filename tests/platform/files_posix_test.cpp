// The POSIX backend's fixture for the files suite (files_test.cpp): what
// the suite needs from the system beside platform/files.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/platform/files_fixture.h"
#include "tests/support/process.h"

namespace files_fixture {

// The name appears in skip messages and '/' joins a folder and a name; the three flags are the
// backend facts that files_test.cpp reads.
const BackendFacts kBackend = {"POSIX", '/', false, true, true};

namespace {

// Another program's open, held as one descriptor: destroying it closes the descriptor and ends the
// hold, and copies are deleted so one descriptor is never closed twice.
class PosixOpen : public OtherOpen {
 public:
  explicit PosixOpen(int fd) : fd_(fd) {}
  ~PosixOpen() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixOpen(const PosixOpen&) = delete;
  PosixOpen& operator=(const PosixOpen&) = delete;
  bool valid() const override { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

// No share modes here: the open asks for the access and shares anything.
std::unique_ptr<OtherOpen> openAsOtherProgram(const std::string& path, unsigned access, unsigned) {
  // The share argument is ignored here. kRead|kWrite gives O_RDWR and kWrite alone gives O_WRONLY;
  // anything else, access 0 included, gives O_RDONLY.
  const int flags = (access & kWrite) ? ((access & kRead) ? O_RDWR : O_WRONLY) : O_RDONLY;
  // A failed open stores -1, which valid() reports. O_CLOEXEC keeps the hold out of programs that
  // runProgram starts.
  return std::make_unique<PosixOpen>(::open(path.c_str(), flags | O_CLOEXEC));
}

std::string specialFile(const std::string& folder) {
  const std::string pipe = folder + "/pipe";
  ::mkfifo(pipe.c_str(), 0644);
  return pipe;
}

void giveUnusualProperties(const std::string& file) { ::chmod(file.c_str(), 0640); }

std::string properties(const std::string& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return "<none>";
  char mode[16];
  std::snprintf(mode, sizeof mode, "mode %04o", static_cast<unsigned>(st.st_mode & 07777));
  return mode;
}

void setReadOnly(const std::string& file, bool readOnly) {
  ::chmod(file.c_str(), readOnly ? 0444 : 0644);
}

// Sparse: takes no disk, but claims more bytes than a count can hold.
bool makeHuge(const std::string& file) { return ::truncate(file.c_str(), off_t{INT32_MAX} + 1) == 0; }

std::shared_ptr<void> limitFileSize(unsigned long bytes) {
  auto limit = std::make_shared<testsupport::FileSizeLimit>(bytes);
  // Null when the limit is not in force, which the caller reads as no per-process limit.
  if (!limit->active()) return nullptr;
  return limit;
}

std::string thisProgram() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

int runProgram(const std::string& program, const std::string& filter, const std::string& variable,
               const std::string& value) {
  std::vector<std::string> env = testsupport::environmentWithout({(variable + "=").c_str()});
  env.push_back(variable + "=" + value);
  const std::filesystem::path folder = std::filesystem::path(program).parent_path();
  // The copy starts in "/", away from its own folder, with its output in run.log beside it and
  // only the tests that match filter.
  testsupport::ExeRun run(program, "/", env, folder / "run.log", {"--gtest_filter=" + filter});
  if (!run.waitForExit(std::chrono::minutes(1))) return -1;
  // A run that lasts past one minute, or one ended by a signal, gives -1; otherwise the result is
  // its exit status.
  return WIFEXITED(run.status()) ? WEXITSTATUS(run.status()) : -1;
}

}  // namespace files_fixture
