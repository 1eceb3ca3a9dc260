#pragma once
// The desktop's file dialogs and URL opener behind their interfaces.

#include "keycfg/DesktopServices.h"
#include "keycfg/FileChooser.h"

class QWidget;

namespace v72 {

class QtFileChooser : public FileChooser {
 public:
  explicit QtFileChooser(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  std::optional<QString> ChooseOpenFile(const QString& current) override;
  std::optional<QString> ChooseSaveFile(const QString& current) override;

 private:
  QWidget* owner_;
};

class DesktopUrlOpener : public UrlOpener {
 public:
  bool OpenUrl(const QUrl& url) override;
};

}  // namespace v72
