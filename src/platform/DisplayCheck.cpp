#include "platform/DisplayCheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

#include <xcb/xcb.h>

namespace v72 {

namespace {

// The probe's connection to a display that answered (see TryX).
xcb_connection_t* heldConnection = nullptr;

bool HavePlugin(const char* name) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
  return !QDir(folder).entryList({QStringLiteral("libq%1*.so").arg(QLatin1String(name))}, QDir::Files).isEmpty();
}

// Connects to the X server the way the xcb platform does (same library, same authority
// lookup), so a refusal here is the refusal Qt would abort on.
bool TryX(const QByteArray& display, QString& why) {
  int screen = 0;
  xcb_connection_t* c = xcb_connect(display.constData(), &screen);
  // Never null: a connection that failed is one in an error state, and is freed as any other.
  const bool ok = xcb_connection_has_error(c) == 0;
  // Kept open for the life of the process: a server whose last client leaves resets itself,
  // and Qt's own connection, coming right after, would meet the reset.
  if (ok) {
    heldConnection = c;
  } else {
    xcb_disconnect(c);
    why = QStringLiteral("cannot open the X display \"%1\"").arg(QString::fromLocal8Bit(display));
  }
  return ok;
}

bool TryWayland(const QByteArray& name, QString& why) {
  const QString socket = name.startsWith('/') ? QString::fromLocal8Bit(name)
                                              : qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' + QString::fromLocal8Bit(name);
  const QByteArray path = QFile::encodeName(socket);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  bool ok = false;
  if (static_cast<std::size_t>(path.size()) < sizeof address.sun_path) {
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ok = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
  }
  if (!ok) why = QStringLiteral("cannot connect to the Wayland display \"%1\"").arg(socket);
  return ok;
}

}  // namespace

bool CanOpenDisplay(QString& why) {
  why.clear();
  const QByteArray x = qgetenv("DISPLAY");
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");

  const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (!chosen.isEmpty()) {
    // "xcb", "wayland", "offscreen", a list "wayland;xcb", with ":options" after a name.
    for (const QString& entry : chosen.split(u';', Qt::SkipEmptyParts)) {
      const QString name = entry.section(u':', 0, 0).trimmed();
      if (name == QLatin1String("xcb")) {
        if (x.isEmpty()) why = QStringLiteral("QT_QPA_PLATFORM is xcb but DISPLAY is not set");
        else if (TryX(x, why)) return true;
      } else if (name.startsWith(QLatin1String("wayland"))) {
        if (wayland.isEmpty()) why = QStringLiteral("QT_QPA_PLATFORM is wayland but WAYLAND_DISPLAY is not set");
        else if (TryWayland(wayland, why)) return true;
      } else {
        return true;   // a platform of its own (offscreen, minimal, vnc, eglfs, ...)
      }
    }
    return false;
  }

  QString xWhy, waylandWhy;
  const auto tryX = [&] { return !x.isEmpty() && HavePlugin("xcb") && TryX(x, xWhy); };
  const auto tryWayland = [&] { return !wayland.isEmpty() && HavePlugin("wayland") && TryWayland(wayland, waylandWhy); };
  // A Wayland session is served natively first, as Qt would; elsewhere X first.
  const bool waylandSession = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
  if (waylandSession && tryWayland()) {
    qputenv("QT_QPA_PLATFORM", "wayland");
    return true;
  }
  if (tryX()) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
  }
  if (!waylandSession && tryWayland()) {
    qputenv("QT_QPA_PLATFORM", "wayland");
    return true;
  }
  if (x.isEmpty() && wayland.isEmpty()) {
    why = QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
  } else {
    QStringList reasons;
    if (!x.isEmpty()) reasons << (HavePlugin("xcb") ? xWhy : QStringLiteral("Qt's X11 platform plugin is not installed"));
    if (!wayland.isEmpty())
      reasons << (HavePlugin("wayland") ? waylandWhy : QStringLiteral("Qt's Wayland platform plugin is not installed"));
    why = reasons.join(QStringLiteral("; "));
  }
  return false;
}

}  // namespace v72
