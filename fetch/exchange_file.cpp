// The exchange files of the process: a table of byte runs under one lock.
#include "fetch/exchange_file.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "platform/numbered_table.h"

namespace fetch {
namespace {

// Write, read and delete all work at position, which never exceeds bytes.size(); that keeps the
// size-minus-position subtractions below from wrapping.
struct ExchangeFile {
  std::string bytes;
  size_t position = 0;
};

struct ExchangeTable {
  std::mutex lock;
  platform::NumberedTable<ExchangeFile> files;
};

// Never destroyed, so a worker still running at process exit finds it.
ExchangeTable& table() {
  static ExchangeTable* const instance = new ExchangeTable;
  return *instance;
}

// The open file with that number, or null. REQUIRES: table().lock held.
ExchangeFile* findFile(int32_t number) { return table().files.find(number); }

// A count of 0 or below takes nothing; a larger count is capped at what remains, so count 10 with
// 4 bytes left gives 4.
size_t clampedCount(int32_t count, size_t available) {
  return count <= 0 ? 0 : std::min(static_cast<size_t>(count), available);
}

}  // namespace

int32_t openExchangeFile() {
  std::lock_guard<std::mutex> guard(table().lock);
  return table().files.add(ExchangeFile{});
}

void closeExchangeFile(int32_t number) {
  std::lock_guard<std::mutex> guard(table().lock);
  table().files.remove(number);
}

bool writeExchangeFile(int32_t number, std::initializer_list<std::string_view> runs) {
  std::lock_guard<std::mutex> guard(table().lock);
  ExchangeFile* file = findFile(number);
  if (file == nullptr) return false;
  for (const std::string_view run : runs) {
    // A run overwrites the bytes at position and extends the file past its end. With "abcdef",
    // position 4 and run "XYZ", overlap is 2, the file becomes "abcdXYZ" and position 7.
    const size_t overlap = std::min(run.size(), file->bytes.size() - file->position);
    file->bytes.replace(file->position, overlap, run);
    file->position += run.size();
  }
  return true;
}

bool seekExchangeFileToStart(int32_t number) {
  std::lock_guard<std::mutex> guard(table().lock);
  ExchangeFile* file = findFile(number);
  if (file == nullptr) return false;
  file->position = 0;
  return true;
}

int32_t exchangeFileLength(int32_t number) {
  std::lock_guard<std::mutex> guard(table().lock);
  const ExchangeFile* file = findFile(number);
  if (file == nullptr) return 0;
  // The length is capped at INT32_MAX to fit the return type.
  return static_cast<int32_t>(std::min<size_t>(file->bytes.size(), INT32_MAX));
}

text::ByteSequence readExchangeFile(int32_t number, int32_t count) {
  std::lock_guard<std::mutex> guard(table().lock);
  ExchangeFile* file = findFile(number);
  if (file == nullptr) return {};
  // Reading advances position by the bytes taken, so consecutive reads walk the file.
  const size_t taken = clampedCount(count, file->bytes.size() - file->position);
  text::ByteSequence result(file->bytes.substr(file->position, taken));
  file->position += taken;
  return result;
}

bool deleteExchangeFileBytes(int32_t number, int32_t count) {
  std::lock_guard<std::mutex> guard(table().lock);
  ExchangeFile* file = findFile(number);
  if (file == nullptr) return false;
  // The bytes at position are erased and position stays, so the following bytes move up to it.
  file->bytes.erase(file->position, clampedCount(count, file->bytes.size() - file->position));
  return true;
}

bool replaceContent(int32_t number, std::string_view bytes) {
  // Copy outside the lock so that a large record never holds up the others.
  std::string copy(bytes);
  std::lock_guard<std::mutex> guard(table().lock);
  ExchangeFile* file = findFile(number);
  if (file == nullptr) return false;
  // The old contents land in copy; the guard is declared after it and so is released first, which
  // frees the old buffer outside the lock as well.
  file->bytes.swap(copy);
  file->position = 0;
  return true;
}

text::ByteSequence readContent(int32_t number) {
  std::lock_guard<std::mutex> guard(table().lock);
  const ExchangeFile* file = findFile(number);
  if (file == nullptr) return {};
  // The whole file is returned whatever position is, and position is left unchanged.
  return text::ByteSequence(file->bytes);
}

text::ByteSequence takeContentAndClose(int32_t number) {
  std::lock_guard<std::mutex> guard(table().lock);
  // Taking the entry out under the lock reads and closes it in one step, so no write can land
  // between the two.
  std::optional<ExchangeFile> file = table().files.take(number);
  if (!file) return {};
  return text::ByteSequence(std::move(file->bytes));
}

}  // namespace fetch
