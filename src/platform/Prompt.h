#pragma once
// Message boxes and the beep behind one small interface, so tests can answer and inspect
// every box a program shows. Every box shows its text as plain text: it may quote names
// and paths from files anyone can write.

#include <QString>
#include <QStringList>

class QWidget;

namespace v72 {

class Prompt {
 public:
  virtual ~Prompt() = default;
  // A problem, with the warning icon.
  virtual void Message(QWidget* owner, const QString& title, const QString& text) = 0;
  // True for Yes.
  virtual bool Question(QWidget* owner, const QString& title, const QString& text) = 0;
  virtual void Beep() = 0;
  // A question whose two answers are the program's own words ("Download anyway" / "Cancel");
  // true for `accept`. A prompt that only knows Yes and No asks that instead.
  virtual bool Choose(QWidget* owner, const QString& title, const QString& text, const QString& accept,
                      const QString& reject) {
    (void)accept, (void)reject;
    return Question(owner, title, text);
  }
  // A question with the program's own answers; returns the index of the one taken. Enter
  // gives `defaultAnswer`; Escape and the box's close give `escapeAnswer`, which must be the
  // answer that changes nothing.
  virtual int Ask(QWidget* owner, const QString& title, const QString& text, const QStringList& answers,
                  int defaultAnswer, int escapeAnswer) {
    (void)answers, (void)defaultAnswer;
    return Question(owner, title, text) ? 0 : escapeAnswer;
  }
  // News that is not a problem (a download that went well), with the information icon.
  virtual void Inform(QWidget* owner, const QString& title, const QString& text) { Message(owner, title, text); }
};

// QMessageBox and QApplication::beep.
class QtPrompt : public Prompt {
 public:
  void Message(QWidget* owner, const QString& title, const QString& text) override;
  bool Question(QWidget* owner, const QString& title, const QString& text) override;
  void Beep() override;
  bool Choose(QWidget* owner, const QString& title, const QString& text, const QString& accept,
              const QString& reject) override;
  int Ask(QWidget* owner, const QString& title, const QString& text, const QStringList& answers, int defaultAnswer,
          int escapeAnswer) override;
  void Inform(QWidget* owner, const QString& title, const QString& text) override;
};

}  // namespace v72
