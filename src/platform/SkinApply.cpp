#include "platform/SkinApply.h"

#include "platform/FileIcon.h"
#include "platform/SkinLook.h"
#include "platform/SkinPainted.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QWidget>

namespace v72 {

namespace {

// Only checked colours reach a style sheet, so a skin file cannot inject rules.
QString Css(const QColor& c) {
  if (!c.isValid()) return {};
  return c.alpha() == 255 ? c.name(QColor::HexRgb)
                          : QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QString Rule(const QString& property, const QString& value) {
  return value.isEmpty() ? QString() : property + QLatin1Char(' ') + value + QStringLiteral("; ");
}

// A flat colour, or a top-to-bottom gradient when the section names a second colour.
QString Fill(const QColor& top, const QColor& bottom) {
  if (!top.isValid() || !bottom.isValid()) return Css(top);
  return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)").arg(Css(top), Css(bottom));
}

QString Base(const SkinLook& look) {
  QString rules = Rule(QStringLiteral("background:"), Fill(look.background, look.background2)) +
                  Rule(QStringLiteral("color:"), Css(look.text));
  if (look.border.isValid()) rules += Rule(QStringLiteral("border: 1px solid"), Css(look.border));
  if (look.radius >= 0) rules += QStringLiteral("border-radius: %1px; ").arg(look.radius);
  return rules;
}

// The selector matches the control by its skin data name, whatever its class; plain labels
// inside a skinned panel keep their own look.
QString Selector(const QString& name) { return QStringLiteral("*[%1=\"%2\"]").arg(QLatin1String(SkinDataNameProperty), name); }

QString SheetFor(QWidget* w, const SkinLook& look, const QString& name) {
  const QString self = Selector(name);
  const QString base = Base(look);
  if (qobject_cast<QProgressBar*>(w)) {
    QString sheet = QStringLiteral("QProgressBar { %1text-align: center; }").arg(base);
    const QString bar = Fill(look.bar, look.bar2);
    if (!bar.isEmpty()) {
      sheet += QStringLiteral(" QProgressBar::chunk { background: %1; ").arg(bar);
      if (look.radius >= 0) sheet += QStringLiteral("border-radius: %1px; ").arg(look.radius);
      sheet += QLatin1Char('}');
    }
    return sheet;
  }

  QString sheet = base.isEmpty() ? QString() : QStringLiteral("%1 { %2}").arg(self, base);
  const QString hover = Rule(QStringLiteral("background:"), Fill(look.hover, look.hover2)) +
                        Rule(QStringLiteral("color:"), Css(look.hoverText));
  const QString pressed = Rule(QStringLiteral("background:"), Css(look.pressed));
  const QString disabled = Rule(QStringLiteral("color:"), Css(look.disabledText));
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

// A menu takes its sheet as it opens: a window builds its menus at start-up, and each sheet
// there would be parsed and the style sheet machinery set up before the first frame.
constexpr char PendingSheetProperty[] = "v72PendingSheet";

void SheetWhenOpened(QMenu* menu, const QString& sheet) {
  const bool hooked = menu->property(PendingSheetProperty).isValid();
  menu->setProperty(PendingSheetProperty, sheet);
  if (hooked) return;
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
    const QString wanted = menu->property(PendingSheetProperty).toString();
    if (menu->styleSheet() != wanted) menu->setStyleSheet(wanted);
  });
}

}  // namespace

void ApplySkin(QWidget* form, const SkinData& skin) {
  if (!form || skin.Empty()) return;
  if (skin.Has(QStringLiteral("form"))) {
    const SkinLook look = LookOf(skin, QStringLiteral("form"));
    QPalette p = form->palette();
    if (look.background.isValid()) p.setColor(QPalette::Window, look.background);
    if (look.text.isValid()) p.setColor(QPalette::WindowText, look.text);
    if (!look.image.isEmpty()) {
      const QPixmap picture = QPixmap::fromImage(ReadPictureFile(look.image));
      if (!picture.isNull()) p.setBrush(QPalette::Window, QBrush(picture));
    }
    form->setPalette(p);
    form->setAutoFillBackground(true);
  }
  const auto children = form->findChildren<QWidget*>();
  for (QWidget* w : children) {
    const QString name = w->property(SkinDataNameProperty).toString();
    if (!IsPlainSkinWord(name) || !skin.Has(name)) continue;
    const SkinLook look = LookOf(skin, name);
    if (auto* painted = dynamic_cast<SkinPainted*>(w)) {
      painted->SetSkinLook(look);
    } else if (auto* menu = qobject_cast<QMenu*>(w)) {
      SheetWhenOpened(menu, SheetFor(w, look, name));
    } else {
      const QString sheet = SheetFor(w, look, name);
      if (!sheet.isEmpty()) w->setStyleSheet(sheet);
    }
    // Decoded when first drawn: most skinned buttons sit on dialogs not shown yet.
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && !look.image.isEmpty()) button->setIcon(FileIcon(look.image));
  }
}

}  // namespace v72
