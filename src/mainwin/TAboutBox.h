#pragma once
// The About box: product name, version, and a short legal line. A click anywhere, Escape or
// Enter closes it.

#include <QDialog>

#include "platform/SkinData.h"

class QLabel;
class QPushButton;

namespace v72 {

struct LanguageState;

// The program's version from the build.
QString ProgramVersion();

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  TAboutBox(const LanguageState& language, const QString& skinDirectory, QWidget* parent = nullptr);

  QLabel* ProductName;
  QLabel* Version;
  QLabel* Label1;
  QLabel* Comments;
  QLabel* Copyright;
  QPushButton* OKButton;

 protected:
  void showEvent(QShowEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void FormCreate(const LanguageState& language, const QString& skinDirectory);
  void FormClick() { accept(); }

  SkinData skin_;
  bool skinApplied_ = false;
};

}  // namespace v72
