#include "platform/SkinPainted.h"

#include <QAction>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>

namespace v72 {

namespace {

QBrush Fill(const QRect& rect, const QColor& top, const QColor& bottom) {
  if (!top.isValid()) return Qt::NoBrush;
  if (!bottom.isValid()) return top;
  QLinearGradient g(rect.topLeft(), rect.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  return g;
}

// Shortcut letters underlined as the style has them (some only while Alt is held).
int MnemonicFlag(const QWidget& w) {
  return w.style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, &w) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
}

SkinState StateOf(const QAbstractButton& b) {
  if (!b.isEnabled()) return SkinState::Disabled;
  if (b.isDown() || b.isChecked()) return SkinState::Pressed;
  if (b.underMouse()) return SkinState::Hover;
  return SkinState::Normal;
}

// The look's text colour for the state, else the palette's.
QColor TextColour(const QWidget& w, const SkinLook& look, SkinState state) {
  if (state == SkinState::Disabled)
    return look.disabledText.isValid() ? look.disabledText : w.palette().color(QPalette::Disabled, QPalette::ButtonText);
  if (state == SkinState::Hover && look.hoverText.isValid()) return look.hoverText;
  return look.text.isValid() ? look.text : w.palette().color(QPalette::ButtonText);
}

void DrawSkinBox(QPainter& painter, const QRect& rect, const SkinLook& look, SkinState state) {
  // As a style sheet would: the hover and pressed colours replace the background when given.
  QBrush brush = Fill(rect, look.background, look.background2);
  if (state == SkinState::Hover && look.hover.isValid()) brush = Fill(rect, look.hover, look.hover2);
  if (state == SkinState::Pressed && look.pressed.isValid()) brush = look.pressed;
  const bool bordered = look.border.isValid();
  if (brush.style() == Qt::NoBrush && !bordered) return;

  painter.save();
  painter.setPen(bordered ? QPen(look.border, 1) : QPen(Qt::NoPen));
  painter.setBrush(brush);
  // A 1-pixel line sits on the pixel centres inside the rectangle.
  const QRectF box = bordered ? QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect);
  if (look.radius > 0) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawRoundedRect(box, look.radius, look.radius);
  } else {
    painter.drawRect(box);
  }
  painter.restore();
}

}  // namespace

void SkinPainted::SetSkinLook(const SkinLook& look) {
  look_ = look;
  SkinChanged();
}

// The key area shows the same small box many times over: each is drawn once, then copied. A
// large box is drawn in place; a copy of it would cost more memory than drawing saves.
void PaintSkinBox(QPainter& painter, const QRect& rect, const SkinLook& look, SkinState state) {
  constexpr int LargestCopied = 128 * 64;
  if (rect.width() * rect.height() > LargestCopied) {
    DrawSkinBox(painter, rect, look, state);
    return;
  }
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  QString key = QStringLiteral("v72box:%1x%2@%3:%4:%5").arg(rect.width()).arg(rect.height()).arg(ratio).arg(int(state)).arg(look.radius);
  for (const QColor* c : {&look.background, &look.background2, &look.border, &look.hover, &look.hover2, &look.pressed})
    key += QLatin1Char(':') + (c->isValid() ? QString::number(c->rgba(), 16) : QString());
  QPixmap box;
  if (!QPixmapCache::find(key, &box)) {
    box = QPixmap(rect.size() * ratio);
    box.setDevicePixelRatio(ratio);
    box.fill(Qt::transparent);
    QPainter boxPainter(&box);
    DrawSkinBox(boxPainter, QRect(QPoint(), rect.size()), look, state);
    boxPainter.end();
    QPixmapCache::insert(key, box);
  }
  painter.drawPixmap(rect.topLeft(), box);
}

void PaintSkinnedButton(QAbstractButton& button, const SkinLook& look) {
  const SkinState state = StateOf(button);
  QPainter painter(&button);
  PaintSkinBox(painter, button.rect(), look, state);

  const QColor text = TextColour(button, look, state);

  // Icon and text side by side, centred together.
  const QSize iconSize = button.icon().isNull() ? QSize() : button.iconSize();
  const QString label = button.text();
  const QFontMetrics metrics = button.fontMetrics();
  const int gap = !iconSize.isEmpty() && !label.isEmpty() ? 4 : 0;
  const int textWidth = label.isEmpty() ? 0 : metrics.horizontalAdvance(label);
  const int width = (iconSize.isEmpty() ? 0 : iconSize.width()) + gap + textWidth;
  int x = (button.width() - width) / 2;
  if (!iconSize.isEmpty()) {
    const QIcon::Mode mode = state == SkinState::Disabled ? QIcon::Disabled : QIcon::Normal;
    const QPixmap pixmap = button.icon().pixmap(iconSize, button.devicePixelRatioF(), mode);
    painter.drawPixmap(QRect(QPoint(x, (button.height() - iconSize.height()) / 2), iconSize), pixmap);
    x += iconSize.width() + gap;
  }
  if (!label.isEmpty()) {
    painter.setPen(text);
    painter.drawText(QRect(x, 0, textWidth, button.height()), Qt::AlignCenter | MnemonicFlag(button), label);
  }
  // The keyboard's place, for buttons reached with Tab.
  if (button.hasFocus()) {
    SkinLook ring;
    ring.border = look.hover.isValid() ? look.hover : text;
    ring.radius = look.radius;
    PaintSkinBox(painter, button.rect().adjusted(1, 1, -1, -1), ring, SkinState::Normal);
  }
}

void SkinnedFrame::paintEvent(QPaintEvent* e) {
  if (!Look()) {
    QFrame::paintEvent(e);
    return;
  }
  QPainter painter(this);
  PaintSkinBox(painter, rect(), *Look(), SkinState::Normal);
}

void SkinnedMenuBar::paintEvent(QPaintEvent* e) {
  if (!Look()) {
    QMenuBar::paintEvent(e);
    return;
  }
  const SkinLook& look = *Look();
  QPainter painter(this);
  PaintSkinBox(painter, rect(), look, SkinState::Normal);
  // Items sit on the bar's own background; only the lit one has a box of its own.
  SkinLook item;
  item.hover = look.hover;
  item.hover2 = look.hover2;
  for (QAction* action : actions()) {
    const QRect place = actionGeometry(action);
    if (!action->isVisible() || place.isEmpty()) continue;
    const bool lit = action == activeAction() && action->isEnabled();
    if (lit) PaintSkinBox(painter, place, item, SkinState::Hover);
    const SkinState state = !action->isEnabled() ? SkinState::Disabled : lit ? SkinState::Hover : SkinState::Normal;
    painter.setPen(TextColour(*this, look, state));
    painter.drawText(place, Qt::AlignCenter | Qt::TextSingleLine | MnemonicFlag(*this), action->text());
  }
}

}  // namespace v72
