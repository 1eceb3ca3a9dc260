#include "platform/Prompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>

#include "platform/SkinLook.h"
#include "platform/SkinStyle.h"

namespace v72 {

namespace {

// One readable look for the boxes of both programs, in the dark skin's colours. A box's own
// palette wins over the light one a window gets when its owner's palette stops at the
// window's edge.
SkinLook BoxButtonLook() {
  SkinLook look;
  look.text = QColor(0xe6, 0xf9, 0xff);
  look.background = QColor(0x2a, 0x30, 0x3b);
  look.border = QColor(0x4a, 0x52, 0x60);
  look.radius = 4;
  look.hover = QColor(0x35, 0x50, 0x6a);
  look.focus = QColor(0x22, 0xc8, 0xff);
  return look;
}

void Dress(QMessageBox& box, const char* name) {
  box.setObjectName(QLatin1String(name));
  QPalette p = box.palette();
  p.setColor(QPalette::Window, QColor(0x1d, 0x21, 0x29));
  p.setColor(QPalette::WindowText, QColor(0xe6, 0xe9, 0xef));
  p.setColor(QPalette::Text, QColor(0xe6, 0xe9, 0xef));
  p.setColor(QPalette::Button, QColor(0x2a, 0x30, 0x3b));
  p.setColor(QPalette::ButtonText, QColor(0xe6, 0xf9, 0xff));
  box.setPalette(p);
  box.setTextFormat(Qt::PlainText);
}

// The answers, added after the box was dressed, take the box's button look.
int Run(QMessageBox& box) {
  UseSkinStyle();
  for (QAbstractButton* button : box.buttons()) SetSkinLook(button, BoxButtonLook());
  return box.exec();
}

// Never rich text: a macro named with markup would otherwise paint links, pictures and
// fake buttons into the box.
void ShowPlain(QMessageBox::Icon icon, QWidget* owner, const QString& title, const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
  Dress(box, "MessageBox");
  Run(box);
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
  Dress(box, "QuestionBox");
  return Run(box) == QMessageBox::Yes;
}

bool QtPrompt::Choose(QWidget* owner, const QString& title, const QString& text, const QString& accept,
                      const QString& reject) {
  // Enter does not send what the box warns about.
  return Ask(owner, title, text, {accept, reject}, 1, 1) == 0;
}

int QtPrompt::Ask(QWidget* owner, const QString& title, const QString& text, const QStringList& answers,
                  int defaultAnswer, int escapeAnswer) {
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, owner);
  Dress(box, "ChooseBox");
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
  Run(box);
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  return escapeAnswer;
}

void QtPrompt::Beep() { QApplication::beep(); }

}  // namespace v72
