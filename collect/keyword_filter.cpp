// The keyword filter rule and the append of accepted keywords.
#include "collect/keyword_filter.h"

#include "platform/window.h"

namespace collect {
namespace {

// findText gives -1 when part does not occur in keyword, so any other position counts as
// contained.
bool contains(std::string_view keyword, std::string_view part) {
  return text::findText(keyword, part) != -1;
}

}  // namespace

bool keywordPasses(std::string_view keyword, std::string_view mustContain,
                   std::string_view mustNotContain) {
  if (mustContain.empty() && mustNotContain.empty()) return true;
  // When mustContain is set and found, the keyword passes without mustNotContain being looked at;
  // when it is set but not found, the decision falls through to the mustNotContain test below.
  if (!mustContain.empty() && contains(keyword, mustContain)) return true;
  return !mustNotContain.empty() && !contains(keyword, mustNotContain);
}

text::Text keywordLine(std::string_view keyword) {
  return text::concatText({keyword, text::kCrLf});
}

void appendKeywordLine(std::string_view keyword) {
  platform::appendToBox(platform::Box::KeywordList, keywordLine(keyword));
}

bool offerKeyword(std::string_view keyword, const KeywordFilter& filter,
                  const KeywordSink& sink) {
  if (!keywordPasses(keyword, filter.mustContain, filter.mustNotContain)) return false;
  // With an empty sink the keyword is still reported as passed, though nothing receives it.
  if (sink) sink(keyword);
  return true;
}

}  // namespace collect
