/*
 * Holds the desktop's keys for a shown window: an X11 keyboard grab, Wayland's shortcut inhibitor,
 * or nothing elsewhere.
 */
#include "keyhook/SystemKeys.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace v72 {

namespace {

class X11Grab final : public SystemKeysHold {
 public:
  explicit X11Grab(QWidget* window) : window_(window) { window_->grabKeyboard(); }
  ~X11Grab() override {
    // Released only while this window still holds the grab and still exists.
    if (window_ && QWidget::keyboardGrabber() == window_) window_->releaseKeyboard();
  }
  bool Held() const override { return true; }

 private:
  QPointer<QWidget> window_;
};

}  // namespace

std::unique_ptr<SystemKeysHold> HoldSystemKeys(QWidget* window) {
  // A missing or hidden window gets no hold.
  if (!window || !window->isVisible()) return nullptr;
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("xcb")) return std::make_unique<X11Grab>(window);
  if (platform.startsWith(QLatin1String("wayland"))) return HoldWaylandShortcuts(window);
  return nullptr;
}

}  // namespace v72
