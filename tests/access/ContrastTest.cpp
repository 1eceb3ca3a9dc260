// Contrast as WCAG 2.2 AA asks it, measured on pictures of every form as it is drawn: text at
// least 4.5:1 against what is behind it, and for every control the keyboard reaches, a focus
// indicator that changes a ring of at least 2 pixels around it by at least 3:1. With the
// skin, and with the built-in look where the skin files are missing.
// Text is found as the pixels that change when the control's text is taken away; the focus
// indicator as the pixels that change when the control gets the focus.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include "MainFormParts.h"
#include "TestApplication.h"
#include "forms/TLoadingDlg.h"
#include "forms/TMacroMngDlg.h"
#include "forms/TRecDlg.h"
#include "forms/TRecSingleDlg.h"
#include "forms/TSelMSBtnDlg.h"
#include "mainwin/TAboutBox.h"

using namespace v72;

namespace {

double Channel(int c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double Luminance(QRgb c) { return 0.2126 * Channel(qRed(c)) + 0.7152 * Channel(qGreen(c)) + 0.0722 * Channel(qBlue(c)); }
double Ratio(QRgb a, QRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QImage Picture(QWidget& window) {
  QCoreApplication::processEvents();
  return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect InWindow(const QWidget& w) { return QRect(w.mapTo(w.window(), QPoint(0, 0)), w.size()); }

// The strongest contrast between the text's pixels and what is there without the text: the
// core of a glyph is drawn in the text's colour.
double TextContrast(QWidget& window, QWidget& control) {
  QString text;
  if (auto* label = qobject_cast<QLabel*>(&control)) text = label->text();
  else if (auto* button = qobject_cast<QAbstractButton*>(&control)) text = button->text();
  const QImage with = Picture(window);
  if (auto* label = qobject_cast<QLabel*>(&control)) label->setText(QString());
  else if (auto* button = qobject_cast<QAbstractButton*>(&control)) button->setText(QString());
  const QImage without = Picture(window);
  if (auto* label = qobject_cast<QLabel*>(&control)) label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(&control)) button->setText(text);
  double best = 0;
  const QRect r = InWindow(control).intersected(with.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (with.pixel(x, y) != without.pixel(x, y)) best = std::max(best, Ratio(with.pixel(x, y), without.pixel(x, y)));
  return best;
}

struct FocusChange {
  int strong = 0;   // pixels changed by 3:1 or more
  QRect where;      // around them
};

// What the focus changes on and around `control` (the ring may sit just outside it).
FocusChange FocusIndicator(QWidget& window, QWidget& control) {
  // The focus elsewhere, on a spot that draws nothing: a window without a focus would give it
  // to its first control again.
  QWidget sink(&window);
  sink.setFocusPolicy(Qt::StrongFocus);
  sink.setGeometry(0, 0, 1, 1);
  sink.show();
  sink.setFocus(Qt::TabFocusReason);
  const QImage before = Picture(window);
  control.setFocus(Qt::TabFocusReason);
  const QImage after = Picture(window);
  // For a look at what was measured: V72_CONTRAST_PICTURES=folder.
  if (const QString dir = qEnvironmentVariable("V72_CONTRAST_PICTURES"); !dir.isEmpty()) {
    const QString name = window.objectName() + QLatin1Char('-') + control.objectName();
    before.save(dir + QLatin1Char('/') + name + QStringLiteral("-before.png"));
    after.save(dir + QLatin1Char('/') + name + QStringLiteral("-focused.png"));
  }
  FocusChange change;
  const QRect r = InWindow(control).adjusted(-4, -4, 4, 4).intersected(after.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (Ratio(before.pixel(x, y), after.pixel(x, y)) >= 3.0) {
        ++change.strong;
        change.where |= QRect(x, y, 1, 1);
      }
  return change;
}

class Contrast : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }

  void SetUp() override {
    parts.state.Profile.Library.Append(u"Walk", KeyAction{});
    parts.state.Profile.Library.Append(u"Run", KeyAction{});
    const QString skin = GetParam() ? QStringLiteral(V72_SKIN_DIR "/") : QString();
    parts.form = std::make_unique<TForm1>(parts.state, parts.Environment(parts.Sources(), skin));
  }

  // Every text and every keyboard stop of `window`, shown and active.
  void Measure(QWidget& window, const char* name) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << name;
    for (QWidget* w : window.findChildren<QWidget*>()) {
      if (!w->isVisible() || w->window() != &window) continue;
      const bool hasText = (qobject_cast<QLabel*>(w) && !static_cast<QLabel*>(w)->text().isEmpty() &&
                            static_cast<QLabel*>(w)->pixmap().isNull()) ||
                           (qobject_cast<QAbstractButton*>(w) && !static_cast<QAbstractButton*>(w)->text().isEmpty());
      // Text of a control that is off is exempt, as WCAG has it.
      if (hasText && w->isEnabled()) {
        const double ratio = TextContrast(window, *w);
        EXPECT_GE(ratio, 4.5) << name << " " << w->objectName().toStdString() << ": text at " << ratio << ":1";
      }
      if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
        if (auto* list = qobject_cast<QListView*>(w); list && list->model() && list->model()->rowCount() > 0)
          list->setCurrentIndex(list->model()->index(0, 0));
        const FocusChange change = FocusIndicator(window, *w);
        // A ring of 2 pixels around what it marks (a list's current row, a radio box's text),
        // 80% of it at least, since corners may be rounded.
        const int ring = 2 * 2 * (change.where.width() + change.where.height());
        EXPECT_GE(change.strong, ring * 8 / 10) << name << " " << w->objectName().toStdString() << ": "
                                                << change.strong << " pixels change by 3:1 around " << change.where.width()
                                                << "x" << change.where.height();
        EXPECT_GE(change.where.height(), 8) << name << " " << w->objectName().toStdString() << ": no ring";
        EXPECT_GE(change.where.width(), std::min(16, w->width() / 2)) << name << " " << w->objectName().toStdString();
      }
    }
  }

  MainFormParts parts;
};

TEST_P(Contrast, TextAndFocusOfTheMainWindow) {
  Measure(*parts.form, "TForm1");
}

TEST_P(Contrast, TextAndFocusOfTheMacroEditor) {
  parts.state.Profile.CurrentKey = 0;
  KeyAction a{};
  for (std::uint8_t i = 0; i < 4; ++i) {
    a[2 * i] = static_cast<std::uint8_t>(i / 2 + 1);
    a[2 * i + 1] = static_cast<std::uint8_t>((i % 2 ? 0x80 : 0x00) | 3 | (i == 3 ? 0x40 : 0));
  }
  a[32] = 0xA1;
  parts.state.Profile.Profile.keySlots[0].action = a;
  parts.state.MacroEditPurpose = EditForCurrentKey;
  TRecDlg* editor = parts.form->RecDlg();
  editor->setWindowModality(Qt::NonModal);
  Measure(*editor, "TRecDlg");
  // The selected row, in the list's colours: filled, its text readable on the fill.
  auto* list = editor->findChild<QListWidget*>("TntListBox1");
  list->setCurrentRow(0);
  const QImage shown = Picture(*editor);
  const QRect row = list->visualItemRect(list->item(0)).translated(list->viewport()->mapTo(editor, QPoint(0, 0)));
  const QRect idle = list->visualItemRect(list->item(2)).translated(list->viewport()->mapTo(editor, QPoint(0, 0)));
  const QRgb fill = shown.pixel(row.right() - 3, row.center().y());
  const QRgb black = shown.pixel(idle.right() - 3, idle.center().y());
  EXPECT_GE(Ratio(fill, black), 3.0) << "the selected row is not filled apart from the others";
  // Each row's text, press red, release green and delay grey, on black and on the fill.
  for (int selected : {-1, 0, 1, 2}) {
    list->setCurrentRow(selected);
    if (selected < 0) list->clearSelection();
    for (int i = 0; i < list->count(); ++i) {
      const QImage with = Picture(*editor);
      const QString text = list->item(i)->text();
      list->item(i)->setText(QString());
      const QImage without = Picture(*editor);
      list->item(i)->setText(text);
      const QRect r = list->visualItemRect(list->item(i)).translated(list->viewport()->mapTo(editor, QPoint(0, 0)));
      double best = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left() + 24; x <= r.right(); ++x)   // the text, not the icon
          if (with.pixel(x, y) != without.pixel(x, y)) best = std::max(best, Ratio(with.pixel(x, y), without.pixel(x, y)));
      EXPECT_GE(best, 4.5) << "row " << i << " (" << text.toStdString() << ") with row " << selected << " selected";
    }
  }
  editor->hide();
}

TEST_P(Contrast, TextAndFocusOfTheOtherDialogs) {
  parts.state.Capture.CaptureTarget = CaptureTargetSingleKey;
  for (QWidget* d : std::initializer_list<QWidget*>{parts.form->RecSingleDlg(), parts.form->SelMSBtnDlg(),
                                                    parts.form->MacroMngDlg(), parts.form->AboutBox(),
                                                    parts.form->LoadingDlg()}) {
    d->setWindowModality(Qt::NonModal);
    Measure(*d, d->objectName().toLatin1().constData());
    d->hide();
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, Contrast, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Skin" : "BuiltIn"; });

}  // namespace
