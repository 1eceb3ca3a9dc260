#pragma once
// A prompt that records every box instead of showing it, and answers questions from a queue
// (Yes when the queue is empty; a question with the program's own answers takes `picks`
// first, and without them answers as Enter would).

#include <deque>
#include <vector>

#include <QString>

#include "platform/Prompt.h"

struct Box {
  QString title;
  QString text;
  bool question = false;
  bool information = false;
};

class RecordingPrompt : public v72::Prompt {
 public:
  void Message(QWidget*, const QString& title, const QString& text) override { boxes.push_back({title, text, false}); }
  bool Question(QWidget*, const QString& title, const QString& text) override {
    boxes.push_back({title, text, true});
    if (answers.empty()) return true;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  void Beep() override { ++beeps; }
  bool Choose(QWidget* owner, const QString& title, const QString& text, const QString& accept,
              const QString& reject) override {
    choices.push_back({accept, reject});   // the box itself goes with the others
    return Question(owner, title, text);
  }

  int Ask(QWidget*, const QString& title, const QString& text, const QStringList& offered, int defaultAnswer,
          int escapeAnswer) override {
    boxes.push_back({title, text, true});
    asked.push_back({offered, defaultAnswer, escapeAnswer});
    if (!picks.empty()) {
      const int pick = picks.front();
      picks.pop_front();
      return pick;
    }
    if (!answers.empty()) {
      const bool yes = answers.front();
      answers.pop_front();
      return yes ? 0 : escapeAnswer;
    }
    return defaultAnswer;
  }
  void Inform(QWidget*, const QString& title, const QString& text) override {
    boxes.push_back({title, text, false, true});
  }

  std::vector<Box> boxes;
  std::deque<int> picks;
  struct Asked {
    QStringList answers;
    int defaultAnswer, escapeAnswer;
  };
  std::vector<Asked> asked;   // the answers each Ask offered
  std::deque<bool> answers;
  int beeps = 0;
  struct Answers {
    QString accept, reject;
  };
  std::vector<Answers> choices;   // the answers each Choose offered
};
