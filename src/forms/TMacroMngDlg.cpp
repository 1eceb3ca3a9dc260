/*
 * Builds the macro manager's list and buttons and keeps the list's selection in step with the
 * state's SelectedMacro both ways: the selection signals write it, and ShowLibrary reads it back
 * after each reload. NEW and EDIT give the state an edit purpose, run the editor modally, then
 * reload. DELETE and ASSIGN change the library here and go through AfterLibraryChange, which
 * refreshes the main window and marks the profile modified before reloading. The editor is fetched
 * through editor_ only when a button needs it; when there is none, NEW and EDIT do nothing.
 */
#include "forms/TMacroMngDlg.h"

#include <QFrame>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QTimer>

#include "forms/DialogLook.h"
#include "forms/ListAccessible.h"
#include "forms/RowFocus.h"
#include "keycfg/KeyCfgState.h"
#include "profile/LibraryOperations.h"
#include "keycfg/MacroManagement.h"
#include "keycfg/MacroNameModel.h"
#include "keycfg/MainWindowService.h"
#include "platform/Prompt.h"
#include "forms/TRecDlg.h"

namespace v72 {

namespace {
constexpr int WarningTitle = 53;
constexpr int MaxScrollTries = 1000;   // more than the batches of the longest library
}

TMacroMngDlg::TMacroMngDlg(KeyCfgState& state, MainWindowService& window, Prompt& prompt, QWidget* parent)
    : QDialog(parent), state_(state), window_(window), prompt_(prompt) {
  setObjectName(QStringLiteral("TMacroMngDlg"));
  setWindowTitle(QStringLiteral("Macro Manager"));

  QFrame* outer = NamedPanel(this, "bsSkinPanel1", "panel");
  outer->setGeometry(10, 10, 240, 290);
  QFrame* inner = NamedPanel(outer, "bsSkinPanel2", "panel_edtbg");
  inner->setGeometry(6, 6, 228, 278);

  // Parented to the dialog, so the model lives and dies with it; it reads the profile's library
  // each time Reload is called.
  model_ = new MacroNameModel(state_.Profile.Library, this);
  // Marked before it has a parent: a screen reader that is on asks for it from then on.
  TntListBox1 = new QListView;
  ExposeAsFollowableList(TntListBox1);
  TntListBox1->setParent(inner);
  TntListBox1->setObjectName(QStringLiteral("TntListBox1"));
  TntListBox1->setAccessibleName(state_.QText(MacroListAccessibleText));
  TntListBox1->setGeometry(2, 2, 224, 274);
  TntListBox1->setFrameShape(QFrame::NoFrame);
  // Rows of one height: the view never measures 65,535 names.
  TntListBox1->setUniformItemSizes(true);
  // Laid out in batches: a long library shows its first rows at once, the rest follow.
  TntListBox1->setLayoutMode(QListView::Batched);
  // With 65,535 names this is 128 batches, well under MaxScrollTries, so ScrollToSelected reaches
  // even the last row.
  TntListBox1->setBatchSize(512);
  TntListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  TntListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TntListBox1->setModel(model_);
  TntListBox1->setItemDelegate(new FocusRowDelegate(TntListBox1));
  // Both signals store the same value. Selected reads the selection, not the current index, so the
  // state gets -1 whenever nothing is selected, even while a current row remains.
  connect(TntListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex&, const QModelIndex&) { state_.SelectedMacro = Selected(); });
  connect(TntListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { state_.SelectedMacro = Selected(); });
  // A double-click goes through EDIT with all of its checks.
  connect(TntListBox1, &QListView::doubleClicked, this, [this](const QModelIndex&) { TntBitBtn2Click(); });

  struct Button {
    QPushButton** field;
    const char* name;
    const char* text;
    int y;
    void (TMacroMngDlg::*run)();
  };
  const Button buttons[] = {
      {&TntBitBtn4, "TntBitBtn4", "NEW", 10, &TMacroMngDlg::TntBitBtn4Click},
      {&TntBitBtn2, "TntBitBtn2", "EDIT", 45, &TMacroMngDlg::TntBitBtn2Click},
      {&TntBitBtn3, "TntBitBtn3", "DELETE", 80, &TMacroMngDlg::TntBitBtn3Click},
      {&TntBitBtn5, "TntBitBtn5", "ASSIGN", 115, &TMacroMngDlg::TntBitBtn5Click},
      {&TntBitBtn1, "TntBitBtn1", "CLOSE", 275, &TMacroMngDlg::TntBitBtn1Click},
  };
  // Each entry's member function is connected straight to its button's clicked signal.
  for (const Button& b : buttons) {
    *b.field = NamedButton(this, b.name, "button", QLatin1String(b.text));
    (*b.field)->setGeometry(260, b.y, 140, 25);
    connect(*b.field, &QPushButton::clicked, this, b.run);
  }
  FormCreate();
}

void TMacroMngDlg::FormCreate() {
  setFixedSize(410, 310);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ApplyDialogLook(*this, "TMacroMngDlg", state_.Language);
}

void TMacroMngDlg::showEvent(QShowEvent* e) {
  FormShow();
  QDialog::showEvent(e);
}

void TMacroMngDlg::FormShow() {
  // 0 hides ASSIGN and 1 shows it; any other value leaves it as it was. The reset means the next
  // showing hides it unless the caller sets 1 again.
  if (state_.ShowAssignButton == 0) TntBitBtn5->setVisible(false);
  if (state_.ShowAssignButton == 1) TntBitBtn5->setVisible(true);
  state_.ShowAssignButton = 0;
  // The library may have changed while the dialog was hidden (Open, New, the key menu).
  ShowLibrary();
}

void TMacroMngDlg::ShowLibrary() {
  // Taken before the reload: a reload that clears the selection would fire the selection signals,
  // which overwrite SelectedMacro.
  const int keep = state_.SelectedMacro;
  model_->Reload();
  TntListBox1->viewport()->update();
  // An index past the end, e.g. 5 after the last of 6 macros was deleted, clears the selection,
  // and the state then gets -1.
  if (keep >= 0 && keep < model_->rowCount()) {
    const QModelIndex index = model_->index(keep);
    TntListBox1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    ScrollToSelected(MaxScrollTries);
  } else {
    TntListBox1->selectionModel()->clear();
  }
  state_.SelectedMacro = Selected();
}

void TMacroMngDlg::ScrollToSelected(int tries) {
  const QModelIndex index = TntListBox1->currentIndex();
  if (!index.isValid()) return;
  // A row the batched layout has not reached yet has no place to scroll to: try again once
  // the next batch is laid out.
  if (TntListBox1->visualRect(index).isValid()) {
    TntListBox1->scrollTo(index);
    return;
  }
  // Each retry waits one pass of the event loop; once tries reaches 0 it gives up, and the row
  // stays selected but unscrolled.
  if (tries > 0) QTimer::singleShot(0, this, [this, tries] { ScrollToSelected(tries - 1); });
}

int TMacroMngDlg::Selected() const {
  const QModelIndexList rows = TntListBox1->selectionModel()->selectedRows();
  // Single selection, so the first selected row is the only one.
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TMacroMngDlg::AfterLibraryChange() {
  window_.RebuildMacroMenu();
  window_.RefreshKeyLabels();
  window_.UpdateKeyMenuChecks();
  window_.MarkModified();
  ShowLibrary();
}

void TMacroMngDlg::TntBitBtn4Click() {
  // Refused before the editor opens, so no recording is made that could not be stored.
  if (!CanAppendMacro(state_.Profile.Library)) {
    prompt_.Message(this, state_.QText(WarningTitle),
                    QString::fromStdU16String(LibraryFullText(state_.Profile.Library.Count())));
    return;
  }
  TRecDlg* editor = editor_ ? editor_() : nullptr;
  if (!editor) return;
  // The editor reads this purpose to know it adds a new macro; the list reloads whatever the
  // editor's result.
  state_.MacroEditPurpose = EditNewFromManager;
  editor->exec();
  ShowLibrary();
}

void TMacroMngDlg::TntBitBtn2Click() {
  if (Selected() < 0) return;
  // OK moves the macro to the end of the library; where that cannot be, say so before the work.
  if (!CanMoveMacroToEnd(state_.Profile.Library)) {
    prompt_.Message(this, state_.QText(WarningTitle),
                    QString::fromStdU16String(MoveRefusedText(state_.Profile.Library.Count())));
    return;
  }
  TRecDlg* editor = editor_ ? editor_() : nullptr;
  if (!editor) return;
  // Written just before exec so the editor opens the very row shown selected.
  state_.SelectedMacro = Selected();
  state_.MacroEditPurpose = EditLibraryMacro;
  editor->exec();
  ShowLibrary();
}

void TMacroMngDlg::TntBitBtn3Click() {
  const int i = Selected();
  if (i < 0) return;
  // Enter, Escape and the box's close keep the macro: only "Delete" deletes it.
  enum { DeleteAnswer, KeepAnswer };
  // Both the default answer and the escape answer are KeepAnswer, and any result other than
  // DeleteAnswer returns.
  if (prompt_.Ask(this, state_.QText(WarningTitle),
                  QString::fromStdU16String(DeleteQuestionText(state_, static_cast<std::size_t>(i))),
                  {state_.QText(DeleteAnswerText), state_.QText(KeepAnswerText)}, KeepAnswer, KeepAnswer) != DeleteAnswer)
    return;
  DeleteMacro(state_, static_cast<std::size_t>(i));
  AfterLibraryChange();
}

void TMacroMngDlg::TntBitBtn5Click() {
  const int i = Selected();
  if (i < 0) return;
  // Assigning is refused under the same condition as EDIT.
  if (!CanMoveMacroToEnd(state_.Profile.Library)) {
    prompt_.Message(this, state_.QText(WarningTitle),
                    QString::fromStdU16String(MoveRefusedText(state_.Profile.Library.Count())));
    return;
  }
  AssignMacro(state_, static_cast<std::size_t>(i));
  AfterLibraryChange();
  // ASSIGN ends the dialog once the library and the main window have been updated.
  accept();
}

// CLOSE accepts rather than rejects; nothing is undone either way.
void TMacroMngDlg::TntBitBtn1Click() { accept(); }

}  // namespace v72
