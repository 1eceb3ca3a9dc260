/*
 * Builds and runs a key's popup menu. It has fixed items for single key, new macro, macro off,
 * mouse button, default, copy and paste, and a macro section inserted above the N3 separator. The
 * macro section is rebuilt from the shared KeyCfgState's library only while stale_ is set; the
 * rebuild happens from Menu, PopupAt, UpdateChecks or the menu's aboutToShow. Callers must call
 * MarkStale when the library changes. UpdateChecks reads the current key's assign code and checks
 * the one matching item. Each item's triggered signal is forwarded as a signal of its own, and the
 * owner performs the change.
 */
#include "mainwin/KeyMenuView.h"

#include <QAction>
#include <QMenu>

#include "keycfg/KeyCfgState.h"
#include "keycfg/KeyCommands.h"
#include "platform/PlainText.h"
#include "platform/SkinApply.h"

namespace v72 {

namespace {

// Width handed to elidedText; names wider than this lose their middle.
constexpr int MacroItemWidth = 300;   // pixels of a macro's name in the key menu
// Number of the text shown by the overflow item, looked up with state_.QText each time the section
// is built.
constexpr int MoreMacrosText = 21;

// The action is a child of the menu, so it is deleted with the menu; the caller still adds it with
// addAction.
QAction* NamedAction(QMenu* menu, const char* name, const QString& text) {
  auto* a = new QAction(text, menu);
  a->setObjectName(QLatin1String(name));
  return a;
}

}  // namespace

// state_ is held by reference, so the KeyCfgState must outlive this view.
KeyMenuView::KeyMenuView(QWidget& form, const KeyCfgState& state) : QObject(&form), state_(state) {
  // The macro section goes between Marco1 and N3.
  TntPopupMenu1 = new QMenu(&form);
  TntPopupMenu1->setObjectName(QStringLiteral("TntPopupMenu1"));
  TntPopupMenu1->setProperty(SkinDataNameProperty, QStringLiteral("menu"));
  TntPopupMenu1->setToolTipsVisible(true);   // a macro's whole name
  // Opening the menu by any route rebuilds a stale macro section and refreshes the checks; when
  // nothing is stale, the checks from the last UpdateChecks stand.
  connect(TntPopupMenu1, &QMenu::aboutToShow, this, [this] {
    if (!stale_) return;
    BuildMacroSection();
    UpdateChecks();
  });
  SingeKey1 = NamedAction(TntPopupMenu1, "SingeKey1", QStringLiteral("Single Key..."));
  Marco1 = NamedAction(TntPopupMenu1, "Marco1", QStringLiteral("New Macro..."));
  MacrosOff1 = NamedAction(TntPopupMenu1, "MacrosOff1", QStringLiteral("Macro Off"));
  MouseButton1 = NamedAction(TntPopupMenu1, "MouseButton1", QStringLiteral("Mouse Button..."));
  Default1 = NamedAction(TntPopupMenu1, "Default1", QStringLiteral("Default"));
  // Marco1, Copy and Paste stay uncheckable, and UpdateChecks never touches them.
  for (QAction* item : {SingeKey1, MacrosOff1, MouseButton1, Default1}) item->setCheckable(true);
  TntPopupMenu1->addAction(SingeKey1);
  TntPopupMenu1->addAction(Marco1);
  // Kept as the insertion point for the macro section, which therefore sits directly above Macro
  // Off.
  N3 = TntPopupMenu1->addSeparator();
  N3->setObjectName(QStringLiteral("N3"));
  TntPopupMenu1->addAction(MacrosOff1);
  TntPopupMenu1->addSeparator()->setObjectName(QStringLiteral("N4"));
  TntPopupMenu1->addAction(MouseButton1);
  TntPopupMenu1->addSeparator()->setObjectName(QStringLiteral("N5"));
  TntPopupMenu1->addAction(Default1);
  // A key's whole assignment onto another key.
  TntPopupMenu1->addSeparator()->setObjectName(QStringLiteral("N8"));
  CopyKey1 = NamedAction(TntPopupMenu1, "CopyKey1", QStringLiteral("&Copy"));
  CopyKey1->setShortcut(QKeySequence::Copy);
  CopyKey1->setShortcutVisibleInContextMenu(true);
  PasteKey1 = NamedAction(TntPopupMenu1, "PasteKey1", QStringLiteral("&Paste"));
  PasteKey1->setShortcut(QKeySequence::Paste);
  PasteKey1->setShortcutVisibleInContextMenu(true);
  // Shown here, run by the window's own Ctrl+C and Ctrl+V: the menu's are not active.
  CopyKey1->setShortcutContext(Qt::WidgetShortcut);
  PasteKey1->setShortcutContext(Qt::WidgetShortcut);
  TntPopupMenu1->addAction(CopyKey1);
  TntPopupMenu1->addAction(PasteKey1);
  connect(CopyKey1, &QAction::triggered, this, &KeyMenuView::CopyChosen);
  connect(PasteKey1, &QAction::triggered, this, &KeyMenuView::PasteChosen);
  connect(SingeKey1, &QAction::triggered, this, &KeyMenuView::SingleKeyChosen);
  connect(Marco1, &QAction::triggered, this, &KeyMenuView::NewMacroChosen);
  connect(MacrosOff1, &QAction::triggered, this, &KeyMenuView::MacroOffChosen);
  connect(MouseButton1, &QAction::triggered, this, &KeyMenuView::MouseButtonChosen);
  connect(Default1, &QAction::triggered, this, &KeyMenuView::DefaultChosen);
}

// Builds a stale macro section before handing the menu out, but leaves the checks as they were.
QMenu* KeyMenuView::Menu() {
  BuildMacroSection();
  return TntPopupMenu1;
}

void KeyMenuView::PopupAt(const QPoint& globalPosition, bool firstCurrent) {
  BuildMacroSection();
  UpdateChecks();
  // popup returns at once, so the current item can still be set after it.
  TntPopupMenu1->popup(globalPosition);
  // Opened from the keyboard, no item current would leave Enter doing nothing.
  if (!firstCurrent) return;
  // Walks the actions in menu order; Single Key, the first one added, becomes current unless it is
  // hidden or disabled.
  for (QAction* a : TntPopupMenu1->actions()) {
    if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
      TntPopupMenu1->setActiveAction(a);
      return;
    }
  }
}

// Removes and deletes every action the last build made. It then inserts a fresh separator, one
// checkable item per planned macro and, when the plan asks for it, a More Macros item, each before
// N3 and so in that order.
void KeyMenuView::BuildMacroSection() {
  if (!stale_) return;
  // Cleared before building, so the BuildMacroSection call inside UpdateChecks, reached from
  // aboutToShow, returns at once.
  stale_ = false;
  for (QAction* a : macroItems_) {
    TntPopupMenu1->removeAction(a);
    // removeAction alone would leave the action alive as the menu's child; deleting it frees it
    // now.
    delete a;
  }
  macroItems_.clear();

  const MacroLibrary& library = state_.Profile.Library;
  // The plan decides which library indexes get items, which of those are hidden, and whether a
  // More Macros item follows.
  const MacroMenuPlan plan = PlanMacroMenu(library.Count());
  QAction* separator = new QAction(TntPopupMenu1);
  separator->setSeparator(true);
  separator->setObjectName(QStringLiteral("MacroSeparator"));
  TntPopupMenu1->insertAction(N3, separator);
  macroItems_.push_back(separator);
  for (const MacroMenuItem& item : plan.items) {
    const QString name = QString::fromStdU16String(library.At(item.index).name.Units());
    auto* a = new QAction(ItemCaption(name), TntPopupMenu1);
    a->setToolTip(PlainToolTip(name));
    // The name carries the library index; UpdateChecks finds the checked macro by building the
    // same name.
    a->setObjectName(QStringLiteral("Macro%1").arg(item.index));
    a->setCheckable(true);
    // Hidden items stay in the menu and in macroItems_, so UpdateChecks can still check them.
    a->setVisible(item.visible);
    const std::size_t i = item.index;
    // The index is captured by value, so each item reports its own library position.
    connect(a, &QAction::triggered, this, [this, i] { emit MacroChosen(i); });
    TntPopupMenu1->insertAction(N3, a);
    macroItems_.push_back(a);
  }
  if (plan.more) {
    auto* a = new QAction(MenuItemText(state_.QText(MoreMacrosText)), TntPopupMenu1);
    a->setObjectName(QStringLiteral("MoreMacros"));
    connect(a, &QAction::triggered, this, &KeyMenuView::MoreMacrosChosen);
    TntPopupMenu1->insertAction(N3, a);
    macroItems_.push_back(a);
  }
}

// Elides with the menu's own font metrics, so the 300-pixel limit matches what the menu draws; the
// result then passes through MenuItemText.
QString KeyMenuView::ItemCaption(const QString& name) const {
  // A long name would stretch the menu across the screen; its middle goes, the tool tip
  // keeps all of it.
  return MenuItemText(TntPopupMenu1->fontMetrics().elidedText(name, Qt::ElideMiddle, MacroItemWidth));
}

// Clears every check, then checks the one item CheckFor picks for the current key's assign code
// and the library size; None leaves all items clear.
void KeyMenuView::UpdateChecks() {
  BuildMacroSection();
  // Paste is enabled only while a copied key is held in state_.Copied.
  PasteKey1->setEnabled(state_.Copied.has_value());
  for (QAction* a : {SingeKey1, MacrosOff1, MouseButton1, Default1}) a->setChecked(false);
  for (QAction* a : macroItems_) a->setChecked(false);
  const ProfileState& p = state_.Profile;
  const KeyMenuCheck check = CheckFor(p.Profile.AssignCode[static_cast<std::size_t>(p.CurrentIndex())], p.Library.Count());
  switch (check.item) {
    case KeyMenuItem::SingleKey: SingeKey1->setChecked(true); break;
    case KeyMenuItem::MacroOff: MacrosOff1->setChecked(true); break;
    case KeyMenuItem::MouseButton: MouseButton1->setChecked(true); break;
    case KeyMenuItem::Default: Default1->setChecked(true); break;
    case KeyMenuItem::Macro: {
      const QString name = QStringLiteral("Macro%1").arg(check.macro);
      for (QAction* a : macroItems_)
        if (a->objectName() == name) a->setChecked(true);
      break;
    }
    case KeyMenuItem::None: break;
  }
}

}  // namespace v72
