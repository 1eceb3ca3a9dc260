#include "keyhook/X11AutoRepeat.h"

#include <cstdlib>
#include <optional>

#include <QGuiApplication>

#if QT_CONFIG(xcb)
// The header names a field "explicit", which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#endif

namespace v72 {

#if QT_CONFIG(xcb)
namespace {

constexpr std::uint32_t Detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;

// Sets the flag to `on`; the flag's value after the request, or nothing when the server did
// not answer.
std::optional<bool> SetFlag(xcb_connection_t* c, bool on) {
  xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(
      c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, Detectable, on ? Detectable : 0, 0, 0, 0), nullptr);
  if (!reply) return std::nullopt;
  const bool value = (reply->supported & Detectable) && (reply->value & Detectable);
  std::free(reply);
  return value;
}

std::optional<bool> ReadFlag(xcb_connection_t* c) {
  xcb_xkb_per_client_flags_reply_t* reply =
      xcb_xkb_per_client_flags_reply(c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 0, 0, 0), nullptr);
  if (!reply) return std::nullopt;
  const bool value = reply->value & Detectable;
  std::free(reply);
  return value;
}

class XkbFlag final : public DetectableAutoRepeat {
 public:
  XkbFlag(xcb_connection_t* c, bool was) : c_(c), was_(was) {}
  ~XkbFlag() override {
    if (!was_) SetFlag(c_, false);
  }

 private:
  xcb_connection_t* c_;
  bool was_;
};

}  // namespace
#endif

std::unique_ptr<DetectableAutoRepeat> AskDetectableAutoRepeat() {
#if QT_CONFIG(xcb)
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return nullptr;
  // Qt has set the extension up on its connection; asking again is harmless and makes sure.
  xcb_xkb_use_extension_reply_t* use =
      xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
  const bool supported = use && use->supported;
  std::free(use);
  if (!supported) return nullptr;
  const std::optional<bool> was = ReadFlag(c);
  if (!was) return nullptr;
  if (*was) return std::make_unique<XkbFlag>(c, true);
  const std::optional<bool> now = SetFlag(c, true);
  if (!now || !*now) return nullptr;
  return std::make_unique<XkbFlag>(c, false);
#else
  return nullptr;
#endif
}

}  // namespace v72
