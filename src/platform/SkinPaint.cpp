#include "platform/SkinPaint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmapCache>
#include <QPalette>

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

void PaintFocusRing(QPainter& painter, const QRect& rect, const QColor& colour, int radius) {
  if (!colour.isValid() || rect.width() < 8 || rect.height() < 8) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 2));
  painter.setBrush(Qt::NoBrush);
  // On whole pixels, a pixel inside the border: it reads as a ring, never as a thicker border.
  const QRectF ring = QRectF(rect).adjusted(3, 3, -3, -3);
  const qreal r = radius > 3 ? radius - 2 : 0;
  if (r > 0) painter.drawRoundedRect(ring, r, r);
  else painter.drawRect(ring);
  painter.restore();
}

QColor SkinTextColour(const QPalette& palette, const SkinLook& look, SkinState state) {
  if (state == SkinState::Disabled)
    return look.disabledText.isValid() ? look.disabledText : palette.color(QPalette::Disabled, QPalette::ButtonText);
  if (state == SkinState::Hover && look.hoverText.isValid()) return look.hoverText;
  return look.text.isValid() ? look.text : palette.color(QPalette::Active, QPalette::ButtonText);
}

QColor SkinFocusColour(const QPalette& palette, const SkinLook& look) {
  for (const QColor* c : {&look.focus, &look.hover, &look.hoverText, &look.text})
    if (c->isValid() && c->alpha() > 0) return *c;
  return palette.color(QPalette::Highlight);
}

}  // namespace v72
