// POSIX backend of platform/process.h.
#include <csignal>

#include "platform/process.h"

namespace platform {

void prepareProcess() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace platform
