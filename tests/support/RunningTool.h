#pragma once
// KeyCfgTool started as a real program on the test's display, its downloads going to the
// simulated keypad dir/keypad.bin and its settings kept in dir; killed when it goes out of scope.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace testprog {

struct RunningTool {
  // `platform`: Qt's platform plugin, "xcb" or "wayland".
  RunningTool(const QTemporaryDir& dir, const QString& profile, const QString& platform = QStringLiteral("xcb")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("V72_KEYPAD", "sim:" + dir.filePath("keypad.bin"));
    env.insert("HOME", dir.path());
    env.insert("XDG_STATE_HOME", dir.filePath("state"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));   // never the developer's language choice
    env.insert("QT_QPA_PLATFORM", platform);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(V72_TEST_BIN_DIR "/KeyCfgTool"), {profile});
    started = process.waitForStarted(10000);
  }
  ~RunningTool() {
    process.kill();
    process.waitForFinished(5000);
  }
  QProcess process;
  bool started = false;
};

}  // namespace testprog
