#include "SkinApply.h"

#include "FileIcon.h"

#include <QAbstractButton>
#include <QColor>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QRegularExpression>
#include <QWidget>

namespace v72 {

namespace {

// Only well-formed values reach a style sheet, so a skin file cannot inject rules.
QString Colour(const SkinData& skin, const QString& name, const char* key) {
  const QString v = skin.Value(name, QLatin1String(key));
  if (!QColor::isValidColorName(v)) return {};
  const QColor c = QColor::fromString(v);
  return c.alpha() == 255 ? c.name(QColor::HexRgb)
                          : QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A small whole number of pixels, or -1.
int Pixels(const SkinData& skin, const QString& name, const char* key) {
  bool ok = false;
  const int v = skin.Value(name, QLatin1String(key)).toInt(&ok);
  return ok && v >= 0 && v <= 64 ? v : -1;
}

QString Rule(const QString& property, const QString& value) {
  return value.isEmpty() ? QString() : property + QLatin1Char(' ') + value + QStringLiteral("; ");
}

// A flat colour, or a top-to-bottom gradient when the section names a second colour.
QString Fill(const QString& top, const QString& bottom) {
  if (top.isEmpty() || bottom.isEmpty()) return top;
  return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)").arg(top, bottom);
}

QString Base(const SkinData& skin, const QString& name) {
  QString rules = Rule(QStringLiteral("background:"),
                       Fill(Colour(skin, name, "background"), Colour(skin, name, "background2"))) +
                  Rule(QStringLiteral("color:"), Colour(skin, name, "text"));
  const QString border = Colour(skin, name, "border");
  if (!border.isEmpty()) rules += Rule(QStringLiteral("border: 1px solid"), border);
  const int radius = Pixels(skin, name, "radius");
  if (radius >= 0) rules += QStringLiteral("border-radius: %1px; ").arg(radius);
  return rules;
}

// The selector matches the control by its skin data name, whatever its class; plain labels
// inside a skinned panel keep their own look.
QString Selector(const QString& name) { return QStringLiteral("*[%1=\"%2\"]").arg(QLatin1String(SkinDataNameProperty), name); }

QString SheetFor(QWidget* w, const SkinData& skin, const QString& name) {
  const QString self = Selector(name);
  const QString base = Base(skin, name);
  if (qobject_cast<QProgressBar*>(w)) {
    QString sheet = QStringLiteral("QProgressBar { %1text-align: center; }").arg(base);
    const QString bar = Fill(Colour(skin, name, "bar"), Colour(skin, name, "bar2"));
    if (!bar.isEmpty()) {
      sheet += QStringLiteral(" QProgressBar::chunk { background: %1; ").arg(bar);
      const int radius = Pixels(skin, name, "radius");
      if (radius >= 0) sheet += QStringLiteral("border-radius: %1px; ").arg(radius);
      sheet += QLatin1Char('}');
    }
    return sheet;
  }

  QString sheet = base.isEmpty() ? QString() : QStringLiteral("%1 { %2}").arg(self, base);
  const QString hover = Rule(QStringLiteral("background:"), Fill(Colour(skin, name, "hover"), Colour(skin, name, "hover2"))) +
                        Rule(QStringLiteral("color:"), Colour(skin, name, "hovertext"));
  const QString pressed = Rule(QStringLiteral("background:"), Colour(skin, name, "pressed"));
  const QString disabled = Rule(QStringLiteral("color:"), Colour(skin, name, "disabledtext"));
  if (qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w)) {
    const QString item = qobject_cast<QMenuBar*>(w) ? QStringLiteral("QMenuBar::item") : QStringLiteral("QMenu::item");
    if (!hover.isEmpty()) sheet += QStringLiteral(" %1:selected { %2}").arg(item, hover);
    if (!disabled.isEmpty()) sheet += QStringLiteral(" %1:disabled { %2}").arg(item, disabled);
    if (qobject_cast<QMenuBar*>(w)) sheet += QStringLiteral(" QMenuBar::item { background: transparent; }");
    return sheet;
  }
  if (qobject_cast<QAbstractButton*>(w)) {
    if (!hover.isEmpty()) sheet += QStringLiteral(" %1:hover { %2}").arg(self, hover);
    if (!pressed.isEmpty()) sheet += QStringLiteral(" %1:pressed, %1:checked { %2}").arg(self, pressed);
    if (!disabled.isEmpty()) sheet += QStringLiteral(" %1:disabled { %2}").arg(self, disabled);
  }
  return sheet;
}

// An image value names a file beside the skin description, never a path elsewhere.
QString ImagePath(const SkinData& skin, const QString& name) {
  const QString file = skin.Value(name, QStringLiteral("image"));
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
  if (file.isEmpty() || skin.Folder().isEmpty() || !plain.match(file).hasMatch()) return {};
  const QString path = skin.Folder() + QLatin1Char('/') + file;
  return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

void ApplySkin(QWidget* form, const SkinData& skin) {
  if (!form || skin.Empty()) return;
  if (skin.Has(QStringLiteral("form"))) {
    const QString bg = Colour(skin, QStringLiteral("form"), "background");
    const QString fg = Colour(skin, QStringLiteral("form"), "text");
    QPalette p = form->palette();
    if (!bg.isEmpty()) p.setColor(QPalette::Window, QColor::fromString(bg));
    if (!fg.isEmpty()) p.setColor(QPalette::WindowText, QColor::fromString(fg));
    const QString image = ImagePath(skin, QStringLiteral("form"));
    if (!image.isEmpty()) {
      const QPixmap picture(image);
      if (!picture.isNull()) p.setBrush(QPalette::Window, QBrush(picture));
    }
    form->setPalette(p);
    form->setAutoFillBackground(true);
  }
  static const QRegularExpression wellFormed(QStringLiteral("^[A-Za-z0-9_]+$"));
  const auto children = form->findChildren<QWidget*>();
  for (QWidget* w : children) {
    const QString name = w->property(SkinDataNameProperty).toString();
    if (name.isEmpty() || !wellFormed.match(name).hasMatch() || !skin.Has(name)) continue;
    const QString sheet = SheetFor(w, skin, name);
    if (!sheet.isEmpty()) w->setStyleSheet(sheet);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      const QString image = ImagePath(skin, name);
      // Decoded when first drawn: most skinned buttons sit on dialogs not shown yet.
      if (!image.isEmpty()) button->setIcon(FileIcon(image));
    }
  }
}

}  // namespace v72
