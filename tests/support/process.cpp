/*
 * Runs shell commands and child programs for the POSIX tests, and narrows the file-size limit for
 * a while. shell drains a popen pipe before pclose gives the exit status, and environmentWithout
 * filters environ by prefix. FileSizeLimit saves the limit and the SIGXFSZ handler in its
 * constructor, and its destructor puts back the handler and, when active, the limit. ExeRun forks
 * and execs in its constructor and polls waitpid without blocking in waitForExit. Its destructor
 * kills and reaps a child that was started but has not been seen to exit.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

// The process's environment: a null-terminated array of NAME=value strings, read by
// environmentWithout.
extern char** environ;

namespace testsupport {

int shell(const std::string& command, std::string* output) {
  // Appending 2>&1 sends stderr into the same pipe as stdout, so the one read gets both.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[4096];
  // Reads until fread returns 0. The pipe is drained before pclose, which waits for the command to
  // end.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  const int status = pclose(pipe);
  if (output != nullptr) *output = text;
  // The exit status (0 to 255) when the command ended normally; -1 when it did not, for instance
  // when a signal killed it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> environmentWithout(std::initializer_list<const char*> prefixes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool keep = true;
    for (const char* prefix : prefixes) {
      // rfind from position 0 matches only at the start: with "DISPLAY=", the entry "DISPLAY=:0"
      // is dropped and "XDISPLAY=1" is kept.
      if (entry.rfind(prefix, 0) == 0) keep = false;
    }
    if (keep) env.push_back(entry);
  }
  return env;
}

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
  // When the current limit cannot be read, the limit is left alone and active() stays false.
  if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
  // The old handler is kept for the destructor.
  savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved_;
  // Only the soft limit is lowered and the hard limit is kept, so the destructor can raise it
  // again.
  small.rlim_cur = bytes;
  active_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
}

FileSizeLimit::~FileSizeLimit() {
  if (active_) ::setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, savedHandler_);
}

ExeRun::ExeRun(const std::filesystem::path& exe, const std::filesystem::path& workDir,
               const std::vector<std::string>& env, const std::filesystem::path& logPath,
               const std::vector<std::string>& arguments) {
  // Everything the child needs is prepared before fork: after it, only
  // async-signal-safe calls.
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const std::string program = exe.string(), dir = workDir.string(), log = logPath.string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // Exit code 126 marks a working folder that could not be entered; 127 below marks a failed
    // execve.
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // stdout and stderr both go to the log. When the log cannot be opened, the child keeps the
    // parent's streams.
    if (out >= 0) dup2(out, 1), dup2(out, 2);
    execve(program.c_str(), argv.data(), envp.data());
    // _exit rather than exit, so the child neither runs the parent's atexit handlers nor flushes
    // the stdio buffers it inherited.
    _exit(127);
  }
}

ExeRun::~ExeRun() {
  // pid_ stays -1 when fork failed, and exited_ is set once waitForExit has reaped the child. So
  // only an unreaped child is killed, then waited for so that no zombie is left.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool ExeRun::waitForExit(std::chrono::milliseconds limit) {
  return waitFor(limit, [&] {
    // WNOHANG keeps each check from blocking. Once the child is reaped, exited_ stops further
    // waitpid calls on a pid that is already gone.
    if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return exited_;
  });
}

}  // namespace testsupport
