/*
 * Picks the row fill and focus-ring colours from the nearest skin look among a widget's parents,
 * falling back on the palette, and paints them in a delegate. The style draws the row with the
 * fill swapped into its palette, then the ring is painted on top.
 */
#include "forms/RowFocus.h"

#include <optional>

#include <QAbstractItemView>
#include <QPainter>
#include <QWidget>

#include "platform/SkinLook.h"
#include "platform/SkinStyle.h"

namespace v72 {

namespace {

std::optional<SkinLook> PanelLook(const QWidget* view) {
  // Stops before the window, so a look set on the window itself is never used; the first widget up
  // the chain that has a look wins.
  for (const QWidget* w = view; w && !w->isWindow(); w = w->parentWidget())
    if (auto look = SkinLookOf(w)) return look;
  return std::nullopt;
}

}  // namespace

QColor RowSelectionColour(const QWidget* view) {
  if (const auto look = PanelLook(view); look && look->hover.isValid()) return look->hover;
  return view ? view->palette().color(QPalette::Highlight) : QColor();
}

QColor RowFocusColour(const QWidget* view) {
  if (const auto look = PanelLook(view); look && look->focus.isValid()) return look->focus;
  // A null view gives an invalid colour, which PaintRowFocus takes as no ring.
  return view ? view->palette().color(QPalette::HighlightedText) : QColor();
}

void PaintRowFocus(QPainter& painter, const QRect& rect, const QColor& colour) {
  if (!colour.isValid()) return;
  painter.save();
  painter.setPen(QPen(colour, 2));
  painter.setBrush(Qt::NoBrush);
  // Inset by one pixel so the 2-pixel pen, centred on the path, stays inside rect.
  painter.drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
  painter.restore();
}

void FocusRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem shown(option);
  // Read from the original option, because the copy's flag is cleared next.
  const bool focused = (option.state & QStyle::State_HasFocus) != 0;
  // The style's own dotted outline would sit under the ring.
  shown.state &= ~QStyle::State_HasFocus;
  if (option.state & QStyle::State_Selected) {
    const QColor fill = RowSelectionColour(option.widget);
    shown.palette.setColor(QPalette::Active, QPalette::Highlight, fill);
    shown.palette.setColor(QPalette::Inactive, QPalette::Highlight, fill);
    // White on both the active and inactive palettes, so a selected row reads the same whether or
    // not the list has the focus.
    shown.palette.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    shown.palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
  }
  QStyledItemDelegate::paint(painter, shown, index);
  if (focused) PaintRowFocus(*painter, option.rect, RowFocusColour(option.widget));
}

}  // namespace v72
