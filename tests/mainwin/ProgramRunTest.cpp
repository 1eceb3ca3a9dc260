// The built KeyCfgTool from outside: its options and what it does without a display.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct Outcome {
  int status;
  QString out;
  QString err;
};

// Runs the built program with `args` and collects its exit status and both outputs. With `display`
// false it removes DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM from the inherited environment, so
// the program finds no display to use.
Outcome KeyCfgTool(const QStringList& args, bool display = true) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!display) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  }
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(V72_TEST_BIN_DIR "/KeyCfgTool"), args);
  // A program still running after 20 seconds is killed and waited for, and the outcome is status
  // -1 with empty outputs. That status matches none of the expected 0, 1 or 2, so a hang fails its
  // test instead of stalling the suite.
  if (!p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished();
    return {-1, {}, {}};
  }
  return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
          QString::fromLocal8Bit(p.readAllStandardError())};
}

TEST(KeyCfgToolProgram, OptionsAndTheirStatuses) {
  const Outcome help = KeyCfgTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: KeyCfgTool")) << help.out.toStdString();
  const Outcome version = KeyCfgTool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.trimmed(), "KeyCfgTool " V72_TEST_VERSION);
  const Outcome bad = KeyCfgTool({"--frobnicate", "a.V72"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.err.contains("--frobnicate"));
}

TEST(KeyCfgToolProgram, WithoutADisplaySaysSoAndEndsWithStatus2) {
  const Outcome r = KeyCfgTool({"some.V72"}, false);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.contains("needs a display")) << r.err.toStdString();
}

}  // namespace
