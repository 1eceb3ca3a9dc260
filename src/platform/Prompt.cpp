#include "Prompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace v72 {

namespace {

// Never rich text: a macro named with markup would otherwise paint links, pictures and
// fake buttons into the box.
void ShowPlain(QMessageBox::Icon icon, QWidget* owner, const QString& title, const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

void QtPrompt::Message(QWidget* owner, const QString& title, const QString& text) {
  ShowPlain(QMessageBox::Warning, owner, title, text);
}

void QtPrompt::Inform(QWidget* owner, const QString& title, const QString& text) {
  ShowPlain(QMessageBox::Information, owner, title, text);
}

bool QtPrompt::Question(QWidget* owner, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, owner);
  box.setTextFormat(Qt::PlainText);
  return box.exec() == QMessageBox::Yes;
}

bool QtPrompt::Choose(QWidget* owner, const QString& title, const QString& text, const QString& accept,
                      const QString& reject) {
  // Enter does not send what the box warns about.
  return Ask(owner, title, text, {accept, reject}, 1, 1) == 0;
}

int QtPrompt::Ask(QWidget* owner, const QString& title, const QString& text, const QStringList& answers,
                  int defaultAnswer, int escapeAnswer) {
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, owner);
  box.setObjectName(QStringLiteral("ChooseBox"));
  box.setTextFormat(Qt::PlainText);
  std::vector<QPushButton*> buttons;
  for (int i = 0; i < answers.size(); ++i) {
    // The box lays out by role: the answer that changes nothing where Cancel stands.
    const QMessageBox::ButtonRole role = i == escapeAnswer    ? QMessageBox::RejectRole
                                         : i == defaultAnswer ? QMessageBox::AcceptRole
                                                              : QMessageBox::DestructiveRole;
    buttons.push_back(box.addButton(answers[i], role));
  }
  if (defaultAnswer >= 0 && defaultAnswer < answers.size()) box.setDefaultButton(buttons[static_cast<std::size_t>(defaultAnswer)]);
  if (escapeAnswer >= 0 && escapeAnswer < answers.size()) box.setEscapeButton(buttons[static_cast<std::size_t>(escapeAnswer)]);
  box.exec();
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  return escapeAnswer;
}

void QtPrompt::Beep() { QApplication::beep(); }

}  // namespace v72
