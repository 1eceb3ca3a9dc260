#pragma once
// A prompt that records every box instead of showing it, and answers questions from a queue
// (Yes when the queue is empty).

#include <deque>
#include <vector>

#include <QString>

#include "Prompt.h"

struct Box {
  QString title;
  QString text;
  bool question = false;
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

  std::vector<Box> boxes;
  std::deque<bool> answers;
  int beeps = 0;
  struct Answers {
    QString accept, reject;
  };
  std::vector<Answers> choices;   // the answers each Choose offered
};
