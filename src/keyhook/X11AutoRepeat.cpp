#include "keyhook/X11AutoRepeat.h"

#include <cstdlib>
#include <optional>

#include <QGuiApplication>

#include "platform/LoadedLibrary.h"

#if QT_CONFIG(xcb)
// The header names a field "explicit", which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#endif

namespace v72 {

#if QT_CONFIG(xcb)
namespace {

// libxcb-xkb: on X11 Qt has loaded it already; elsewhere it is never wanted.
struct XcbXkb {
  decltype(&xcb_xkb_use_extension) use = nullptr;
  decltype(&xcb_xkb_use_extension_reply) useReply = nullptr;
  decltype(&xcb_xkb_per_client_flags) flags = nullptr;
  decltype(&xcb_xkb_per_client_flags_reply) flagsReply = nullptr;
};

const XcbXkb* LoadXcbXkb() {
  static const std::optional<XcbXkb> loaded = []() -> std::optional<XcbXkb> {
    void* library = OpenLibrary("libxcb-xkb.so.1");
    XcbXkb f;
    if (!library || !FindFunction(library, "xcb_xkb_use_extension", f.use) ||
        !FindFunction(library, "xcb_xkb_use_extension_reply", f.useReply) ||
        !FindFunction(library, "xcb_xkb_per_client_flags", f.flags) ||
        !FindFunction(library, "xcb_xkb_per_client_flags_reply", f.flagsReply))
      return std::nullopt;
    return f;
  }();
  return loaded ? &*loaded : nullptr;
}

constexpr std::uint32_t Detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;

// Sets the flag to `on`; the flag's value after the request, or nothing when the server did
// not answer.
std::optional<bool> SetFlag(const XcbXkb& x, xcb_connection_t* c, bool on) {
  xcb_xkb_per_client_flags_reply_t* reply =
      x.flagsReply(c, x.flags(c, XCB_XKB_ID_USE_CORE_KBD, Detectable, on ? Detectable : 0, 0, 0, 0), nullptr);
  if (!reply) return std::nullopt;
  const bool value = (reply->supported & Detectable) && (reply->value & Detectable);
  std::free(reply);
  return value;
}

std::optional<bool> ReadFlag(const XcbXkb& x, xcb_connection_t* c) {
  xcb_xkb_per_client_flags_reply_t* reply = x.flagsReply(c, x.flags(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 0, 0, 0), nullptr);
  if (!reply) return std::nullopt;
  const bool value = reply->value & Detectable;
  std::free(reply);
  return value;
}

class XkbFlag final : public DetectableAutoRepeat {
 public:
  XkbFlag(const XcbXkb& x, xcb_connection_t* c, bool was) : x_(x), c_(c), was_(was) {}
  ~XkbFlag() override {
    if (!was_) SetFlag(x_, c_, false);
  }

 private:
  const XcbXkb& x_;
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
  const XcbXkb* x = c ? LoadXcbXkb() : nullptr;
  if (!x) return nullptr;
  // Qt has set the extension up on its connection; asking again is harmless and makes sure.
  xcb_xkb_use_extension_reply_t* use = x->useReply(c, x->use(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
  const bool supported = use && use->supported;
  std::free(use);
  if (!supported) return nullptr;
  const std::optional<bool> was = ReadFlag(*x, c);
  if (!was) return nullptr;
  if (*was) return std::make_unique<XkbFlag>(*x, c, true);
  const std::optional<bool> now = SetFlag(*x, c, true);
  if (!now || !*now) return nullptr;
  return std::make_unique<XkbFlag>(*x, c, false);
#else
  return nullptr;
#endif
}

}  // namespace v72
