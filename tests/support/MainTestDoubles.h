#pragma once
// Stand-ins for the main window's outside: a file chooser answered from a queue, a main window
// service that counts, a URL opener and a resident-loader notice that record.

#include <deque>
#include <optional>
#include <vector>

#include <QString>
#include <QUrl>

#include "keycfg/DesktopServices.h"
#include "keycfg/FileChooser.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/MainCaption.h"
#include "keycfg/MainWindowService.h"

// Each call takes the next answer; nothing left means the user cancelled.
class QueuedChooser : public v72::FileChooser {
 public:
  std::optional<QString> ChooseOpenFile(const QString& current) override { return Next(current, opened); }
  std::optional<QString> ChooseSaveFile(const QString& current) override { return Next(current, saved); }

  std::deque<std::optional<QString>> answers;
  std::vector<QString> opened;   // the file each Open dialog started from
  std::vector<QString> saved;    // the same for Save As

 private:
  std::optional<QString> Next(const QString& current, std::vector<QString>& log) {
    log.push_back(current);
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

class CountingWindow : public v72::MainWindowService {
 public:
  explicit CountingWindow(v72::KeyCfgState& state) : state_(state) {}
  void RefreshKeyLabels() override { ++refreshes; }
  void RebuildMacroMenu() override { ++rebuilds; }
  void UpdateKeyMenuChecks() override { ++checks; }
  bool MarkModified() override { return v72::MarkModified(state_.Profile); }
  int refreshes = 0, rebuilds = 0, checks = 0;

 private:
  v72::KeyCfgState& state_;
};

class RecordingUrls : public v72::UrlOpener {
 public:
  bool OpenUrl(const QUrl& url) override {
    urls.push_back(url);
    return result;
  }
  std::vector<QUrl> urls;
  bool result = true;
};

class RecordingNotice : public v72::ResidentLoaderNotice {
 public:
  void NotifyQuit() override { ++calls; }
  int calls = 0;
};
