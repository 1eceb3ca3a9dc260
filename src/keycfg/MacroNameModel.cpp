#include "keycfg/MacroNameModel.h"

#include "profile/MacroLibrary.h"
#include "platform/PlainText.h"

namespace v72 {

MacroNameModel::MacroNameModel(const MacroLibrary& library, QObject* parent)
    : QAbstractListModel(parent), library_(library), rows_(static_cast<int>(library.Count())) {}

int MacroNameModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant MacroNameModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= library_.Count()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
    return ShownName(QString::fromStdU16String(library_.At(static_cast<std::size_t>(index.row())).name.Units()));
  return {};
}

void MacroNameModel::Reload() {
  const int rows = static_cast<int>(library_.Count());
  if (rows == rows_) return;
  // A new count lays the views out again, once. With the same count (an edit moved or renamed
  // a macro) a repaint reads the names again; a dataChanged over every row would cost as much
  // as a new layout.
  beginResetModel();
  rows_ = rows;
  endResetModel();
}

}  // namespace v72
