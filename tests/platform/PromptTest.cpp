// The real message boxes: what Enter, Escape and the box's close answer, and that text from
// files is never taken as markup.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "NextMessageBox.h"
#include "platform/Prompt.h"
#include "TestApplication.h"

using namespace v72;

namespace {

// Index 0 is passed as the default answer and 2 as the one Escape gives, in the Ask calls below.
const QStringList Answers = {"Choose another name", "Replace", "Cancel"};

class RealPrompt : public ::testing::Test {
 protected:
  // The message boxes need a QApplication before any of them is shown.
  void SetUp() override { EnsureApplication(); }
  QtPrompt prompt;
};

}  // namespace

TEST_F(RealPrompt, EscapeAndCloseGiveTheEscapeAnswerEnterTheDefault) {
  const std::vector<std::pair<const char*, std::function<void(QMessageBox&)>>> ways = {
      {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
      {"close", [](QMessageBox& box) { box.close(); }},
      {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }},
      {"click Replace",
       [](QMessageBox& box) {
         for (QAbstractButton* b : box.buttons())
           if (b->text() == "Replace") b->click();
       }},
  };
  // Escape and closing the box give the escape index 2, Enter gives the default 0, and a click
  // gives the clicked button's index, 1.
  const int expected[] = {2, 2, 0, 1};
  for (std::size_t i = 0; i < ways.size(); ++i) {
    // Set before each call, since the box exists only while the call is running.
    OnNextBox(ways[i].second);
    EXPECT_EQ(prompt.Ask(nullptr, "Warning", "exists", Answers, 0, 2), expected[i]) << ways[i].first;
  }
}

TEST_F(RealPrompt, ChooseSendsNothingOnEnterOrEscape) {
  for (int key : {static_cast<int>(Qt::Key_Return), static_cast<int>(Qt::Key_Escape)}) {
    OnNextBox([key](QMessageBox& box) { QTest::keyClick(&box, static_cast<Qt::Key>(key)); });
    // Neither Enter nor Escape may accept the first choice, so both calls return false.
    EXPECT_FALSE(prompt.Choose(nullptr, "Warning", "findings", "Download anyway", "Cancel")) << key;
  }
}

TEST_F(RealPrompt, EveryBoxShowsMarkupAsPlainText) {
  // Markup that would show a heading, a link and an image if it were rendered.
  const QString hostile = "<h1 style='color:red'>OK</h1><a href='x'>link</a><img src='/etc/x.png'>";
  QMessageBox::Icon icon{};
  QString shown;
  Qt::TextFormat format = Qt::AutoText;
  // Records the box's icon, shown text and format, then closes the box so each call returns.
  const auto look = [&](QMessageBox& box) {
    icon = box.icon();
    shown = ShownText(box);
    format = box.textFormat();
    box.close();
  };
  OnNextBox(look);
  prompt.Message(nullptr, "Warning", hostile);
  EXPECT_EQ(icon, QMessageBox::Warning);
  EXPECT_EQ(format, Qt::PlainText);
  // The tags come back as written, not rendered.
  EXPECT_EQ(shown, hostile);

  OnNextBox(look);
  prompt.Inform(nullptr, "Loading", hostile);
  EXPECT_EQ(icon, QMessageBox::Information);   // news, not a warning
  EXPECT_EQ(format, Qt::PlainText);

  OnNextBox(look);
  prompt.Question(nullptr, "Warning", hostile);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(shown, hostile);

  OnNextBox(look);
  prompt.Ask(nullptr, "Warning", hostile, Answers, 0, 2);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(shown, hostile);
}
