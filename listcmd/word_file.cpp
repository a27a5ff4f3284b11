#include "listcmd/word_file.h"

#include <atomic>

#include "platform/files.h"

namespace listcmd {
namespace {

// The file number of the hold; 0 = none. Numbers are never reused, so a
// release after the first one closes nothing.
std::atomic<platform::FileNumber> gHold{0};

}  // namespace

std::string wordFilePath() { return platform::joinPath(platform::programDirectory(), "word.txt"); }

void holdWordFile() {
  const platform::FileNumber number = platform::openSharedReadWrite(wordFilePath());
  platform::closeFile(gHold.exchange(number));
}

void releaseWordFile() { platform::closeFile(gHold.exchange(0)); }

bool wordFileHeld() { return gHold.load() != 0; }

}  // namespace listcmd
