#pragma once
// A modal dialog that a test step failed to close would wait for ever, until ctest's
// timeout. The watchdog looks every 2.5 s: a modal dialog still open and unchanged at two
// looks in a row fails the test and is closed, so the test ends within seconds. A dialog
// whose gauge moved between the looks is working (a download takes about 10 s), not stuck.
// EnsureApplication starts one for every widget test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

class ModalWatchdog {
 public:
  ModalWatchdog() {
    timer_.setInterval(2500);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      const QList<int> gauges = Gauges(modal);
      if (modal && modal == last_ && gauges == lastGauges_) {
        ADD_FAILURE() << "a modal dialog stayed open: " << modal->objectName().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
          dialog->reject();
        else
          modal->close();
      }
      last_ = modal;
      lastGauges_ = gauges;
    });
    timer_.start();
  }

 private:
  static QList<int> Gauges(const QWidget* modal) {
    QList<int> values;
    if (modal)
      for (const QProgressBar* gauge : modal->findChildren<QProgressBar*>()) values << gauge->value();
    return values;
  }

  QTimer timer_;
  QPointer<QWidget> last_;
  QList<int> lastGauges_;
};
