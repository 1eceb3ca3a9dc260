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

  // The library changed: views read it again.
  void Reload();

 private:
  const MacroLibrary& library_;
};

}  // namespace v72
