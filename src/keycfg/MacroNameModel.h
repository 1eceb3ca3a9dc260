#pragma once
// The macro manager's list as a model over the library: a view asks only for the rows it
// shows, so a library of 65,535 macros opens as fast as one of ten.

#include <QAbstractListModel>
#include <QString>

#include <vector>

namespace v72 {

class MacroLibrary;

class MacroNameModel : public QAbstractListModel {
 public:
  explicit MacroNameModel(const MacroLibrary& library, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // The library may have changed. Only a changed count lays the views out again (reopening
  // the manager on a long library costs what it costs on a short one); otherwise the views
  // need only repaint to show moved or renamed macros.
  void Reload();

  // Only the macros whose names hold `text`, without regard to case in any script; empty
  // shows all. A text that extends the last one searches only the rows shown, so each typed
  // character costs less than the one before.
  void SetFilter(const QString& text);
  const QString& Filter() const { return filter_; }
  // The library position of a row and the row of a library position (-1 when not shown).
  int LibraryIndex(int row) const;
  int RowOf(int libraryIndex) const;

 private:
  bool Matches(std::size_t i, const QString& text) const;
  void FilterRows(const QString& text, bool withinShown);

  const MacroLibrary& library_;
  int rows_ = 0;   // what the views know
  QString filter_;
  std::vector<int> shown_;   // the library positions shown, while filtered
};

}  // namespace v72
