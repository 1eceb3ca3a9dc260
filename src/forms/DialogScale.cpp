#include "forms/DialogScale.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QWidget>

namespace v72 {

namespace {

int Scaled(int v, double factor) { return static_cast<int>(std::lround(v * factor)); }

// Panels and plain containers hold controls the form placed; anything else lays out its own.
bool PlacesItsChildren(const QWidget& w) {
  const QMetaObject* m = w.metaObject();
  return m == &QFrame::staticMetaObject || m == &QWidget::staticMetaObject;
}

void ScaleChildren(QWidget& parent, double factor) {
  for (QObject* o : parent.children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow()) continue;
    const QRect r = w->geometry();
    // By their edges, so controls that touch go on touching.
    const int left = Scaled(r.left(), factor), top = Scaled(r.top(), factor);
    w->setGeometry(left, top, Scaled(r.left() + r.width(), factor) - left, Scaled(r.top() + r.height(), factor) - top);
    if (PlacesItsChildren(*w)) ScaleChildren(*w, factor);
  }
}

}  // namespace

namespace {
// The desktop's size at 96 ppi, as the dialogs' pixels are: the platform's own resolution
// would make a 9 pt desktop 13 px on a Wayland output and grow every dialog for nothing.
int DesktopPixels() {
  const QFont desktop = QApplication::font();
  return desktop.pointSizeF() > 0 ? qRound(desktop.pointSizeF() * 96.0 / 72.0) : QFontInfo(desktop).pixelSize();
}
}  // namespace

QFont AtDesktopSize(QFont font) {
  const int desktop = DesktopPixels();
  if (font.pixelSize() <= 0) font.setPixelSize(qRound(font.pointSizeF() * 96.0 / 72.0));
  if (desktop > font.pixelSize()) font.setPixelSize(desktop);
  return font;
}

double Growth(const QFont& laidOutFor, const QFont& shown) {
  const QFontInfo from(laidOutFor), to(shown);
  const QFontMetrics fromLines(laidOutFor), toLines(shown);
  if (from.pixelSize() <= 0 || fromLines.height() <= 0 || to.pixelSize() <= from.pixelSize()) return 1.0;
  // Line heights are whole pixels: one more keeps a row that fitted exactly from losing a
  // pixel to rounding.
  return std::max({1.0, static_cast<double>(to.pixelSize()) / from.pixelSize(),
                   (toLines.height() + 1.0) / fromLines.height()});
}

void ScaleLayout(QWidget& form, double factor) {
  if (factor <= 1.0) return;
  ScaleChildren(form, factor);
  const bool fixed = form.minimumSize() == form.maximumSize();
  const QSize size(Scaled(form.width(), factor), Scaled(form.height(), factor));
  if (fixed) form.setFixedSize(size);
  else form.resize(size);
}

}  // namespace v72
