// How wide the lines of the keyword box's UTF-8 text can be drawn, in
// units of the font's widest character, without laying them out.
//
// A character counts 1 unit, since no character of the font is wider than
// its widest one. What the box draws wider counts more: a tab 8 (it reaches
// at most the next tab stop), a control character 4 (drawn as a boxed name
// such as "ESC"), U+0080..U+00BF 4 (the C1 controls among them are drawn
// so), U+2000..U+2FFF and characters outside the BMP 2 (symbols and emoji
// drawn from a fallback font). So a line of u units is never wider than u
// widest characters. CR and LF each
// end a line, as in the box.
#pragma once

#include <string_view>

class QsciScintillaBase;

namespace platform {

struct LineUnits {
  long longest = 0;  // the widest line of the text
  long last = 0;     // the line after the last CR or LF (may be empty)
};

// Measures utf8, whose first line continues a line already `carried`
// units wide.
LineUnits measureLineUnits(std::string_view utf8, long carried = 0);

// The box's text from byte position from to to, in place. Moves
// Scintilla's gap only if the range spans it (SCI_GETCHARACTERPOINTER
// would move it to the end). Valid until the next change of the text.
std::string_view boxTextRange(const QsciScintillaBase& box, long from, long to);

}  // namespace platform
