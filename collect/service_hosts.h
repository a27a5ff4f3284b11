// The two hosts of the search engine that the keyword sources ask,
// defined here and nowhere else.
#pragma once

#include <string_view>

namespace collect {

inline constexpr std::string_view kWebHost = "www.baidu.com";
inline constexpr std::string_view kSuggestionHost = "suggestion.baidu.com";

}  // namespace collect
