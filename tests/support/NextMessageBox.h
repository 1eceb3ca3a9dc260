#pragma once
// Acts on the next real message box once it is shown, from inside its event loop.

#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

// Runs `act` on the next message box; fails the test when none comes within two seconds.
inline void OnNextBox(std::function<void(QMessageBox&)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  int waited = 0;
  QObject::connect(timer, &QTimer::timeout, [timer, act, waited]() mutable {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
      timer->stop();
      timer->deleteLater();
      act(*box);
      return;
    }
    if ((waited += 10) > 2000) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no message box was shown";
    }
  });
  timer->start();
}

// The text as the box shows it.
inline QString ShownText(const QMessageBox& box) {
  const QLabel* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  return label ? label->text() : QString();
}
