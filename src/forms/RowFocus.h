#pragma once
// How the dialogs' lists mark their rows: the selected row filled, and the current row of a
// list with the keyboard focus ringed, in the colours of the list's panel ("panel_edtbg":
// hover the fill, focus the ring), so that neither is a faint outline.

#include <QColor>
#include <QStyledItemDelegate>

class QPainter;
class QWidget;

namespace v72 {

// The colours for the rows of `view`, from the look of the panel around it; the palette's
// highlight where the panel has none.
QColor RowSelectionColour(const QWidget* view);
QColor RowFocusColour(const QWidget* view);

// A ring of 2 pixels inside `rect`.
void PaintRowFocus(QPainter& painter, const QRect& rect, const QColor& colour);

// Rows drawn by the style, with the fill and the ring above.
class FocusRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace v72
