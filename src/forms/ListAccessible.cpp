/*
 * Gives a QListView screen-reader interfaces for its rows. ExposeAsFollowableList marks a list
 * with a property, installs a factory once for the program that answers only for marked lists, and
 * attaches an event filter. The list's interface makes a row interface on first request and keeps
 * its registered id so it can delete it later. Each row reads its text, geometry and state live
 * from the view and model. The filter announces focus and visibility changes, which readers would
 * otherwise not ask about again.
 */
#include "forms/ListAccessible.h"

#include <algorithm>
#include <vector>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QListView>
#include <QPointer>

namespace v72 {

namespace {

// This property marks the lists the factory answers for; other list views keep Qt's own interface.
constexpr char FollowableListProperty[] = "followableList";

// A row holds only a guarded view pointer and a row number and reads the model on each question. A
// row past the end, or of a deleted view, therefore reports itself invalid rather than stale.
class ListRowAccessible final : public QAccessibleInterface {
 public:
  ListRowAccessible(QListView* view, int row) : view_(view), row_(row) {}

  // Only the upper bound is checked, because child() never makes a row for a negative index.
  bool isValid() const override { return view_ && view_->model() && row_ < view_->model()->rowCount(view_->rootIndex()); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  void setText(QAccessible::Text, const QString&) override {}

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    const QModelIndex i = Index();
    if (t == QAccessible::Name) {
      const QString spoken = i.data(Qt::AccessibleTextRole).toString();
      // A non-empty AccessibleTextRole is spoken in place of the shown text; an empty one falls
      // back to DisplayRole.
      return spoken.isEmpty() ? i.data(Qt::DisplayRole).toString() : spoken;
    }
    if (t == QAccessible::Description) return i.data(Qt::AccessibleDescriptionRole).toString();
    return {};
  }

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = view_->visualRect(Index());
    // visualRect is in viewport coordinates and is mapped to global ones before it is returned.
    return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
  }

  QAccessible::State state() const override {
    QAccessible::State st;
    if (!isValid()) {
      st.invalid = true;
      return st;
    }
    const QModelIndex i = Index();
    const Qt::ItemFlags flags = view_->model()->flags(i);
    st.selectable = (flags & Qt::ItemIsSelectable) != 0;
    // Focusable follows selectable, so a row that cannot be selected is not offered as a focus
    // target.
    st.focusable = st.selectable;
    st.selected = view_->selectionModel() && view_->selectionModel()->isSelected(i);
    // The current row is the focus only while its list has the focus.
    st.focused = view_->hasFocus() && view_->currentIndex() == i;
    st.disabled = !view_->isEnabled() || !(flags & Qt::ItemIsEnabled);
    // A row of a hidden dialog, or scrolled out of sight, is not showing.
    st.invisible = !view_->isVisible() || !view_->viewport()->rect().intersects(view_->visualRect(i));
    // offscreen mirrors invisible, so the filter announces both flags together.
    st.offscreen = st.invisible;
    return st;
  }

  int Row() const { return row_; }

 private:
  QModelIndex Index() const { return view_->model()->index(row_, 0, view_->rootIndex()); }

  QPointer<QListView> view_;
  int row_;
};

class FollowableListAccessible final : public QAccessibleWidget {
 public:
  explicit FollowableListAccessible(QListView* view) : QAccessibleWidget(view, QAccessible::List) {}
  // Row interfaces are registered with QAccessible and are deleted here by id when the list's
  // interface goes.
  ~FollowableListAccessible() override {
    for (QAccessible::Id id : rows_)
      if (id) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return View()->model() ? View()->model()->rowCount(View()->rootIndex()) : 0; }

  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    // rows_ grows to the highest index asked for, with 0 marking rows not yet made. Asking for row
    // 5 first gives six slots, and only the last is filled.
    if (rows_.size() <= i) rows_.resize(i + 1, 0);
    // The cached id means repeated questions about one row return the same interface instead of
    // registering a new one each time.
    if (!rows_[i]) rows_[i] = QAccessible::registerAccessibleInterface(new ListRowAccessible(View(), index));
    return QAccessible::accessibleInterface(rows_[i]);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (const auto* row = dynamic_cast<const ListRowAccessible*>(child); row && row->parent() == this) return row->Row();
    return -1;
  }

  // x and y are screen coordinates, so they are mapped into the viewport before the view is asked.
  QAccessibleInterface* childAt(int x, int y) const override {
    const QModelIndex i = View()->indexAt(View()->viewport()->mapFromGlobal(QPoint(x, y)));
    return i.isValid() ? child(i.row()) : nullptr;
  }

  QAccessibleInterface* focusChild() const override {
    // This matches the row's focused state: no focus child exists while the list lacks the focus.
    if (!View()->hasFocus() || !View()->currentIndex().isValid()) return nullptr;
    return child(View()->currentIndex().row());
  }

 private:
  QListView* View() const { return static_cast<QListView*>(widget()); }

  // It is mutable because the const child() fills it.
  mutable std::vector<QAccessible::Id> rows_;
};

// Screen readers keep the states they were told: a row's focus and showing change when its
// list loses the focus or its dialog goes, and they are told so.
class RowStateNotifier final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Not a list any more while its destructor sends its last events.
    auto* view = qobject_cast<QListView*>(watched);
    // The filter never consumes an event and sends nothing while accessibility is inactive.
    if (!view || !QAccessible::isActive() || !view->model()) return false;
    switch (e->type()) {
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        if (view->currentIndex().isValid()) {
          QAccessible::State changed;
          changed.focused = true;
          Notify(view, view->currentIndex().row(), changed);
        }
        break;
      case QEvent::Show:
      case QEvent::Hide: {
        QAccessible::State changed;
        changed.invisible = true;
        changed.offscreen = true;
        // The rows at the viewport's top and bottom bound the ones announced. When no row lies at
        // the bottom, up to 64 rows from the first are sent: 10 rows give rows 0 to 9, and an
        // empty list gives none (to is -1).
        const QModelIndex first = view->indexAt(QPoint(1, 1));
        const QModelIndex last = view->indexAt(QPoint(1, view->viewport()->height() - 2));
        const int from = first.isValid() ? first.row() : 0;
        const int to = last.isValid() ? last.row() : std::min(view->model()->rowCount(view->rootIndex()), from + 64) - 1;
        for (int row = from; row <= to; ++row) Notify(view, row, changed);
        break;
      }
      default:
        break;
    }
    return false;
  }

 private:
  // The event names the view with the row as its child, so a reader reaches the row through the
  // list's child().
  static void Notify(QListView* view, int row, const QAccessible::State& changed) {
    QAccessibleStateChangeEvent event(view, changed);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
  }
};

// Returning null leaves the object to Qt's other factories and built-in interfaces.
QAccessibleInterface* FollowableListFactory(const QString&, QObject* object) {
  auto* view = qobject_cast<QListView*>(object);
  if (!view || !view->property(FollowableListProperty).toBool()) return nullptr;
  return new FollowableListAccessible(view);
}

}  // namespace

void ExposeAsFollowableList(QListView* list) {
  // The static initialiser runs once, so the factory is installed once however many lists are
  // exposed.
  static const bool installed = [] {
    QAccessible::installFactory(FollowableListFactory);
    return true;
  }();
  (void)installed;
  list->setProperty(FollowableListProperty, true);
  // A view's constructor already tells a screen reader that is on about its model, which makes
  // Qt's interface for it: that one goes, so the next question makes ours.
  if (QAccessible::isActive())
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(list);
        made && !dynamic_cast<FollowableListAccessible*>(made))
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  // The filter is parented to the list and is deleted with it.
  list->installEventFilter(new RowStateNotifier(list));
}

}  // namespace v72
