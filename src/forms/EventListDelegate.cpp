/*
 * Draws each row of the macro editor's event list. paint turns the row number into a line of the
 * MacroEventList it was given and asks whether that line is a delay or a release. From that it
 * picks a text colour and one of three icons, which EventIcon draws once in the constructor. The
 * list is held by reference, so it must outlive the delegate. Selection, focus and the enabled
 * state come from the view's item state, and the marker comes from the model's MarkedRole.
 */
#include "forms/EventListDelegate.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "forms/RowFocus.h"
#include "macro/MacroEventList.h"

namespace v72 {

namespace {

// paint centres the icon vertically with this height, so in a 24 px row it sits 3 px down ((24 -
// 18) / 2). sizeHint also uses it as the least row height.
constexpr int IconWidth = 19;
constexpr int IconHeight = 18;
// Text starts past the icon's 19 pixels. sizeHint adds this indent to the style's width, so the
// text is not cut.
constexpr int TextIndent = 24;

// Red and green as the list has always drawn them, light enough to be read on black (4.5:1).
const QColor PressColour(255, 92, 92);
const QColor ReleaseColour(0, 200, 0);
const QColor DelayColour(127, 127, 127);

// The arrow is closed into one polygon and filled without a pen, in the given colour, over a
// shared dark key cap.
void DrawKeyCap(QPainter& g, const QColor& arrow, bool down) {
  g.setPen(QPen(QColor(0xc8, 0xcd, 0xd4), 1.2));
  g.setBrush(QColor(0x2a, 0x2e, 0x36));
  g.drawRoundedRect(QRectF(1.5, 1.5, 16, 15), 3, 3);
  QPainterPath p;
  if (down) {
    p.moveTo(9.5, 14);
    p.lineTo(4.5, 8);
    p.lineTo(7.5, 8);
    p.lineTo(7.5, 4);
    p.lineTo(11.5, 4);
    p.lineTo(11.5, 8);
    p.lineTo(14.5, 8);
  } else {
    p.moveTo(9.5, 4);
    p.lineTo(14.5, 10);
    p.lineTo(11.5, 10);
    p.lineTo(11.5, 14);
    p.lineTo(7.5, 14);
    p.lineTo(7.5, 10);
    p.lineTo(4.5, 10);
  }
  p.closeSubpath();
  g.setPen(Qt::NoPen);
  g.setBrush(arrow);
  g.drawPath(p);
}

void DrawClock(QPainter& g) {
  g.setPen(QPen(DelayColour.lighter(140), 1.4));
  g.setBrush(QColor(0x22, 0x25, 0x2b));
  g.drawEllipse(QRectF(2, 1.5, 15, 15));
  g.setPen(QPen(QColor(0xe0, 0xe0, 0xe0), 1.4, Qt::SolidLine, Qt::RoundCap));
  g.drawLine(QPointF(9.5, 9), QPointF(9.5, 4.5));
  g.drawLine(QPointF(9.5, 9), QPointF(12.5, 11));
}

}  // namespace

// Any value other than 0 and 2, including 1, gives the clock. The transparent fill lets the row's
// own fill show around the cap.
QPixmap EventIcon(int image) {
  QPixmap pixmap(IconWidth, IconHeight);
  pixmap.fill(Qt::transparent);
  QPainter g(&pixmap);
  g.setRenderHint(QPainter::Antialiasing);
  switch (image) {
    case 0: DrawKeyCap(g, PressColour.lighter(130), true); break;
    case 2: DrawKeyCap(g, ReleaseColour, false); break;
    default: DrawClock(g); break;
  }
  return pixmap;
}

EventListDelegate::EventListDelegate(const MacroEventList& list, QObject* parent)
    : QStyledItemDelegate(parent), list_(list) {
  // The icons are drawn once here, so paint only copies pixmaps. Each index is an image number
  // that paint chooses.
  for (int i = 0; i < 3; ++i) icons_[i] = EventIcon(i);
}

void EventListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Rows map one to one onto list lines. A delay line is told by its position alone; press and
  // release are told by the list's content.
  const auto line = static_cast<std::size_t>(index.row());
  int image = 1;
  QColor colour = DelayColour;
  if (!MacroEventList::IsDelayLine(line)) {
    const bool release = list_.IsReleaseLine(line);
    image = release ? 2 : 0;
    colour = release ? ReleaseColour : PressColour;
  }
  painter->save();
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  painter->fillRect(option.rect, selected ? RowSelectionColour(option.widget) : QColor(Qt::black));
  painter->drawPixmap(option.rect.left(), option.rect.top() + (option.rect.height() - IconHeight) / 2, icons_[image]);
  // A marked row gets an amber frame and a '!' 6 px from its right edge, whether or not it is
  // selected.
  if (index.data(MarkedRole).toBool()) {
    painter->setPen(QColor(0xff, 0xb3, 0x47));
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->drawText(option.rect.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("!"));
  }
  // On the selection's fill the line is white: no colour of the list reads on it; the icon
  // still tells a press from a release.
  painter->setPen(selected ? QColor(Qt::white) : colour);
  // A disabled list dims the line's colour with darker(150), which also replaces the selection's
  // white.
  if ((option.state & QStyle::State_Enabled) == 0) painter->setPen(colour.darker(150));
  painter->setFont(option.font);
  const QRect text = option.rect.adjusted(TextIndent, 0, 0, 0);
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
  // The focus ring goes last, so no fill or text covers it. save and restore keep these pen and
  // font changes out of later rows.
  if (option.state & QStyle::State_HasFocus) PaintRowFocus(*painter, option.rect, RowFocusColour(option.widget));
  painter->restore();
}

QSize EventListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // As tall as the icon, or as a line of the list's font where that is taller.
  return QSize(QStyledItemDelegate::sizeHint(option, index).width() + TextIndent,
               std::max(IconHeight, option.fontMetrics.height() + 2));
}

}  // namespace v72
