#include "forms/TRecDlg.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include "forms/CaptureHook.h"
#include "forms/DialogLook.h"
#include "forms/EventListDelegate.h"
#include "forms/ListAccessible.h"
#include "forms/ReturnPresses.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/KeySpokenName.h"
#include "keyhook/KeyHookEvent.h"
#include "macro/LayoutNameTranslation.h"
#include "profile/LibraryOperations.h"
#include "keycfg/EventLineSpeech.h"
#include "keycfg/MacroEditing.h"
#include "keycfg/MainWindowService.h"
#include "lang/PackSearch.h"
#include "platform/Prompt.h"
#include "macro/Recorder.h"
#include "platform/TextFit.h"
#include "lang/TextTable.h"
#include "forms/TRecSingleDlg.h"
#include "lang/TextTable.h"

namespace v72 {

namespace {

constexpr int RecText = 22;
constexpr int CancelText = 24;
constexpr int DuplicateText = 34;
constexpr int StopText = 39;
constexpr int WarningTitle = 53;
constexpr int ListFullText = 55;

QDoubleSpinBox* SecondsSpin(QWidget* parent, const char* name, double maximum) {
  auto* s = new QDoubleSpinBox(parent);
  s->setObjectName(QLatin1String(name));
  s->setProperty("skinDataName", QStringLiteral("spinedit"));
  s->setDecimals(1);
  s->setSingleStep(0.1);
  s->setRange(0.0, maximum);
  // "0.5" as the list writes it, whatever the desktop's locale.
  s->setLocale(QLocale::c());
  s->setAccelerated(false);
  s->setKeyboardTracking(true);
  return s;
}

}  // namespace

TRecDlg::TRecDlg(KeyCfgState& state, MainWindowService& window, Prompt& prompt, QWidget* parent)
    : QDialog(parent), state_(state), window_(window), prompt_(prompt) {
  setObjectName(QStringLiteral("TRecDlg"));
  setWindowTitle(QStringLiteral("Macro Editor"));

  QFrame* nameFrame = NamedPanel(this, "bsSkinPanel_Name", "panel_edtbg");
  nameFrame->setGeometry(10, 10, 380, 26);
  TED_RecKeyDes = new QLineEdit(nameFrame);
  TED_RecKeyDes->setObjectName(QStringLiteral("TED_RecKeyDes"));
  TED_RecKeyDes->setGeometry(4, 2, 372, 22);
  TED_RecKeyDes->setFrame(false);
  // What a key's display text holds.
  LimitToTextField(TED_RecKeyDes);
  TED_RecKeyDes->setPlaceholderText(QStringLiteral("Macro name"));
  TED_RecKeyDes->setAccessibleName(state_.QText(MacroNamePlaceholderText));
  // Enter in the name confirms, as Enter does in the other dialogs.
  connect(TED_RecKeyDes, &QLineEdit::returnPressed, this, &TRecDlg::TntBitBtn38Click);

  QFrame* listFrame = NamedPanel(this, "bsSkinPanel_List", "panel_edtbg");
  listFrame->setGeometry(10, 44, 296, 200);
  // Marked before it has a parent: a screen reader that is on asks for it from then on.
  TntListBox1 = new QListWidget;
  ExposeAsFollowableList(TntListBox1);
  TntListBox1->setParent(listFrame);
  TntListBox1->setObjectName(QStringLiteral("TntListBox1"));
  TntListBox1->setGeometry(2, 2, 292, 196);
  TntListBox1->setFrameShape(QFrame::NoFrame);
  TntListBox1->setUniformItemSizes(true);
  TntListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  TntListBox1->setItemDelegate(new EventListDelegate(state_.Capture.EventList, TntListBox1));
  TntListBox1->setAccessibleName(state_.QText(EventListAccessibleText));
  // The selection is the one truth about the selected line; this signal comes once the
  // view has updated it (currentRowChanged comes before).
  connect(TntListBox1, &QListWidget::itemSelectionChanged, this, [this] {
    if (!showing_) TntListBox1Click();
  });

  EdtGrp1 = NamedPanel(this, "EdtGrp1", "");
  EdtGrp1->setGeometry(316, 44, 74, 120);
  struct Edit {
    QPushButton** field;
    const char* name;
    const char* skin;
    int text;   // caption and tool tip
    void (TRecDlg::*run)();
  };
  const Edit edits[] = {
      {&bsSkinButton1, "bsSkinButton1", "button_modify_up", 26, &TRecDlg::TntBitBtn1Click},
      {&bsSkinButton2, "bsSkinButton2", "button_modify_dn", 27, &TRecDlg::TntBitBtn2Click},
      {&bsSkinButton3, "bsSkinButton3", "button_modify_ins", 29, &TRecDlg::TntBitBtn4Click},
      {&bsSkinButton4, "bsSkinButton4", "button_modify_del", 28, &TRecDlg::TntBitBtn3Click},
  };
  int y = 0;
  for (const Edit& e : edits) {
    const QString text = state_.QText(e.text);
    *e.field = NamedButton(EdtGrp1, e.name, e.skin, text);
    (*e.field)->setToolTip(text);
    (*e.field)->setGeometry(0, y, 74, 26);
    (*e.field)->setEnabled(false);
    connect(*e.field, &QPushButton::clicked, this, e.run);
    y += 30;
  }

  TntLbl_EventCount = NamedLabel(this, "TntLbl_EventCount", QString());
  TntLbl_EventCount->setGeometry(12, 248, 140, 16);
  SetTextColour(TntLbl_EventCount, QColor(0x9a, 0xa3, 0xb0));
  // The names in the list are those of this layout: a user of another one knows why.
  TntLbl_KeyLayout = NamedLabel(this, "TntLbl_KeyLayout", QString());
  TntLbl_KeyLayout->setGeometry(152, 248, 238, 16);
  TntLbl_KeyLayout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  SetTextColour(TntLbl_KeyLayout, QColor(0x9a, 0xa3, 0xb0));
  // What the user should know about the list: a press never released, a key skipped.
  TntLbl_ListNote = NamedLabel(this, "TntLbl_ListNote", QString());
  TntLbl_ListNote->setGeometry(12, 264, 378, 28);
  TntLbl_ListNote->setWordWrap(true);
  TntLbl_ListNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetTextColour(TntLbl_ListNote, QColor(0xff, 0xb3, 0x47));

  // The delays line up under the edit buttons; their labels get the width up to them.
  QLabel* keyInterval = NamedLabel(this, "TntLbl_KeyInterval", QStringLiteral("Key Interval delay"));
  keyInterval->setGeometry(12, 294, 300, 22);
  bsSkinSpinEdit1 = SecondsSpin(this, "bsSkinSpinEdit1", 6.3);
  keyInterval->setBuddy(bsSkinSpinEdit1);   // screen readers name each delay by its label
  bsSkinSpinEdit1->setGeometry(320, 294, 70, 22);
  bsSkinSpinEdit1->setEnabled(false);
  connect(bsSkinSpinEdit1, &QDoubleSpinBox::valueChanged, this, [this](double) {
    if (!showing_) bsSkinSpinEdit1Change();
  });
  QLabel* macroInterval = NamedLabel(this, "TntLbl_MacroInterval", QStringLiteral("Macro key Interval delay time"));
  macroInterval->setGeometry(12, 322, 300, 22);
  bsSkinSpinEdit2 = SecondsSpin(this, "bsSkinSpinEdit2", 25.5);
  macroInterval->setBuddy(bsSkinSpinEdit2);
  bsSkinSpinEdit2->setGeometry(320, 322, 70, 22);

  ActGrp = NamedPanel(this, "ActGrp", "panel");
  ActGrp->setGeometry(10, 352, 380, 90);
  const char* radioNames[] = {"TntRadioButton1", "TntRadioButton2", "TntRadioButton3"};
  const char* radioTexts[] = {"Play macro one time only", "Repeat macro while the key is down",
                              "Repeat macro until the key is pressed again"};
  QRadioButton* radios[3];
  for (int i = 0; i < 3; ++i) {
    radios[i] = new QRadioButton(QLatin1String(radioTexts[i]), ActGrp);
    radios[i]->setObjectName(QLatin1String(radioNames[i]));
    radios[i]->setProperty("skinDataName", QStringLiteral("radiobox1"));
    radios[i]->setGeometry(8, 5 + 27 * i, 365, 24);
  }
  TntRadioButton1 = radios[0];
  TntRadioButton2 = radios[1];
  TntRadioButton3 = radios[2];
  TntRadioButton1->setChecked(true);

  RecGrp = NamedPanel(this, "RecGrp", "");
  RecGrp->setGeometry(6, 452, 156, 33);
  // Holds the keyboard focus while recording, so no control does; takes no input method. Never
  // a Tab stop: it has nothing to do outside a recording.
  RecGrp->setFocusPolicy(Qt::NoFocus);
  RecGrp->setAttribute(Qt::WA_InputMethodEnabled, false);
  RecGrp->setAccessibleName(state_.QText(RecordingAccessibleText));
  TntBitBtn37 = NamedButton(RecGrp, "TntBitBtn37", "button_reckey", QStringLiteral("Rec"));
  TntBitBtn37->setGeometry(5, 4, 145, 25);
  TntBitBtn38 = NamedButton(this, "TntBitBtn38", "button", QStringLiteral("OK"));
  TntBitBtn38->setGeometry(170, 456, 145, 25);
  TntBitBtnCancel = NamedButton(this, "TntBitBtnCancel", "button", state_.QText(CancelText));
  TntBitBtnCancel->setGeometry(322, 456, 70, 25);
  // Enter away from a button gives the dialog's default, OK, in the delays as in the name; the
  // spin edit takes the typed value first.
  for (QDoubleSpinBox* spin : {bsSkinSpinEdit1, bsSkinSpinEdit2}) DefaultOnReturn(spin, [this] { TntBitBtn38Click(); });
  connect(TntBitBtn37, &QPushButton::clicked, this, &TRecDlg::TntBitBtn37Click);
  connect(TntBitBtn38, &QPushButton::clicked, this, &TRecDlg::TntBitBtn38Click);
  connect(TntBitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  FormCreate();
}

void TRecDlg::FormCreate() {
  setFixedSize(400, 494);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ApplyDialogLook(*this, "TRecDlg", state_.Language);
  ShowLines(-1);
}

void TRecDlg::showEvent(QShowEvent* e) {
  FormShow();
  QDialog::showEvent(e);
}

namespace {
void ShowKeyLayout(const KeyCfgState& state, QLabel* label) {
  // The layout as the pack's language calls it ("Deutsch" under the German pack).
  const std::u16string name = TranslatedLayoutName(state.KeyNames.LayoutName(), CatalogueLocaleOfId(state.Language.LanguageId));
  // A keymap may name no layout (a virtual keyboard's): better no line than "Keyboard layout: ".
  const QString layout = name.empty() ? QString() : state.QText(KeyboardLayoutText).arg(QString::fromStdU16String(name));
  // A long name ("English (US, intl., with dead keys)") is cut with the whole line in the tool tip.
  SetFittedText(label, layout);
}
}  // namespace

void TRecDlg::FormShow() {
  // The keyboard may have changed since the last showing; the loaded lines are named by it.
  state_.KeyNames.Update();
  showing_ = true;
  skippedNote_.clear();
  EndCapture(state_);
  const EditorStart start = BeginEditing(state_);
  TntListBox1->setEnabled(true);
  SetEditing(true);
  // Which key the macro is for, when it is for one; the caption stays the form's.
  setAccessibleDescription(state_.MacroEditPurpose == EditForCurrentKey ? DialogForKeyText(state_) : QString());
  TED_RecKeyDes->setText(QString::fromStdU16String(start.name));
  TED_RecKeyDes->selectAll();
  ShowKeyLayout(state_, TntLbl_KeyLayout);
  TED_RecKeyDes->setFocus();
  bsSkinSpinEdit1->setValue(0.0);
  bsSkinSpinEdit1->setEnabled(false);
  bsSkinSpinEdit2->setValue(start.interval);
  (start.radio == 2 ? TntRadioButton2 : start.radio == 3 ? TntRadioButton3 : TntRadioButton1)->setChecked(true);
  showing_ = false;
  ShowLines(-1);
  RefreshRecCaption();
}

void TRecDlg::ShowLines(int select) {
  showing_ = true;
  const MacroEventList& list = state_.Capture.EventList;
  TntListBox1->clear();
  const EventSpokenWords words = EventSpokenWordsOf(state_);
  for (std::size_t i = 0; i < list.LineCount(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdU16String(list.Lines()[i]), TntListBox1);
    // A bare "0.4" says nothing to a listener: the row is read with its unit and event.
    item->setData(Qt::AccessibleTextRole, SpokenLine(list, static_cast<int>(i), words));
  }
  QStringList notes;
  for (const UnreleasedPress& press : UnreleasedPresses(list, state_.Names())) {
    if (QListWidgetItem* item = TntListBox1->item(static_cast<int>(press.line)))
      item->setData(EventListDelegate::MarkedRole, true);
    notes << QString::fromStdU16String(press.note);
  }
  if (!skippedNote_.isEmpty()) notes.prepend(skippedNote_);
  // A layout setting that does not compile: the names are US, and the user is told why.
  if (const std::u16string& problem = state_.KeyNames.Get().problem; !problem.empty())
    notes.prepend(QString::fromStdU16String(problem));
  if (state_.Capture.CaptureOn && SystemKeysReachDesktop()) notes.prepend(state_.QText(SystemKeysNoteText));
  // Every key is captured: the way out by keyboard is said while it is the only one.
  if (state_.Capture.CaptureOn) notes.prepend(state_.QText(CaptureWayOutText));
  SetFittedText(TntLbl_ListNote, notes.join(QLatin1Char('\n')));
  TntListBox1->setCurrentRow(select);
  if (select < 0) TntListBox1->clearSelection();
  SetFittedText(TntLbl_EventCount, QString::fromStdU16String(EventCountText(list.LineCount(), state_.Text(EventCountFormatText))));
  showing_ = false;
  TntListBox1Click();
}

int TRecDlg::SelectedLine() const {
  const QList<QListWidgetItem*> items = TntListBox1->selectedItems();
  return items.isEmpty() ? -1 : TntListBox1->row(items.first());
}

void TRecDlg::TntListBox1Click() {
  const LineControls c = state_.Capture.EventList.ControlsFor(SelectedLine());
  // Named by the event whose delay it edits; else by its label.
  bsSkinSpinEdit1->setAccessibleName(DelaySpinName(state_.Capture.EventList, SelectedLine(), EventSpokenWordsOf(state_)));
  bsSkinButton1->setEnabled(c.up);
  bsSkinButton2->setEnabled(c.down);
  bsSkinButton4->setEnabled(c.remove);
  bsSkinButton3->setEnabled(c.insert);
  if (c.delay) {
    showing_ = true;
    bsSkinSpinEdit1->setValue(c.delayTenths / 10.0);
    showing_ = false;
  }
  bsSkinSpinEdit1->setEnabled(c.delay);
}

void TRecDlg::bsSkinSpinEdit1Change() {
  const int s = SelectedLine();
  MacroEventList& list = state_.Capture.EventList;
  if (!list.SetDelay(s, bsSkinSpinEdit1->value())) return;
  QListWidgetItem* item = TntListBox1->item(s);
  item->setText(QString::fromStdU16String(list.Lines()[static_cast<std::size_t>(s)]));
  item->setData(Qt::AccessibleTextRole, SpokenLine(list, s, EventSpokenWordsOf(state_)));
}

void TRecDlg::TntBitBtn1Click() {
  if (const std::optional<std::size_t> to = state_.Capture.EventList.MoveUp(SelectedLine()))
    ShowLines(static_cast<int>(*to));
}

void TRecDlg::TntBitBtn2Click() {
  if (const std::optional<std::size_t> to = state_.Capture.EventList.MoveDown(SelectedLine()))
    ShowLines(static_cast<int>(*to));
}

void TRecDlg::TntBitBtn3Click() {
  // Nothing stays selected: a second click must not delete the next event.
  if (state_.Capture.EventList.Delete(SelectedLine())) ShowLines(-1);
}

void TRecDlg::TntBitBtn4Click() {
  const int s = SelectedLine();
  TRecSingleDlg* singleKey = singleKey_ ? singleKey_() : nullptr;
  if (!singleKey) return;
  state_.Capture.CaptureTarget = CaptureTargetInsertKey;
  singleKey->exec();
  if (state_.Capture.CaptureTarget != CaptureTargetDone) {
    state_.Capture.CaptureTarget = CaptureTargetMacro;
    return;
  }
  switch (InsertCapturedKey(state_, s)) {
    case InsertOutcome::Inserted:
      ShowLines(s < 0 ? 0 : static_cast<int>(*state_.Capture.EventList.EventLineOf(s)));
      break;
    case InsertOutcome::Full:
      prompt_.Message(this, state_.QText(WarningTitle), state_.QText(ListFullText));
      break;
    case InsertOutcome::NotSendable:
      prompt_.Message(this, state_.QText(WarningTitle),
                      state_.QText(NotSendableMessageText).arg(QString::fromStdU16String(state_.Capture.LastKeyEvent.name)));
      break;
    case InsertOutcome::NoSelection:
    case InsertOutcome::NothingCaptured:
      break;
  }
}

void TRecDlg::SetEditing(bool on) {
  EdtGrp1->setEnabled(on);
  ActGrp->setEnabled(on);
}

void TRecDlg::RefreshRecCaption() {
  SetFittedText(TntBitBtn37, state_.QText(state_.Capture.CaptureOn ? StopText : RecText));
}

void TRecDlg::StopCapture(std::optional<std::uint32_t> stopTick) {
  if (!state_.Capture.CaptureOn) return;
  // Keys still held are released when Stop came, so the time they were held is kept.
  const std::uint32_t at = stopTick.value_or(CaptureNowTick());
  EndCapture(state_);
  StopRecording(state_.Capture, state_.EditorWords(), at);
}

void TRecDlg::TntBitBtn37Click() { RecStop(std::nullopt); }

void TRecDlg::RecStop(std::optional<std::uint32_t> stopTick) {
  state_.Capture.CaptureTarget = CaptureTargetMacro;
  state_.MacroRecorded = true;
  if (state_.Capture.CaptureOn) {
    StopCapture(stopTick);
    TntListBox1->setEnabled(true);
    SetEditing(true);
    ShowLines(-1);
  } else {
    TntListBox1->setEnabled(false);
    skippedNote_.clear();
    // Names of the keyboard the user records with, also when it came after the editor opened.
    if (state_.KeyNames.Update()) ShowKeyLayout(state_, TntLbl_KeyLayout);
    StartRecording(state_.Capture);
    ShowLines(-1);
    SetEditing(false);
    BeginCapture(state_, this);
    ShowLines(-1);   // with the note on keys the desktop keeps
    RecGrp->setFocus();
  }
  RefreshRecCaption();
}

void TRecDlg::WMKeyHookEvent(std::uint32_t virtualKey, std::uint32_t flags, std::uint32_t tick,
                             const QString& foreignName) {
  if (state_.Capture.CaptureTarget != CaptureTargetMacro) return;
  const KeystrokeOutcome outcome = HandleKeyHookEvent(state_.Capture, virtualKey, flags, tick, state_.EditorWords(),
                                                      state_.Names(), foreignName.toStdU16String());
  if (outcome.skippedNotSendable) {
    skippedNote_ = QString::fromStdU16String(SkippedKeyNote(outcome.keyName, state_.Text(SkippedKeyNoteText)));
    ShowLines(-1);
  }
  if (outcome.linesAdded == 0) return;
  ShowLines(-1);
  TntListBox1->scrollToBottom();
}

bool TRecDlg::event(QEvent* e) {
  if (const KeyHookEvent* k = KeyHookEvent::From(e)) {
    WMKeyHookEvent(k->virtualKey, k->flags, k->tick, k->foreignName);
    return true;
  }
  // Escape held: Stop, as the Rec/Stop button does, ending where Escape went down; the
  // keyboard goes on to OK.
  if (const CaptureWayOutEvent* w = CaptureWayOutEvent::From(e)) {
    if (state_.Capture.CaptureOn && state_.Capture.CaptureTarget == CaptureTargetMacro) {
      RecStop(w->tick);
      TntBitBtn38->setFocus(Qt::OtherFocusReason);
    }
    return true;
  }
  return QDialog::event(e);
}

void TRecDlg::TntBitBtn38Click() {
  StopCapture();
  TntListBox1->setEnabled(true);
  SetEditing(true);
  RefreshRecCaption();
  const int radio = TntRadioButton2->isChecked() ? 2 : TntRadioButton3->isChecked() ? 3 : 1;
  const StoreOutcome outcome =
      StoreEditedMacro(state_, {TED_RecKeyDes->text().toStdU16String(), radio, bsSkinSpinEdit2->value()});
  ShowLines(SelectedLine());
  switch (outcome) {
    case StoreOutcome::EmptyName:
      TED_RecKeyDes->setFocus();
      return;
    case StoreOutcome::DuplicateName:
      prompt_.Message(this, state_.QText(WarningTitle), state_.QText(DuplicateText));
      TED_RecKeyDes->setFocus();
      TED_RecKeyDes->selectAll();
      return;
    case StoreOutcome::LibraryFull: {
      const std::size_t count = state_.Profile.Library.Count();
      prompt_.Message(this, state_.QText(WarningTitle),
                      QString::fromStdU16String(state_.MacroEditPurpose == EditLibraryMacro ? MoveRefusedText(count)
                                                                                            : LibraryFullText(count)));
      return;
    }
    case StoreOutcome::NoMacro:
      return;
    case StoreOutcome::Stored:
      break;
  }
  window_.RefreshKeyLabels();
  window_.RebuildMacroMenu();
  window_.UpdateKeyMenuChecks();
  accept();
}

void TRecDlg::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TRecDlg::FormClose() {
  StopCapture();
  TntListBox1->setEnabled(true);
  SetEditing(true);
  state_.MacroRecorded = false;
  RefreshRecCaption();
  window_.MarkModified();
}

}  // namespace v72
