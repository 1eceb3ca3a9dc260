#pragma once
// The macro manager's list as a model over the library: a view asks only for the rows it
// shows, so a library of 65,535 macros opens as fast as one of ten.

#include <QAbstractListModel>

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

 private:
  const MacroLibrary& library_;
  int rows_ = 0;   // what the views know
};

}  // namespace v72
