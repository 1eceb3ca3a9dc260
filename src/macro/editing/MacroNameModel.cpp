/*
 * Serves the library's macro names as a flat list model that reads the library on every call
 * instead of copying it.
 */
#include "MacroNameModel.h"

#include "MacroLibrary.h"

namespace v72 {

MacroNameModel::MacroNameModel(const MacroLibrary& library, QObject* parent)
    : QAbstractListModel(parent), library_(library) {}

int MacroNameModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(library_.Count());
}

QVariant MacroNameModel::data(const QModelIndex& index, int role) const {
  // A row at or past the library's current count, as after macros are removed and before Reload,
  // yields an empty value.
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= library_.Count()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
    return QString::fromStdU16String(library_.At(static_cast<std::size_t>(index.row())).name);
  return {};
}

void MacroNameModel::Reload() {
  beginResetModel();
  endResetModel();
}

}  // namespace v72
