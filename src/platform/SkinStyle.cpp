/*
 * A proxy style that paints controls carrying a skin look itself and passes everything else to the
 * base style it wraps. SetSkinLook stores a look as a dynamic property on a widget; each drawing
 * call reads it back with SkinLookOf and, when one is there, draws boxes, text and focus rings
 * through the SkinPaint helpers, else defers to the base. UseSkinStyle installs the style once
 * over the current one and connects a focus-change handler, so frames around edits repaint their
 * rings. Menu bar titles are also held to an equal share of the bar's width, skinned or not, and
 * long ones are cut with an ellipsis.
 */
#include "platform/SkinStyle.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include "platform/FileIcon.h"
#include "platform/SkinPaint.h"

namespace v72 {

namespace {

// The one property name that SetSkinLook writes and SkinLookOf reads; both must use the same name.
constexpr char LookProperty[] = "v72SkinLook";

// The checks run in order: disabled wins over everything, sunken or checked over hover, so a
// checked button under the pointer reads as Pressed.
SkinState StateOf(QStyle::State state) {
  if (!(state & QStyle::State_Enabled)) return SkinState::Disabled;
  if (state & (QStyle::State_Sunken | QStyle::State_On)) return SkinState::Pressed;
  if (state & QStyle::State_MouseOver) return SkinState::Hover;
  return SkinState::Normal;
}

// Shortcut letters underlined as the style has them (some only while Alt is held).
int MnemonicFlag(const QStyle& style, const QStyleOption* option, const QWidget* w) {
  return style.styleHint(QStyle::SH_UnderlineShortcut, option, w) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
}

// Box, then icon and text side by side, centred together, then the focus ring.
void PaintButton(const QStyle& style, QPainter& painter, const QStyleOption& option, const SkinLook& look,
                 const QIcon& icon, QSize iconSize, const QString& label, const QWidget* w) {
  // The state comes from the option alone, so the same code serves push buttons and tool buttons.
  const SkinState state = StateOf(option.state);
  const QRect rect = option.rect;
  PaintSkinBox(painter, rect, look, state);

  if (icon.isNull()) iconSize = QSize();
  const QFontMetrics& metrics = option.fontMetrics;
  const int gap = !iconSize.isEmpty() && !label.isEmpty() ? 4 : 0;
  // Measured with TextShowMnemonic, so a shortcut's '&' is not counted, matching the width
  // drawText will use.
  const int textWidth = label.isEmpty() ? 0 : metrics.size(Qt::TextShowMnemonic, label).width();
  const int width = (iconSize.isEmpty() ? 0 : iconSize.width()) + gap + textWidth;
  // The offset never goes below zero: content 120 wide in a 100-wide rect starts at the left edge,
  // not 10 pixels before it.
  int x = rect.left() + std::max(0, (rect.width() - width) / 2);
  if (!iconSize.isEmpty()) {
    const QIcon::Mode mode = state == SkinState::Disabled ? QIcon::Disabled : QIcon::Normal;
    // The icon is fetched at the device's pixel ratio so it stays sharp on high-density screens;
    // 1.0 when there is no device.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = icon.pixmap(iconSize, ratio, mode);
    painter.drawPixmap(QRect(QPoint(x, rect.top() + (rect.height() - iconSize.height()) / 2), iconSize), pixmap);
    x += iconSize.width() + gap;
  }
  if (!label.isEmpty()) {
    painter.save();
    painter.setPen(SkinTextColour(option.palette, look, state));
    // The text box is cut at the rect's right edge: a rect from 0 to 99 with x at 60 and text 70
    // wide gives a box 40 wide.
    painter.drawText(QRect(x, rect.top(), std::min(textWidth, rect.right() + 1 - x), rect.height()),
                     Qt::AlignCenter | Qt::TextSingleLine | MnemonicFlag(style, &option, w), label);
    painter.restore();
  }
  // The ring is drawn last so it lies over the box, icon and text.
  if (option.state & QStyle::State_HasFocus) PaintFocusRing(painter, rect, SkinFocusColour(option.palette, look), look.radius);
}

// A plain frame that takes the keyboard (a key's label panel, a group that holds the focus
// while recording) shows a ring while it has it; labels and lists mark their focus themselves.
bool FramesFocus(const QWidget* w, const QStyleOption* option) {
  // Comparing meta-objects matches plain QFrame only, so subclasses such as labels and lists are
  // left out; the frame must also accept Tab focus.
  return w && (option->state & QStyle::State_HasFocus) && w->metaObject() == &QFrame::staticMetaObject &&
         (w->focusPolicy() & Qt::TabFocus);
}

// An edit box's frame rings the edit inside it while that has the keyboard: the edit has no
// frame of its own, and a text cursor alone is no focus indicator.
bool FramesFocusedEdit(const QWidget* w) {
  // The focused widget must be a QLineEdit whose direct parent is this plain QFrame; a deeper edit
  // does not count.
  const QWidget* focus = QApplication::focusWidget();
  return w && focus && focus->parentWidget() == w && w->metaObject() == &QFrame::staticMetaObject &&
         focus->inherits("QLineEdit");
}

// The ring's colour for a control without a look of its own: the nearest look's around it.
QColor FocusColourAround(const QWidget* w, const QPalette& palette) {
  // Looks without a valid focus colour are passed over; the walk stops at the window, so a parent
  // window's look never colours this one.
  for (; w; w = w->parentWidget()) {
    if (const auto look = SkinLookOf(w); look && look->focus.isValid()) return look->focus;
    if (w->isWindow()) break;
  }
  return palette.color(QPalette::Highlight);
}

// A menu's colours from its look, for the style's own menu drawing.
void MenuPalette(QPalette& p, const SkinLook& look) {
  // Each role is set only when the look gives its colour; the rest keep the palette's values.
  // Disabled text goes only into the Disabled colour group.
  if (look.background.isValid())
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) p.setColor(role, look.background);
  if (look.text.isValid())
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(role, look.text);
  if (look.hover.isValid()) p.setColor(QPalette::Highlight, look.hover);
  if (look.hoverText.isValid()) p.setColor(QPalette::HighlightedText, look.hoverText);
  if (look.disabledText.isValid())
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(QPalette::Disabled, role, look.disabledText);
}

// A menu bar's titles share its width: a long translated title is cut with an ellipsis
// instead of pushing the titles after it out of the window.
int TitleShare(const QStyle& style, const QWidget* w) {
  // Returns -1 for "no limit", which the caller tests for; only a QMenuBar gets a share.
  const auto* bar = qobject_cast<const QMenuBar*>(w);
  if (!bar) return -1;
  int shown = 0;
  for (const QAction* a : bar->actions())
    if (a->isVisible() && !a->isSeparator()) ++shown;
  if (shown == 0) return -1;
  // Margins count on both sides. For example, a bar 400 wide with margin 2, panel 1, spacing 2 and
  // four titles: (400 - 6 - 6) / 4 = 97 each, never less than 24.
  const int margins = 2 * (style.pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, w) +
                           style.pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, w));
  const int spacing = style.pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, w);
  return std::max(24, (bar->width() - margins - spacing * (shown - 1)) / shown);
}

QString FittedTitle(const QStyle& base, const QStyleOptionMenuItem& item, const QWidget* w) {
  // The bar measured the title as this: a title it gave its whole width stays whole.
  const QSize whole = item.fontMetrics.size(Qt::TextShowMnemonic, item.text);
  // The room left for text is the item's width minus the padding the base style adds around the
  // title: an item 60 wide with 16 of padding leaves 44, so a title 50 wide is cut.
  const int room = item.rect.width() - (base.sizeFromContents(QStyle::CT_MenuBarItem, &item, whole, w).width() - whole.width());
  if (whole.width() <= room) return item.text;
  // A negative room is clamped to zero before eliding.
  return item.fontMetrics.elidedText(item.text, Qt::ElideRight, std::max(0, room), Qt::TextShowMnemonic);
}

}  // namespace

// Returns nothing for a null widget, an unset property or a property of another type; otherwise a
// copy of the stored look.
std::optional<SkinLook> SkinLookOf(const QWidget* w) {
  if (!w) return std::nullopt;
  const QVariant look = w->property(LookProperty);
  // Comparing meta types rejects any other value put under the same property name.
  if (look.metaType() != QMetaType::fromType<SkinLook>()) return std::nullopt;
  return *static_cast<const SkinLook*>(look.constData());
}

// The widget must be non-null, since it is used without a check.
void SetSkinLook(QWidget* w, const SkinLook& look) {
  w->setProperty(LookProperty, QVariant::fromValue(look));
  // The pointer's arrival and departure change a button's look.
  if (qobject_cast<QAbstractButton*>(w)) w->setAttribute(Qt::WA_Hover);
  w->update();
}

void UseSkinStyle() {
  // The cast check keeps a second call from wrapping a SkinStyle in another; the new style is
  // built from the current style's name, and QApplication takes ownership of it.
  if (!dynamic_cast<SkinStyle*>(QApplication::style())) QApplication::setStyle(new SkinStyle(QApplication::style()->name()));
  // An edit's frame draws its ring: it is painted anew when the edit gains or loses the focus.
  static const bool watching = [] {
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* from, QWidget* to) {
      // Both the widget losing the focus and the one gaining it have their parents repainted: one
      // frame drops its ring, the other draws it.
      for (QWidget* w : {from, to})
        if (w && w->parentWidget()) w->parentWidget()->update();
    });
    return true;
  }();
  (void)watching;
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
  const auto look = SkinLookOf(widget);
  if (look) {
    switch (element) {
      // A skinned menu's panel is painted as a box; when the look has a border, that box has
      // already drawn the frame, so PE_FrameMenu is skipped.
      case PE_PanelMenu:
        PaintSkinBox(*painter, option->rect, *look, SkinState::Normal);
        return;
      case PE_FrameMenu:
        if (look->border.isValid()) return;   // the panel has drawn it
        break;
      // A 2-pixel rounded line inset by 1, in the look's focus colour.
      case PE_FrameFocusRect: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(SkinFocusColour(option->palette, *look), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), 3, 3);
        painter->restore();
        return;
      }
      case PE_IndicatorRadioButton:
        // Only a look with a border or a bar colour takes over the radio box; otherwise the base
        // style draws it.
        if (look->border.isValid() || look->bar.isValid()) {
          const bool enabled = option->state & State_Enabled;
          const bool on = option->state & State_On;
          const int side = std::min(option->rect.width(), option->rect.height());
          // The well's diameter is one less than the shorter side, centred in the option's rect.
          QRectF well(0, 0, side - 1, side - 1);
          well.moveCenter(QRectF(option->rect).center());
          // The ring's colour is the border, then the bar when checked, then the disabled text
          // colour when disabled, each later rule winning.
          QColor ring = look->border;
          if (on && look->bar.isValid()) ring = look->bar;
          if (!enabled && look->disabledText.isValid()) ring = look->disabledText;
          painter->save();
          painter->setRenderHint(QPainter::Antialiasing);
          painter->setPen(ring.isValid() ? QPen(ring, 1) : QPen(Qt::NoPen));
          painter->setBrush(look->background.isValid() ? QBrush(look->background) : QBrush(Qt::NoBrush));
          painter->drawEllipse(well);
          if (on) {
            painter->setPen(Qt::NoPen);
            // The dot uses the bar colour only while enabled; a disabled one takes the ring's
            // colour.
            painter->setBrush(enabled && look->bar.isValid() ? look->bar : ring);
            // A quarter of the side on each edge: with side 14 the inset is 3.5, leaving a dot 6
            // across inside a well 13 across.
            const qreal inset = side * 0.25;
            painter->drawEllipse(well.adjusted(inset, inset, -inset, -inset));
          }
          painter->restore();
          return;
        }
        break;
      default:
        break;
    }
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
  const auto look = SkinLookOf(widget);
  switch (element) {
    case CE_PushButton:
      // Only a look together with a button option gets the skin's button drawing; anything else
      // falls through to the base style.
      if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option); button && look) {
        PaintButton(*this, *painter, *button, *look, button->icon, button->iconSize, button->text, widget);
        return;
      }
      break;
    case CE_ShapedFrame:
      // CE_ShapedFrame always returns from here, after at most one ring: a focusable plain frame's
      // own, else the ring around an edit.
      if (look) PaintSkinBox(*painter, option->rect, *look, SkinState::Normal);
      else QProxyStyle::drawControl(element, option, painter, widget);
      if (FramesFocus(widget, option))
        PaintFocusRing(*painter, option->rect, look ? SkinFocusColour(option->palette, *look) : option->palette.color(QPalette::Highlight),
                       look ? look->radius : 0);
      // Around the edit, on the frame's own edge: the edit covers the inside.
      else if (FramesFocusedEdit(widget))
        PaintFocusRing(*painter, option->rect.adjusted(-2, -2, 2, 2), FocusColourAround(widget, option->palette), 0);
      return;
    case CE_MenuBarEmptyArea:
      if (look) {
        // Both the empty area and each item paint the box over the bar's whole rect, so a gradient
        // spans the same rectangle everywhere.
        PaintSkinBox(*painter, widget ? widget->rect() : option->rect, *look, SkinState::Normal);
        return;
      }
      break;
    case CE_MenuBarItem:
      if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
        // The title is fitted before the look is checked, so unskinned bars also get the ellipsis.
        const QString title = FittedTitle(*baseStyle(), *item, widget);
        if (!look) {
          QStyleOptionMenuItem fitted = *item;
          fitted.text = title;
          QProxyStyle::drawControl(element, &fitted, painter, widget);
          return;
        }
        // Items sit on the bar's own background; only the lit one has a box of its own.
        PaintSkinBox(*painter, widget ? widget->rect() : option->rect, *look, SkinState::Normal);
        const bool enabled = option->state & State_Enabled;
        // Lit when selected by pointer or keyboard, or sunken while its menu is open, and only
        // when enabled.
        const bool lit = enabled && (option->state & (State_Selected | State_Sunken));
        if (lit) {
          // A look holding only the hover colours: no border and no radius, just the hover fill.
          SkinLook box;
          box.hover = look->hover;
          box.hover2 = look->hover2;
          PaintSkinBox(*painter, option->rect, box, SkinState::Hover);
        }
        painter->save();
        painter->setPen(SkinTextColour(option->palette, *look, !enabled ? SkinState::Disabled : lit ? SkinState::Hover : SkinState::Normal));
        painter->drawText(option->rect, Qt::AlignCenter | Qt::TextSingleLine | MnemonicFlag(*this, option, widget), title);
        painter->restore();
        return;
      }
      break;
    case CE_MenuItem:
      if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option); item && look) {
        QStyleOptionMenuItem coloured = *item;
        MenuPalette(coloured.palette, *look);
        // Only the chosen item shows its mark; the others no empty box.
        if (!coloured.checked) coloured.checkType = QStyleOptionMenuItem::NotCheckable;
        QProxyStyle::drawControl(element, &coloured, painter, widget);
        return;
      }
      break;
    case CE_RadioButtonLabel:
    case CE_CheckBoxLabel:
      if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option); button && look) {
        QStyleOptionButton coloured = *button;
        // On and Sunken are stripped so a checked box under the pointer reads as Hover rather than
        // Pressed and takes the hover text colour.
        const QColor text = SkinTextColour(option->palette, *look, StateOf(option->state & ~(State_On | State_Sunken)));
        coloured.palette.setColor(QPalette::WindowText, text);
        coloured.palette.setColor(QPalette::ButtonText, text);
        QProxyStyle::drawControl(element, &coloured, painter, widget);
        return;
      }
      break;
    case CE_ProgressBar:
      if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option); bar && look) {
        PaintSkinBox(*painter, bar->rect, *look, SkinState::Normal);
        // The span is taken in 64 bits so a range from INT_MIN to INT_MAX does not overflow.
        const qint64 span = qint64(bar->maximum) - bar->minimum;
        if (span > 0 && bar->progress > bar->minimum && look->bar.isValid()) {
          // When bordered, the fill is inset by 1 so it stays inside the border.
          QRect done = look->border.isValid() ? bar->rect.adjusted(1, 1, -1, -1) : bar->rect;
          // Progress is capped at the span. For example, width 200, range 0 to 50, progress 20:
          // 200 * 20 / 50 = 80 pixels.
          done.setWidth(static_cast<int>(done.width() * std::min<qint64>(span, qint64(bar->progress) - bar->minimum) / span));
          SkinLook fill;
          fill.background = look->bar;
          fill.background2 = look->bar2;
          fill.radius = look->radius;
          if (!done.isEmpty()) PaintSkinBox(*painter, done, fill, SkinState::Normal);
        }
        if (bar->textVisible) {
          painter->save();
          // Text falls back to the palette's Text colour.
          painter->setPen(look->text.isValid() ? look->text : option->palette.color(QPalette::Text));
          painter->drawText(bar->rect, Qt::AlignCenter | Qt::TextSingleLine, bar->text);
          painter->restore();
        }
        if (option->state & State_HasFocus) PaintFocusRing(*painter, bar->rect, SkinFocusColour(option->palette, *look), look->radius);
        return;
      }
      break;
    default:
      break;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void SkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const {
  if (control == CC_ToolButton)
    if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option))
      if (const auto look = SkinLookOf(widget)) {
        // The label is dropped only for icon-only buttons that have an icon, so an icon-only
        // button without one still shows its text.
        PaintButton(*this, *painter, *button, *look, button->icon, button->iconSize,
                    button->toolButtonStyle == Qt::ToolButtonIconOnly && !button->icon.isNull() ? QString() : button->text, widget);
        return;
      }
  // The base style paints the spin box first; the ring is drawn over it afterwards.
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  // A spin edit's own focus frame is the base style's faint one: the ring goes inside it.
  if (control == CC_SpinBox && (option->state & State_HasFocus))
    PaintFocusRing(*painter, option->rect.adjusted(-1, -1, 1, 1), FocusColourAround(widget, option->palette), 0);
}

// A skinned radio box gets a 14-pixel indicator and 8 pixels before its text; an unskinned one
// keeps the base style's values.
int SkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  // A skinned radio box: its circle a little larger, and room between it and the text.
  if ((metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight || metric == PM_RadioButtonLabelSpacing) &&
      SkinLookOf(widget))
    return metric == PM_RadioButtonLabelSpacing ? 8 : 14;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize SkinStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                  const QWidget* widget) const {
  // Applies to every menu bar, skinned or not.
  QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
  if (type == CT_MenuBarItem)
    if (const int share = TitleShare(*this, widget); share > 0) size.setWidth(std::min(size.width(), share));
  return size;
}

QIcon SkinStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
  // Every icon except the toolbar extension buttons' comes straight from the base style; these two
  // are built by LazyIcon from a callback that reaches the base style through a QPointer and
  // yields an empty icon once that style is gone.
  if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton)
    return QProxyStyle::standardIcon(which, option, widget);
  // The base style goes with this one; an icon that outlives both stays empty.
  return LazyIcon([base = QPointer<QStyle>(baseStyle()), which] { return base ? base->standardIcon(which) : QIcon(); });
}

}  // namespace v72
