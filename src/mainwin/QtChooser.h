#pragma once
// The desktop's file dialogs and URL opener behind their interfaces.

#include <functional>
#include <utility>

#include "keycfg/DesktopServices.h"
#include "keycfg/FileChooser.h"
#include "keycfg/FileFilters.h"

class QWidget;

namespace v72 {

class QtFileChooser : public FileChooser {
 public:
  explicit QtFileChooser(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  // Asked at every dialog, so a language chosen since is the one shown; English without it.
  void SetFilterWords(std::function<FileFilterWords()> words) { words_ = std::move(words); }
  std::optional<QString> ChooseOpenFile(const QString& current) override;
  std::optional<QString> ChooseSaveFile(const QString& current) override;

 private:
  FileFilterWords Words() const { return words_ ? words_() : FileFilterWords{}; }

  QWidget* owner_;
  std::function<FileFilterWords()> words_;
};

class DesktopUrlOpener : public UrlOpener {
 public:
  bool OpenUrl(const QUrl& url) override;
};

}  // namespace v72
