#pragma once
// Paints the macro editor's event lines: a key-down, key-up or clock icon of 19 x 18 pixels
// and the line's colour (press red, release green, delay grey), the text 24 pixels in.

#include <QStyledItemDelegate>

namespace v72 {

class MacroEventList;

// The list's icons: 0 a key cap with a down arrow, 1 a clock, 2 a key cap with an up arrow.
QPixmap EventIcon(int image);

class EventListDelegate : public QStyledItemDelegate {
 public:
  // Set on a line the user should look at (a press never released): drawn with a marker.
  static constexpr int MarkedRole = Qt::UserRole + 1;

  EventListDelegate(const MacroEventList& list, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const MacroEventList& list_;
  QPixmap icons_[3];
};

}  // namespace v72
