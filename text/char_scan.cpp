// Character-boundary scanning: see char_scan.h.
//
// Candidates are found with a raw byte filter (the sought text's first and
// last bytes, sixteen positions at a time), then accepted only when the
// walk of characters from a known character start lands on them. The
// walk only moves forward, so a whole search costs one pass over the text.
#include "text/char_scan.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text::detail {
namespace {

// Folds only the ASCII letters A to Z to lower case; bytes 0x80 and above compare exactly as they
// are.
constexpr unsigned char foldByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c | 0x20) : c;
}

// Gives the byte filter a second byte to accept when case is ignored; for a non-letter it returns
// c itself, so both compares then test the same byte.
constexpr unsigned char otherCase(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  return c;
}

bool equalAt(const unsigned char* at, const unsigned char* sought, size_t m,
             bool ignoreCase) {
  if (!ignoreCase) return std::memcmp(at, sought, m) == 0;
  for (size_t k = 0; k < m; ++k) {
    if (foldByte(at[k]) != foldByte(sought[k])) return false;
  }
  return true;
}

// First index i >= from with text[i, i+m) equal to sought (no boundary
// check), or npos.
size_t findCandidate(const unsigned char* data, size_t n,
                     const unsigned char* sought, size_t m, size_t from,
                     bool ignoreCase) {
  const unsigned char first = sought[0];
  const unsigned char last = sought[m - 1];
  const unsigned char firstOther = ignoreCase ? otherCase(first) : first;
  const unsigned char lastOther = ignoreCase ? otherCase(last) : last;
  size_t i = from;
#if defined(__SSE2__)
  const __m128i f1 = _mm_set1_epi8(static_cast<char>(first));
  const __m128i f2 = _mm_set1_epi8(static_cast<char>(firstOther));
  const __m128i l1 = _mm_set1_epi8(static_cast<char>(last));
  const __m128i l2 = _mm_set1_epi8(static_cast<char>(lastOther));
  // Both loads read 16 bytes, the second one starting at i + m - 1, so this bound keeps the last
  // byte read (i + m + 14) inside the text.
  while (i + m - 1 + 16 <= n) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i b =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + m - 1));
    const __m128i hitA = _mm_or_si128(_mm_cmpeq_epi8(a, f1), _mm_cmpeq_epi8(a, f2));
    const __m128i hitB = _mm_or_si128(_mm_cmpeq_epi8(b, l1), _mm_cmpeq_epi8(b, l2));
    // Bit j is set when byte i + j matches the first byte and byte i + j + m - 1 matches the last
    // byte. For example, sought "ab" over "xab" sets bit 1, and equalAt then confirms the whole
    // text.
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(hitA, hitB)));
    while (mask != 0) {
      const size_t at = i + static_cast<size_t>(std::countr_zero(mask));
      if (equalAt(data + at, sought, m, ignoreCase)) return at;
      // Clears the lowest set bit, so the candidates in this block are tried in increasing order
      // and the first match found is the lowest index.
      mask &= mask - 1;
    }
    i += 16;
  }
#endif
  // The scalar tail starts where the block loop stopped and filters on the first byte only.
  for (; i + m <= n; ++i) {
    const unsigned char c = data[i];
    if ((c == first || c == firstOther) && equalAt(data + i, sought, m, ignoreCase)) {
      return i;
    }
  }
  return npos;
}

}  // namespace

size_t firstHighByte(const unsigned char* data, size_t from, size_t to) {
#if defined(__SSE2__)
  while (from + 16 <= to) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(v));
    // The lowest set bit marks the first byte whose top bit is set.
    if (mask != 0) return from + static_cast<size_t>(std::countr_zero(mask));
    from += 16;
  }
#endif
  while (from < to && data[from] < 0x80) ++from;
  return from;
}

// Treats every byte >= 0x80 as the lead of a two-byte character and steps over its partner. The
// result is therefore target, or target + 1 when target is a trail byte.
size_t advanceBoundary(const unsigned char* data, size_t boundary, size_t target) {
  while (boundary < target) {
    if (data[boundary] >= 0x80) {
      boundary += 2;
    } else {
      boundary = firstHighByte(data, boundary, target);
    }
  }
  return boundary;
}

size_t findAtCharStart(std::string_view text, std::string_view sought, size_t from,
                       bool ignoreCase) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const auto* needle = reinterpret_cast<const unsigned char*>(sought.data());
  const size_t n = text.size();
  const size_t m = sought.size();
  // from must be a character start, because the walk begins there. boundary carries over between
  // candidates, so no stretch of text is walked twice.
  size_t boundary = from;
  size_t pos = from;
  // Written as m <= n - pos so that pos + m cannot overflow.
  while (pos < n && m <= n - pos) {
    const size_t candidate = findCandidate(data, n, needle, m, pos, ignoreCase);
    if (candidate == npos) return npos;
    boundary = advanceBoundary(data, boundary, candidate);
    // A candidate the walk lands on exactly starts a character. A candidate the walk steps over
    // begins inside a character and is rejected.
    if (boundary == candidate) return candidate;
    pos = boundary;  // candidate was a trail byte; boundary is candidate + 1
  }
  return npos;
}

size_t countRawOccurrences(std::string_view text, std::string_view sought) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const auto* needle = reinterpret_cast<const unsigned char*>(sought.data());
  size_t count = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t at = findCandidate(data, text.size(), needle, sought.size(), pos, false);
    if (at == npos) break;
    ++count;
    // Restarting one past the match counts overlapping occurrences: "aa" in "aaa" counts 2. There
    // is no character-boundary check and no case folding here.
    pos = at + 1;
  }
  return count;
}

}  // namespace text::detail
