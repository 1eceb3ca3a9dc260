#pragma once
// The key menu of the main window: Single Key, New Macro, the library's macros, Macro Off,
// Mouse Button and Default, with the current key's choice checked. The macro section is
// built only when the menu is about to be used: a big library makes hundreds of items.

#include <cstddef>
#include <vector>

#include <QObject>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace v72 {

struct KeyCfgState;

class KeyMenuView : public QObject {
  Q_OBJECT

 public:
  // Builds `TntPopupMenu1` on `form` (its name and items are the window's).
  KeyMenuView(QWidget& form, const KeyCfgState& state);

  // The menu with its macro section up to date.
  QMenu* Menu();
  // The library changed: the macro section is made again before the menu is next used.
  void MarkStale() { stale_ = true; }
  // The current key's choice checked, the others not.
  void UpdateChecks();
  // firstCurrent: the first item is current, as a menu opened from the keyboard needs.
  void PopupAt(const QPoint& globalPosition, bool firstCurrent = false);

 signals:
  void SingleKeyChosen();
  void NewMacroChosen();
  void MacroOffChosen();
  void MouseButtonChosen();
  void DefaultChosen();
  void CopyChosen();
  void PasteChosen();
  void MacroChosen(std::size_t index);
  // "More macros...": the library is too big for the menu.
  void MoreMacrosChosen();

 private:
  void BuildMacroSection();
  // A macro's name as its item: one line, elided in the middle when long.
  QString ItemCaption(const QString& name) const;

  const KeyCfgState& state_;
  QMenu* TntPopupMenu1 = nullptr;
  QAction* SingeKey1 = nullptr;
  QAction* Marco1 = nullptr;
  QAction* N3 = nullptr;
  QAction* MacrosOff1 = nullptr;
  QAction* MouseButton1 = nullptr;
  QAction* Default1 = nullptr;
  QAction* CopyKey1 = nullptr;
  QAction* PasteKey1 = nullptr;
  std::vector<QAction*> macroItems_;   // the section BuildMacroSection made, separator first
  bool stale_ = false;
};

}  // namespace v72
