// The font of the window's texts: one that can show Chinese.
// UI thread only (needs the QApplication).
#pragma once

#include <QFont>

namespace platform {

// At 9 points, the first of the common Linux Chinese faces that the font
// database knows (WenQuanYi Zen Hei, WenQuanYi Micro Hei, Noto Sans CJK,
// Droid Sans Fallback, ...), else the application's default font (still
// usable, maybe without Chinese glyphs of its own).
QFont cjkFont();

}  // namespace platform
