// The yardstick for KeyCfgTool's start: an empty Qt window of the same size that writes
// "frame" on stdout after its first paint, then quits. --text adds one line of text.

#include <cstdio>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

class Probe : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !done_) {
      done_ = true;
      QTimer::singleShot(0, [] {
        std::fputs("frame\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
    return false;
  }

 private:
  bool done_ = false;
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setFixedSize(634, 421);
  // With --text: one line of text, so the font system is set up as in any real window.
  if (argc > 1 && QByteArray(argv[1]) == "--text") {
    auto* label = new QLabel(QStringLiteral("Norvex Gaming Keyboard Veltrain 712"), &window);
    label->move(20, 20);
  }
  Probe probe;
  window.installEventFilter(&probe);
  window.show();
  return app.exec();
}
