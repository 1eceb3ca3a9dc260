#pragma once
// What a test builds the main window from: a folder of its own, the program's state, recording
// doubles for the system, and an environment that keeps everything inside that folder.

#include <memory>
#include <utility>

#include <QString>
#include <QTemporaryDir>

#include "keycfg/KeyCfgState.h"
#include "MainTestDoubles.h"
#include "RecordingPrompt.h"
#include "mainwin/TForm1.h"

struct MainFormParts {
  // The program as if it lay in <dir>/bin and were started from <dir>.
  v72::LanguageSources Sources() const {
    v72::LanguageSources sources;
    sources.OpenCommand = ("\"" + dir.filePath("bin/KeyCfgTool") + "\" \"%1\"").toStdU16String();
    sources.CurrentDirectory = dir.path().toStdU16String();
    return sources;
  }
  // The skin from `skinDirectory` (<dir>/skin/ when empty), the help in <dir>/share and the
  // copies of what was sent in <dir>/sent.
  v72::MainEnvironment Environment(v72::LanguageSources sources, const QString& skinDirectory = {}) {
    v72::MainEnvironment env{prompt,  chooser, urls, notice, skinDirectory.isEmpty() ? dir.filePath("skin") + "/" : skinDirectory,
                             dir.filePath("share"), std::move(sources), nullptr, dir.filePath("sent"), {}};
    return env;
  }

  QTemporaryDir dir;
  v72::KeyCfgState state;
  RecordingPrompt prompt;
  QueuedChooser chooser;
  RecordingUrls urls;
  RecordingNotice notice;
  std::unique_ptr<v72::TForm1> form;
};
