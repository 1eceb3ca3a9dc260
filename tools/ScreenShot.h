#pragma once
// What the screenshot tools share: waiting for the screen to settle and taking its pixels.

#include <cstdio>

#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace shots {

inline void Settle(int ms = 300) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The screen's pixels in the rectangle: popups and boxes included, which a widget grab would
// miss.
inline bool Shoot(const QRect& rect, const QString& path) {
  Settle();
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height());
  const bool ok = shot.save(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

// A window's rectangle on the screen.
inline QRect Frame(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

}  // namespace shots
