// The display check both programs make before QApplication: whatever cannot be opened is
// refused with a reason, never left to Qt's abort.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include <QTemporaryDir>

#include "platform/DisplayCheck.h"

using namespace v72;

namespace {

// Sets the display variables for one case and puts them back after.
class DisplayEnvironment : public ::testing::Test {
 protected:
  // Records each variable's value or its absence, then clears all five, so the host session's
  // display never decides a case.
  void SetUp() override {
    for (const char* name : kNames) saved_.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    for (const char* name : kNames) qunsetenv(name);
  }
  // Restores from the first five entries of saved_, which hold the values from before the test
  // even when SetUp is called again in a loop.
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i]) qputenv(kNames[i], *saved_[i]);
      else qunsetenv(kNames[i]);
    }
  }
  static constexpr const char* kNames[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE"};
  // One entry per name in kNames order; nullopt means the variable was unset, so TearDown unsets
  // it rather than leaving an empty value.
  std::vector<std::optional<QByteArray>> saved_;
};

TEST_F(DisplayEnvironment, APlatformWithoutADisplayServerIsAlwaysThere) {
  // None of these needs a display server; the vnc case also carries options after the colon and is
  // still expected to pass.
  for (const char* platform : {"offscreen", "minimal", "vnc:size=800x600"}) {
    qputenv("QT_QPA_PLATFORM", platform);
    QString why;
    EXPECT_TRUE(CanOpenDisplay(why)) << platform;
  }
}

TEST_F(DisplayEnvironment, WhatCannotBeOpenedIsRefusedWithAReason) {
  struct Case {
    const char* platform;   // null: unset
    const char* display;
    const char* wayland;
    const char* says;
  };
  // With no platform set, the reason still names DISPLAY's value; with the list "wayland;xcb", the
  // expected reason names the X display.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {nullptr, "localhost:55", nullptr, "localhost:55"},
      {nullptr, ":987", nullptr, ":987"},
      {"xcb", "localhost:55", nullptr, "cannot open the X display \"localhost:55\""},
      {"xcb", nullptr, nullptr, "DISPLAY is not set"},
      {"wayland", nullptr, "/nonexistent/wayland-9", "cannot connect to the Wayland display \"/nonexistent/wayland-9\""},
      {"wayland;xcb", ":987", "/nonexistent/wayland-9", "cannot open the X display \":987\""},
  };
  for (const Case& c : cases) {
    // Clears the five variables again so one case's settings do not reach the next.
    SetUp();
    if (c.platform) qputenv("QT_QPA_PLATFORM", c.platform);
    if (c.display) qputenv("DISPLAY", c.display);
    if (c.wayland) qputenv("WAYLAND_DISPLAY", c.wayland);
    QString why;
    EXPECT_FALSE(CanOpenDisplay(why)) << c.says;
    EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
    // The check must not rewrite QT_QPA_PLATFORM; an unset variable reads back as an empty array,
    // which equals QByteArray("").
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.platform ? c.platform : ""));   // left as it was
  }
}

TEST_F(DisplayEnvironment, AWaylandCompositorThatListensIsADisplay) {
  QTemporaryDir dir;
  const QByteArray socketPath = dir.filePath("wayland-0").toLocal8Bit();
  // A real listening Unix socket in XDG_RUNTIME_DIR stands for a compositor, and WAYLAND_DISPLAY
  // gives only its name in that folder.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for the terminating zero that address{} already put in sun_path.
  ASSERT_LT(static_cast<std::size_t>(socketPath.size()), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.constData(), static_cast<std::size_t>(socketPath.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
  qputenv("WAYLAND_DISPLAY", "wayland-0");
  qputenv("QT_QPA_PLATFORM", "wayland");
  QString why;
  EXPECT_TRUE(CanOpenDisplay(why)) << why.toStdString();
  ::close(fd);
}

}  // namespace
