/*
 * Installs key filters that turn a plain Return or keypad Enter into an action: on a button it
 * clicks it, and on a spin box it commits the typed text and then runs a callback. Each filter is
 * parented to its widget, so it lives as long as that widget. Both filters consume the key, so the
 * dialog's default button never sees it.
 */
#include "forms/ReturnPresses.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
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
    // Keypad Enter carries KeypadModifier, so that one is masked off; any other modifier lets the
    // key pass on unchanged.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = static_cast<QAbstractButton*>(watched);
    // A held Enter presses once.
    if (!key->isAutoRepeat() && button->isEnabled() && button->isVisible()) button->click();
    // Consumed even when the button is disabled, hidden or the key repeats, so Enter never falls
    // through to the default button.
    return true;
  }
};

class SpinReturnFilter : public QObject {
 public:
  SpinReturnFilter(QAbstractSpinBox* spin, std::function<void()> run) : QObject(spin), run_(std::move(run)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Unlike the button filter, an auto-repeated key is passed on to the spin box rather than
    // consumed.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat()) return false;
    // Commits the typed text to the value before run_ acts on it.
    static_cast<QAbstractSpinBox*>(watched)->interpretText();
    run_();
    return true;
  }

 private:
  std::function<void()> run_;
};

}  // namespace

void DefaultOnReturn(QAbstractSpinBox* spin, std::function<void()> run) {
  spin->installEventFilter(new SpinReturnFilter(spin, std::move(run)));
}

void PressOnReturn(QAbstractButton* button) { button->installEventFilter(new ReturnPressFilter(button)); }

}  // namespace v72
