#include "platform/qt/window_font.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace platform {

QFont cjkFont() {
  // The Chinese faces Linux distributions ship most, in order of
  // preference; AR PL UMing last, since its Latin letters are serifed.
  static const QStringList kPreferred = {
      "WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC",
      "Source Han Sans SC", "Droid Sans Fallback", "AR PL UMing CN"};
  const QStringList families = QFontDatabase::families();
  for (const QString& family : kPreferred) {
    if (families.contains(family)) return QFont(family, 9);
  }
  QFont fallback = QGuiApplication::font();
  fallback.setPointSize(9);
  return fallback;
}

}  // namespace platform
