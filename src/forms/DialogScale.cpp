#include "forms/DialogScale.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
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

void FitOnScreen(QWidget& form) {
  const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // Room for the window manager's title bar.
  const QSize room = screen->availableGeometry().size() - QSize(0, 40);
  const QSize whole = form.size();
  if (whole.width() <= room.width() && whole.height() <= room.height()) return;
  if (form.findChild<QScrollArea*>(QStringLiteral("FitOnScreenArea"), Qt::FindDirectChildrenOnly)) return;
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("FitOnScreenContent"));
  content->setFixedSize(whole);
  for (QObject* o : form.children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow()) continue;
    // A new parent hides a widget: those the form hid stay hidden, the others show.
    const bool hidden = w->isHidden();
    w->setParent(content);
    w->setVisible(!hidden);
  }
  auto* area = new QScrollArea(&form);
  area->setObjectName(QStringLiteral("FitOnScreenArea"));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(false);
  area->setWidget(content);
  const int bar = form.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
  const int height = std::min(whole.height(), room.height());
  const int width = std::min(whole.width() + (height < whole.height() ? bar : 0), room.width());
  area->setGeometry(0, 0, width, height);
  const bool fixed = form.minimumSize() == form.maximumSize();
  if (fixed) form.setFixedSize(width, height);
  else form.resize(width, height);
}

}  // namespace v72
