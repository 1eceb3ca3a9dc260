#pragma once
// The main window's keypad view: the keypad picture, the 15 key buttons with their labels,
// the key pointed at or focused lit in the picture, and the keys reached with Tab. It builds
// its controls on the main window (their names and places are the window's) and tells the
// window which key was chosen and when a key's menu is wanted.

#include <array>
#include <vector>

#include <QObject>
#include <QPixmap>
#include <QStringList>

#include "keycfg/KeySpokenName.h"
#include "profile/KeyProfile.h"

class QFont;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace v72 {

class KeyMapView : public QObject {
  Q_OBJECT

 public:
  static constexpr int LabelHeight = 16;

  // Builds the controls on `form`; the pictures come from `skinDirectory` (trailing slash).
  KeyMapView(QWidget& form, QString skinDirectory);

  // The keypad picture now (drawn plainly when it is missing); the key pictures are only
  // checked here and decoded when a key is first pointed at. The files that are missing.
  QStringList LoadPictures();
  // Key caps that the skin gave no picture show their numbers.
  void NumberPlainKeyCaps();
  // The labels show the display texts of mode 0; screen readers hear what each key holds.
  void ShowTexts(const KeyProfile& profile, std::size_t macroCount);
  void ShowText(const QString& text);   // every label the same, before a profile is there
  // The names screen readers say, in the language's words ("Key %1", "Key %1: macro %2").
  struct AccessibleWords {
    QString keypad = QStringLiteral("Keypad");
    QString key = QStringLiteral("Key %1");
    KeySpokenWords keyText;
  };
  void SetAccessibleWords(const AccessibleWords& words);
  void SetLabelFont(const QFont& font);
  // The window grew by `factor` (its controls placed anew): the pictures are drawn to fill
  // their grown places, the key caps' icons grow with them.
  void Grow(double factor);

  void ShowKeyPicture(int keyNumber);
  // What holds key k's keyboard focus (k from 1), for the window's Tab order.
  QWidget* KeyFocus(int k) const;
  int ShownPicture() const { return shownPicture_; }   // -1: the keypad without a highlight

 signals:
  // A key was pointed at with a release (its button or label) or reached from the keyboard.
  void KeySelected(int keyNumber);
  // Release on a key's label, or Enter, Space or the Menu key on a focused one.
  // byKeyboard: the menu opens with its first item current, for the arrow keys and Enter.
  void KeyMenuRequested(QLabel* label, bool byKeyboard);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  static void ShowLabelFocus(QLabel* label, bool focused);
  // Key i's label shows `text`; its tool tip and the name screen readers say follow.
  void ShowKeyText(int i, const QString& text, const QString& spoken);

  QString skinDirectory_;
  AccessibleWords accessibleWords_;
  QLabel* TntImage_BtnPos = nullptr;
  QFrame* bsSkinPanel_Bg1 = nullptr;
  std::array<QPushButton*, KeyCount> keyButtons_{};
  std::array<QFrame*, KeyCount> keyPanels_{};   // a label's panel holds its keyboard focus
  std::array<QLabel*, KeyCount> keyLabels_{};
  QPixmap keypadPicture_;
  std::vector<QPixmap> ImageList_BtnPos;
  int shownPicture_ = -1;
};

}  // namespace v72
