#include "mainwin/KeyMapView.h"

#include <algorithm>

#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include "mainwin/KeyButtonAccessible.h"
#include "platform/FileIcon.h"
#include "keycfg/KeyCommands.h"
#include "platform/PlainText.h"
#include "platform/SkinApply.h"
#include "platform/TextFit.h"

namespace v72 {

namespace {

constexpr int PictureWidth = 246;
constexpr int PictureHeight = 279;

struct KeyPlace {
  int buttonX, buttonY;   // in the window
  int panelX, panelY;     // in bsSkinPanel_Bg1
};
constexpr std::array<KeyPlace, KeyCount> KeyPlaces = {{
    {288, 83, 60, 10},   {288, 119, 60, 44},  {288, 153, 60, 78},  {288, 187, 60, 112},
    {288, 221, 60, 146}, {288, 255, 60, 181}, {288, 289, 60, 215}, {288, 323, 60, 249},
    {458, 83, 230, 10},  {458, 119, 230, 44}, {458, 153, 230, 78}, {458, 187, 230, 112},
    {458, 221, 230, 146}, {458, 255, 230, 181}, {458, 289, 230, 215},
}};

// The keypad drawn plainly, for when its picture file is missing: the window stays usable.
QPixmap PlainKeypad() {
  QPixmap p(PictureWidth, PictureHeight);
  p.fill(QColor(0x14, 0x17, 0x1c));
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QColor(0x3a, 0x40, 0x4a));
  g.setBrush(QColor(0x22, 0x26, 0x2d));
  g.drawRoundedRect(QRectF(8, 8, PictureWidth - 16, PictureHeight - 16), 18, 18);
  return p;
}

QFont ArialPixels(int px) {
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(px);
  return f;
}

}  // namespace

KeyMapView::KeyMapView(QWidget& form, QString skinDirectory)
    : QObject(&form), skinDirectory_(std::move(skinDirectory)) {
  TntImage_BtnPos = new QLabel(&form);
  TntImage_BtnPos->setObjectName(QStringLiteral("TntImage_BtnPos"));
  TntImage_BtnPos->setGeometry(20, 80, PictureWidth, PictureHeight);
  TntImage_BtnPos->setAccessibleName(QStringLiteral("Keypad"));

  bsSkinPanel_Bg1 = new QFrame(&form);
  bsSkinPanel_Bg1->setObjectName(QStringLiteral("bsSkinPanel_Bg1"));
  bsSkinPanel_Bg1->setProperty(SkinDataNameProperty, QStringLiteral("panel_bg"));
  bsSkinPanel_Bg1->setGeometry(270, 76, 349, 285);

  for (int i = 0; i < KeyCount; ++i) {
    const int k = i + 1;
    const KeyPlace& place = KeyPlaces[static_cast<std::size_t>(i)];

    auto* panel = new QFrame(bsSkinPanel_Bg1);
    panel->setObjectName(QStringLiteral("bsSkinPanel_Labbg%1").arg(k));
    panel->setProperty(SkinDataNameProperty, QStringLiteral("panel_labbg"));
    panel->setGeometry(place.panelX, place.panelY, 110, 26);

    // The panel holds the key's keyboard focus for its label: a label that takes focus
    // itself lays its text out through a rich text document, 15 of them at every start.
    panel->setFocusPolicy(Qt::StrongFocus);
    panel->installEventFilter(this);
    ExposeAsKeyButton(panel);
    keyPanels_[static_cast<std::size_t>(i)] = panel;

    auto* label = new QLabel(QString::fromStdU16String(NormalText), panel);
    label->setObjectName(QStringLiteral("TntLabel%1").arg(k));
    label->setProperty("keyLabel", true);
    // Profile texts come from files anyone can write: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(5, 5, 100, LabelHeight);
    label->setFont(ArialPixels(11));
    ShowLabelFocus(label, false);
    label->setMouseTracking(true);
    label->setFocusProxy(panel);
    label->installEventFilter(this);
    keyLabels_[static_cast<std::size_t>(i)] = label;
  }

  // The buttons sit over the panel, beside their labels. Their icon size is asked of the
  // style once, here: once skinned, each paint would look it up through the style sheet.
  const int iconSide = form.style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, &form);
  for (int i = 0; i < KeyCount; ++i) {
    const int k = i + 1;
    const KeyPlace& place = KeyPlaces[static_cast<std::size_t>(i)];
    auto* button = new QPushButton(&form);
    button->setObjectName(QStringLiteral("bsSkinButton%1").arg(k));
    button->setProperty(SkinDataNameProperty, QStringLiteral("button_k%1").arg(k));
    button->setProperty("keyButton", true);
    button->setAccessibleName(QStringLiteral("Key %1").arg(k));
    button->setGeometry(place.buttonX, place.buttonY, 32, 31);
    button->setIconSize(QSize(iconSide, iconSide));
    button->setFocusPolicy(Qt::NoFocus);
    button->setMouseTracking(true);
    button->installEventFilter(this);
    keyButtons_[static_cast<std::size_t>(i)] = button;
  }
  // Tab goes from key to key in key order.
  for (int i = 0; i + 1 < KeyCount; ++i) QWidget::setTabOrder(keyPanels_[static_cast<std::size_t>(i)], keyPanels_[static_cast<std::size_t>(i + 1)]);
}

QWidget* KeyMapView::KeyFocus(int k) const { return keyPanels_[static_cast<std::size_t>(k - 1)]; }

QStringList KeyMapView::LoadPictures() {
  QStringList missing;
  const QString keypad = skinDirectory_ + QStringLiteral("keypad.bmp");
  // Kept in the file's 256 colours: the painter converts the rows it draws, where a copy in
  // full colour would take four times the memory, all of it new at start-up.
  keypadPicture_ = QPixmap::fromImage(ReadPictureFile(keypad), Qt::NoFormatConversion);
  if (keypadPicture_.isNull()) {
    missing << keypad;
    keypadPicture_ = PlainKeypad();
  }
  // The key pictures are decoded when a key is first pointed at; start-up only checks them.
  ImageList_BtnPos.assign(KeyCount, QPixmap());
  for (int k = 1; k <= KeyCount; ++k) {
    const QString path = skinDirectory_ + QStringLiteral("P%1.bmp").arg(k);
    if (!QFileInfo(path).isFile()) missing << path;
  }
  TntImage_BtnPos->setPixmap(keypadPicture_);
  return missing;
}

void KeyMapView::NumberPlainKeyCaps() {
  for (int i = 0; i < KeyCount; ++i)
    if (keyButtons_[static_cast<std::size_t>(i)]->icon().isNull()) keyButtons_[static_cast<std::size_t>(i)]->setText(QString::number(i + 1));
}

void KeyMapView::ShowTexts(const KeyProfile& profile, std::size_t macroCount) {
  for (int i = 0; i < KeyCount; ++i) {
    const QString text = ShownName(QString::fromStdU16String(profile.Slot(0, i).displayText));
    ShowKeyText(i, text, KeySpokenName(profile, macroCount, i, text, accessibleWords_.keyText));
  }
}

void KeyMapView::ShowKeyText(int i, const QString& text, const QString& spoken) {
  QLabel* label = keyLabels_[static_cast<std::size_t>(i)];
  SetFittedText(label, text);
  label->setToolTip(PlainToolTip(text));
  const QString& name = spoken;
  label->setAccessibleName(name);
  keyPanels_[static_cast<std::size_t>(i)]->setAccessibleName(name);   // what has the focus is said
}

void KeyMapView::SetAccessibleWords(const AccessibleWords& words) {
  accessibleWords_ = words;
  TntImage_BtnPos->setAccessibleName(words.keypad);
  for (int i = 0; i < KeyCount; ++i) keyButtons_[static_cast<std::size_t>(i)]->setAccessibleName(words.key.arg(i + 1));
}

void KeyMapView::ShowText(const QString& text) {
  for (int i = 0; i < KeyCount; ++i) ShowKeyText(i, text, QString(accessibleWords_.keyText.plain).arg(QString::number(i + 1), text));
}

void KeyMapView::Grow(double factor) {
  // Drawn smooth to the label's size: the highlighted key pictures follow at their places.
  TntImage_BtnPos->setScaledContents(true);
  for (QPushButton* b : keyButtons_) b->setIconSize(b->iconSize() * factor);
}

void KeyMapView::SetLabelFont(const QFont& font) {
  for (QLabel* label : keyLabels_) label->setFont(font);
}

bool KeyMapView::eventFilter(QObject* watched, QEvent* e) {
  int k = KeyNumberOf(watched->objectName());
  auto* label = qobject_cast<QLabel*>(watched);
  if (k == 0) {
    // A key's panel: only the keyboard comes to it, on its label's behalf.
    const auto panel = std::find(keyPanels_.begin(), keyPanels_.end(), watched);
    const QEvent::Type type = e->type();
    if (panel == keyPanels_.end() || (type != QEvent::KeyPress && type != QEvent::FocusIn && type != QEvent::FocusOut))
      return QObject::eventFilter(watched, e);
    k = static_cast<int>(panel - keyPanels_.begin()) + 1;
    label = keyLabels_[static_cast<std::size_t>(k - 1)];
  }
  switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
      ShowKeyPicture(k);
      break;
    case QEvent::MouseButtonPress:
      // The label takes the press so that the release comes to it.
      if (label) return true;
      break;
    case QEvent::MouseButtonRelease:
      emit KeySelected(k);
      if (label) {
        emit KeyMenuRequested(label, false);
        return true;
      }
      break;
    case QEvent::KeyPress:
      if (label) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Menu) {
          ShowKeyPicture(k);
          emit KeySelected(k);
          emit KeyMenuRequested(label, true);
          return true;
        }
      }
      break;
    case QEvent::ContextMenu:
      // The key menu comes from the release or the Menu key; no second menu.
      if (label) return true;
      break;
    case QEvent::FocusIn: {
      // The window's start gives key 1 the focus: the keypad stays plain until the user moves.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) ShowKeyPicture(k);
      if (label) ShowLabelFocus(label, true);
      break;
    }
    case QEvent::FocusOut:
      if (label) ShowLabelFocus(label, false);
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, e);
}

void KeyMapView::ShowLabelFocus(QLabel* label, bool focused) {
  // White text; the key that has the keyboard focus in amber.
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, focused ? QColor(0xff, 0xd2, 0x4a) : QColor(Qt::white));
  label->setPalette(p);
}

void KeyMapView::ShowKeyPicture(int k) {
  if (k < 1 || k > KeyCount) return;
  if (shownPicture_ == k - 1) return;
  shownPicture_ = k - 1;
  QPixmap& picture = ImageList_BtnPos[static_cast<std::size_t>(k - 1)];
  if (picture.isNull()) {
    picture = QPixmap::fromImage(ReadPictureFile(skinDirectory_ + QStringLiteral("P%1.bmp").arg(k)), Qt::NoFormatConversion);
    // A picture that cannot be read shows the keypad without a highlight.
    if (picture.isNull()) picture = keypadPicture_;
  }
  TntImage_BtnPos->setPixmap(picture);
}

}  // namespace v72
