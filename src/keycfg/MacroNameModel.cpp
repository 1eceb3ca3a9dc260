#include "keycfg/MacroNameModel.h"

#include <algorithm>
#include <string>

#include "profile/MacroLibrary.h"
#include "platform/PlainText.h"

namespace v72 {

MacroNameModel::MacroNameModel(const MacroLibrary& library, QObject* parent)
    : QAbstractListModel(parent), library_(library), rows_(static_cast<int>(library.Count())) {}

int MacroNameModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant MacroNameModel::data(const QModelIndex& index, int role) const {
  const int i = index.isValid() ? LibraryIndex(index.row()) : -1;
  if (i < 0 || static_cast<std::size_t>(i) >= library_.Count()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
    return ShownName(QString::fromStdU16String(library_.At(static_cast<std::size_t>(i)).name.Units()));
  return {};
}

int MacroNameModel::LibraryIndex(int row) const {
  if (row < 0 || row >= rows_) return -1;
  return filter_.isEmpty() ? row : shown_[static_cast<std::size_t>(row)];
}

int MacroNameModel::RowOf(int libraryIndex) const {
  if (libraryIndex < 0) return -1;
  if (filter_.isEmpty()) return libraryIndex < rows_ ? libraryIndex : -1;
  const auto it = std::lower_bound(shown_.begin(), shown_.end(), libraryIndex);
  return it != shown_.end() && *it == libraryIndex ? static_cast<int>(it - shown_.begin()) : -1;
}

bool MacroNameModel::Matches(std::size_t i, const QString& text) const {
  const MacroName& name = library_.At(i).name;
  // Compared where the name is kept, without making a QString of each of 65,535 names.
  if (const std::string* narrow = name.Latin1())
    return QLatin1StringView(narrow->data(), static_cast<qsizetype>(narrow->size())).contains(text, Qt::CaseInsensitive);
  const std::u16string units = name.Units();
  return QStringView(units.data(), static_cast<qsizetype>(units.size())).contains(text, Qt::CaseInsensitive);
}

void MacroNameModel::FilterRows(const QString& text, bool withinShown) {
  std::vector<int> rows;
  if (withinShown) {
    for (const int i : shown_)
      if (Matches(static_cast<std::size_t>(i), text)) rows.push_back(i);
  } else {
    for (std::size_t i = 0; i < library_.Count(); ++i)
      if (Matches(i, text)) rows.push_back(static_cast<int>(i));
  }
  shown_ = std::move(rows);
}

void MacroNameModel::SetFilter(const QString& text) {
  if (text == filter_) return;
  beginResetModel();
  if (text.isEmpty()) {
    shown_.clear();
    shown_.shrink_to_fit();
    rows_ = static_cast<int>(library_.Count());
  } else {
    FilterRows(text, !filter_.isEmpty() && text.contains(filter_, Qt::CaseInsensitive));
    rows_ = static_cast<int>(shown_.size());
  }
  filter_ = text;
  endResetModel();
}

void MacroNameModel::Reload() {
  if (!filter_.isEmpty()) {
    // The library changed under the filter: its rows are found again.
    beginResetModel();
    FilterRows(filter_, false);
    rows_ = static_cast<int>(shown_.size());
    endResetModel();
    return;
  }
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
