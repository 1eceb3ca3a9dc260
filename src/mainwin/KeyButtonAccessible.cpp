/*
 * Widgets marked with keyButtonPanel are made accessible as buttons whose press and show-menu
 * actions send the widget a Menu key press, the same path the keyboard uses to open a key's menu.
 * ExposeAsKeyButton installs the factory on its first call and marks the panel. The factory then
 * builds a KeyButtonAccessible for each marked widget Qt asks about.
 */
#include "mainwin/KeyButtonAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace v72 {

namespace {

constexpr char KeyButtonProperty[] = "keyButtonPanel";

class KeyButtonAccessible final : public QAccessibleWidget {
 public:
  explicit KeyButtonAccessible(QWidget* panel) : QAccessibleWidget(panel, QAccessible::Button) {}

  QStringList actionNames() const override {
    return QStringList{pressAction(), showMenuAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action != pressAction() && action != showMenuAction()) {
      QAccessibleWidget::doAction(action);
      return;
    }
    // The Menu key is how the keyboard opens a focused key's menu.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
    // sendEvent delivers synchronously, so the panel's event filters handle the key press before
    // doAction returns.
    QCoreApplication::sendEvent(widget(), &press);
  }
};

QAccessibleInterface* KeyButtonFactory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType() || !object->property(KeyButtonProperty).toBool()) return nullptr;
  return new KeyButtonAccessible(static_cast<QWidget*>(object));
}

}  // namespace

void ExposeAsKeyButton(QWidget* panel) {
  static const bool installed = [] {
    QAccessible::installFactory(KeyButtonFactory);
    return true;
  }();
  (void)installed;
  panel->setProperty(KeyButtonProperty, true);
}

}  // namespace v72
