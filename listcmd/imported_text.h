// What an imported file's bytes become in the list: the file's text as
// GBK, whichever of the encodings that other programs write it is in.
//
// Keyword lists come from spreadsheets (Unicode text: UTF-16 little-endian
// with a byte-order mark; CSV UTF-8: UTF-8 with a mark), from Notepad
// (UTF-8 without a mark) and from web tools (UTF-8), as well as from this
// program and its kind (GBK, no mark). Pure; any thread may call.
#pragma once

#include <string_view>

#include "text/text.h"

namespace listcmd {

// The text a file holding fileBytes imports as, decided by its start:
//   EF BB BF  UTF-8;  FF FE  UTF-16 little-endian;  FE FF  UTF-16
//   big-endian (the mark itself is dropped);
//   no mark   UTF-8 when the whole file is well-formed UTF-8 (a file of
//             ASCII alone reads the same either way), else the bytes as
//             they stand: GBK, and whatever else, exactly as before.
// Converted text keeps its line ends as they are; a character GBK cannot
// hold becomes one "?". After a mark, the text is read as the mark says
// whatever follows: each byte that is not part of a well-formed UTF-8
// sequence, each UTF-16 surrogate without its partner and a last odd
// byte of UTF-16 become one "?" each, and the rest is kept. The result
// ends before the first NUL byte of the converted text (a Text holds none).
text::Text importedTextToGbk(std::string_view fileBytes);

}  // namespace listcmd
