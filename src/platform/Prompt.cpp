#include "Prompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace v72 {

void QtPrompt::Message(QWidget* owner, const QString& title, const QString& text) {
  QMessageBox::warning(owner, title, text, QMessageBox::Ok);
}

bool QtPrompt::Question(QWidget* owner, const QString& title, const QString& text) {
  return QMessageBox::question(owner, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtPrompt::Choose(QWidget* owner, const QString& title, const QString& text, const QString& accept,
                      const QString& reject) {
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, owner);
  box.setObjectName(QStringLiteral("ChooseBox"));
  QPushButton* yes = box.addButton(accept, QMessageBox::AcceptRole);
  QPushButton* no = box.addButton(reject, QMessageBox::RejectRole);
  box.setDefaultButton(no);   // Enter does not send what the box warns about
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

void QtPrompt::Beep() { QApplication::beep(); }

}  // namespace v72
