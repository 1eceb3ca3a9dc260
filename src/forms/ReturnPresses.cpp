#include "forms/ReturnPresses.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace v72 {

namespace {

class ReturnPressFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = static_cast<QAbstractButton*>(watched);
    // A held Enter presses once.
    if (!key->isAutoRepeat() && button->isEnabled() && button->isVisible()) button->click();
    return true;
  }
};

}  // namespace

void PressOnReturn(QAbstractButton* button) { button->installEventFilter(new ReturnPressFilter(button)); }

}  // namespace v72
