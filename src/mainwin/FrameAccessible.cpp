/*
 * Widgets marked with the applicationFrame property get an accessible interface with the Window
 * role. ExposeAsFrame installs the factory once per process and then marks the widget, so the
 * factory answers only for marked widgets.
 */
#include "mainwin/FrameAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace v72 {

namespace {

constexpr char FrameProperty[] = "applicationFrame";

QAccessibleInterface* FrameFactory(const QString&, QObject* object) {
  // Returning null lets Qt's other factories or its default interface serve every unmarked object.
  if (!object || !object->isWidgetType() || !object->property(FrameProperty).toBool()) return nullptr;
  // QAccessible::Window is what the AT-SPI bridge reports as a frame.
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

void ExposeAsFrame(QWidget* window) {
  static const bool installed = [] {
    QAccessible::installFactory(FrameFactory);
    return true;
  }();
  (void)installed;
  window->setProperty(FrameProperty, true);
}

}  // namespace v72
