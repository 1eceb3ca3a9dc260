#pragma once
// Driving a real program on the test's X server (xvfb-run): xdotool for windows, clicks and
// keys, and KeyCfgTool started with its downloads going to a simulated keypad.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include "RunningTool.h"

namespace xserver {

// Runs xdotool; its output, or a failure.
inline QString Xdotool(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("xdotool"), args);
  EXPECT_TRUE(p.waitForFinished(20000)) << "xdotool " << args.join(' ').toStdString();
  EXPECT_EQ(p.exitCode(), 0) << "xdotool " << args.join(' ').toStdString() << ": "
                             << p.readAllStandardError().toStdString();
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

struct Window {
  QString id;
  int x = 0, y = 0;
};

// The first window whose name matches `pattern`, waiting for it to appear.
inline Window FindWindow(const QString& pattern) {
  Window w;
  w.id = Xdotool({"search", "--sync", "--onlyvisible", "--name", pattern}).section('\n', 0, 0);
  for (const QString& line : Xdotool({"getwindowgeometry", "--shell", w.id}).split('\n')) {
    if (line.startsWith("X=")) w.x = line.mid(2).toInt();
    if (line.startsWith("Y=")) w.y = line.mid(2).toInt();
  }
  return w;
}

inline void Click(const Window& w, int x, int y) {
  Xdotool({"mousemove", "--sync", QString::number(w.x + x), QString::number(w.y + y)});
  Xdotool({"click", "1"});
}

inline void Pause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

using testprog::RunningTool;

// The main window's key label 3 opens the key menu; "New Macro..." opens the macro editor.
inline Window OpenMacroEditorForKey3(const Window& main) {
  // Key label 3 (bsSkinPanel_Bg1 at 270,76; its label panel at 60,78; the label at 5,5), then
  // the key menu's second item.
  Click(main, 385, 167);
  Pause(300);
  Xdotool({"key", "--delay", "50", "Down", "Down", "Return"});
  return FindWindow("^Macro Editor$");
}

// The macro editor for key 3 with `name` typed in, recording; its window (empty id when it
// did not open).
inline Window RecordInNewMacro(const Window& main, const QString& name) {
  const Window editor = OpenMacroEditorForKey3(main);
  if (editor.id.isEmpty()) return editor;
  Pause(300);
  Xdotool({"windowfocus", "--sync", editor.id});
  Xdotool({"type", "--delay", "30", name});
  Click(editor, 83, 468);   // Rec
  Pause(500);
  return editor;
}

}  // namespace xserver
