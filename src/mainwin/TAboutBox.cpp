#include "mainwin/TAboutBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "lang/FormLanguage.h"
#include "lang/Language.h"
#include "platform/SkinApply.h"
#include "platform/TextFit.h"

namespace v72 {

namespace {

QLabel* AboutLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, int px) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setProperty(SkinDataNameProperty, QStringLiteral("label"));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setGeometry(geometry);
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(px);
  f.setBold(true);
  label->setFont(f);
  // Clicks on a label close the box like clicks on the empty area.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

QString ProgramVersion() { return QStringLiteral(V72_VERSION); }

TAboutBox::TAboutBox(const LanguageState& language, const QString& skinDirectory, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("TAboutBox"));
  setProperty(SkinDataNameProperty, QStringLiteral("form"));
  setWindowTitle(QStringLiteral("About"));
  // Dark without a skin too; the skin's picture replaces the colour.
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(0x14, 0x17, 0x1d));
  p.setColor(QPalette::WindowText, Qt::white);
  setPalette(p);
  setAutoFillBackground(true);

  // Each line a few pixels taller than its font, centred where it was: a face that stands in
  // for Arial (URW's Nimbus Sans, a language's own) may draw taller lines.
  ProductName = AboutLabel(this, "ProductName", QStringLiteral("Norvex Gaming Keyboard Veltrain 712"),
                           QRect(70, 55, 310, 20), 13);
  Version = AboutLabel(this, "Version", QStringLiteral("Version"), QRect(132, 98, 166, 19), 11);
  Label1 = AboutLabel(this, "Label1", ProgramVersion(), QRect(128, 121, 177, 20), 11);
  Comments = AboutLabel(this, "Comments", QStringLiteral("Keypad configuration for Linux"), QRect(70, 155, 310, 32), 11);
  Comments->setWordWrap(true);
  Comments->hide();
  // As wide as the product name and two lines high, centred where the one line was: a
  // translated notice wraps instead of being cut at both ends.
  Copyright = AboutLabel(this, "Copyright", QStringLiteral("Provided as is, without warranty of any kind."),
                         QRect(70, 188, 310, 32), 11);
  Copyright->setWordWrap(true);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(175, 216, 75, 25);
  OKButton->hide();
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  FormCreate(language, skinDirectory);
}

void TAboutBox::FormCreate(const LanguageState& language, const QString& skinDirectory) {
  setFixedSize(444, 286);
  // Read now, applied when first shown: its picture need not delay the program's start.
  skin_ = SkinData::Load(skinDirectory + QStringLiteral("about.ini"));
  ApplyFormTexts(*this, "TAboutBox", language);
  if (language.LanguageLoaded) {
    // The box's own fonts are in pixels; only the face follows the language.
    for (QLabel* label : {ProductName, Version, Label1, Comments, Copyright}) {
      QFont f = label->font();
      f.setFamilies(language.UiFont.families());
      label->setFont(f);
    }
  }
  FitTexts(*this);
}

void TAboutBox::showEvent(QShowEvent* e) {
  if (!skinApplied_) {
    skinApplied_ = true;
    ApplySkin(this, skin_);
  }
  QDialog::showEvent(e);
}

void TAboutBox::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  FormClick();
}

void TAboutBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    FormClick();
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace v72
