#include "forms/TRecDlg.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QKeyEvent>
#include <QTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include "forms/CaptureHook.h"
#include "forms/DialogLook.h"
#include "forms/EventListDelegate.h"
#include "forms/ListAccessible.h"
#include "forms/MacroTimelineView.h"
#include "forms/ReturnPresses.h"
#include "macro/TryPlayer.h"
#include "platform/SkinStyle.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/KeySpokenName.h"
#include "keyhook/KeyHookEvent.h"
#include "macro/LayoutNameTranslation.h"
#include "profile/LibraryOperations.h"
#include "keycfg/EventLineSpeech.h"
#include "keycfg/KeyCommands.h"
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
// A play mode that repeats is tried this often, unless stopped first.
constexpr int TryPasses = 3;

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

TimelineWords TimelineWordsOf(const KeyCfgState& state) {
  return {state.Text(TimelineHeldText), state.Text(TimelineNeverReleasedText), state.Text(TimelineReleasedOnlyText),
          state.Text(TimelineMouseButtonText), state.Text(TimelineAgainText)};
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

  // The timeline and Try beside the editor's own controls, which keep their places.
  QLabel* timelineCaption = NamedLabel(this, "TntLbl_Timeline", state_.QText(TimelineText));
  timelineCaption->setGeometry(404, 14, 346, 22);
  TimelineView = new MacroTimelineView(this);
  TimelineView->setGeometry(400, 44, 350, 300);
  TimelineView->setAccessibleName(state_.QText(TimelineText));
  TimelineView->SetTexts(state_.QText(TimelineAxisText), state_.QText(TimelineHintText));
  connect(TimelineView, &MacroTimelineView::BarSelected, this, [this](int line) {
    if (TntListBox1->isEnabled()) TntListBox1->setCurrentRow(line);
  });
  connect(TimelineView, &MacroTimelineView::DelayDragged, this, [this](int line, int tenths) {
    const std::optional<std::size_t> dragged = TimelineView->SelectedBar();
    ChangeDelay(line, tenths / 10.0);
    // The list follows: the changed delay line selected, the spin edit showing it.
    showing_ = true;
    TntListBox1->setCurrentRow(line);
    showing_ = false;
    TntListBox1Click();
    TimelineView->SetSelectedBar(dragged);
  });
  QFrame* tryFrame = NamedPanel(this, "bsSkinPanel_Try", "panel_edtbg");
  tryFrame->setGeometry(400, 352, 350, 90);
  TryPreviewEdit = new QTextEdit(tryFrame);
  TryPreviewEdit->setObjectName(QStringLiteral("TryPreview"));
  TryPreviewEdit->setGeometry(2, 2, 346, 86);
  TryPreviewEdit->setFrameShape(QFrame::NoFrame);
  TryPreviewEdit->setReadOnly(true);
  TryPreviewEdit->setAcceptRichText(false);
  // Read and copied, never typed into; no Tab stop of its own.
  TryPreviewEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  TryPreviewEdit->setFocusPolicy(Qt::ClickFocus);
  TryPreviewEdit->setAccessibleName(state_.QText(TryPreviewText));
  TryPreviewEdit->setPlaceholderText(state_.QText(TryPreviewPlaceholderText));
  TntBitBtnTry = NamedButton(this, "TntBitBtnTry", "button", state_.QText(TryText));
  TntBitBtnTry->setGeometry(400, 456, 100, 25);
  TntBitBtnTry->setToolTip(state_.QText(TryHintText));
  connect(TntBitBtnTry, &QPushButton::clicked, this, &TRecDlg::TntBitBtnTryClick);
  // Tab reaches Try before Rec: the editor's own order from Rec on (Rec, OK, Cancel, back to
  // the name) stays as it was.
  QWidget::setTabOrder(TntRadioButton3, TntBitBtnTry);
  preview_ = std::make_unique<TryPreview>();
  player_ = std::make_unique<TryPlayer>(
      [this](const TryStep& step) {
        const MacroEvent e = EventAt(tryEvents_, step.event);
        if (keyboard_) preview_->Apply(keyboard_->Feed(e.code, e.Release()));
        ShowPreview();
        const std::vector<int>& bars = TimelineView->Timeline().barOfEvent;
        const int bar = step.event < bars.size() ? bars[step.event] : -1;
        TimelineView->SetPlayingBar(bar >= 0 ? std::optional<std::size_t>(bar) : std::nullopt);
      },
      [this] {
        TimelineView->SetPlayingBar(std::nullopt);
        SetFittedText(TntBitBtnTry, state_.QText(TryText));
      });
  // The play mode and the interval show after the last event.
  for (QRadioButton* radio : {TntRadioButton1, TntRadioButton2, TntRadioButton3})
    connect(radio, &QRadioButton::toggled, this, [this](bool on) {
      if (on) ShowTimeline();
    });
  connect(bsSkinSpinEdit2, &QDoubleSpinBox::valueChanged, this, [this](double) { ShowTimeline(); });
  auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
  connect(undo, &QShortcut::activated, this, &TRecDlg::UndoEventEdit);
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
    auto* redo = new QShortcut(keys, this);
    connect(redo, &QShortcut::activated, this, &TRecDlg::RedoEventEdit);
  }
  FormCreate();
}

void TRecDlg::FormCreate() {
  setFixedSize(760, 494);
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
  // In the language chosen since the last showing.
  TimelineView->SetTexts(state_.QText(TimelineAxisText), state_.QText(TimelineHintText));
  TryPreviewEdit->setPlaceholderText(state_.QText(TryPreviewPlaceholderText));
  TryPreviewEdit->clear();
  preview_->Clear();
  TED_RecKeyDes->setFocus();
  bsSkinSpinEdit1->setValue(0.0);
  bsSkinSpinEdit1->setEnabled(false);
  bsSkinSpinEdit2->setValue(start.interval);
  (start.radio == 2 ? TntRadioButton2 : start.radio == 3 ? TntRadioButton3 : TntRadioButton1)->setChecked(true);
  showing_ = false;
  ShowLines(-1);
  RefreshRecCaption();
  state_.EditorHistory.Clear();
  start_ = Content();
}

int TRecDlg::Radio() const { return TntRadioButton2->isChecked() ? 2 : TntRadioButton3->isChecked() ? 3 : 1; }

EditorContent TRecDlg::Content() const {
  return {TED_RecKeyDes->text().toStdU16String(), Radio(), bsSkinSpinEdit2->value(), state_.Capture.EventList};
}

void TRecDlg::UndoEventEdit() {
  if (state_.Capture.CaptureOn) return;
  if (const std::optional<int> line = state_.EditorHistory.Undo(state_.Capture.EventList)) ShowLines(*line);
}

void TRecDlg::RedoEventEdit() {
  if (state_.Capture.CaptureOn) return;
  if (const std::optional<int> line = state_.EditorHistory.Redo(state_.Capture.EventList)) ShowLines(*line);
}

void TRecDlg::reject() {
  // The window's close while recording ends the recording; what it took is work too.
  StopCapture();
  if (EditorChanged(start_, Content())) {
    ShowLines(SelectedLine());
    enum { KeepAnswer, DiscardAnswer };
    if (prompt_.Ask(this, state_.QText(WarningTitle), state_.QText(DiscardMacroQuestionText),
                    {state_.QText(KeepEditingAnswerText), state_.QText(DiscardAnswerText)}, KeepAnswer,
                    KeepAnswer) != DiscardAnswer) {
      TntListBox1->setEnabled(true);
      SetEditing(true);
      RefreshRecCaption();
      return;
    }
  }
  QDialog::reject();
}

void TRecDlg::ShowLines(int select) {
  StopTry();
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
  ShowTimeline();
  TntListBox1Click();
}

void TRecDlg::ShowTimeline() {
  const MacroEventList& list = state_.Capture.EventList;
  const KeyNameSource& names = state_.Names();
  const std::uint8_t kind = KindFromRadios(TntRadioButton1->isChecked(), TntRadioButton2->isChecked(), TntRadioButton3->isChecked());
  TimelineView->SetTimeline(BuildTimeline(list.Events(), (list.LineCount() + 1) / 2, kind,
                                          IntervalFromSeconds(bsSkinSpinEdit2->value()),
                                          [&names](std::uint8_t code) { return StoredEventName(code, names); }),
                            list.Events(), TimelineWordsOf(state_));
  TimelineView->SetSelectedBar(TimelineView->Timeline().BarOfLine(SelectedLine()));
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
  TimelineView->SetSelectedBar(TimelineView->Timeline().BarOfLine(SelectedLine()));
}

void TRecDlg::bsSkinSpinEdit1Change() { ChangeDelay(SelectedLine(), bsSkinSpinEdit1->value()); }

void TRecDlg::ChangeDelay(int line, double seconds) {
  MacroEventList& list = state_.Capture.EventList;
  if (!state_.EditorHistory.SetDelay(list, line, seconds)) return;
  StopTry();
  QListWidgetItem* item = TntListBox1->item(line);
  item->setText(QString::fromStdU16String(list.Lines()[static_cast<std::size_t>(line)]));
  item->setData(Qt::AccessibleTextRole, SpokenLine(list, line, EventSpokenWordsOf(state_)));
  ShowTimeline();
}

bool TRecDlg::Trying() const { return player_ && player_->Playing(); }

void TRecDlg::TntBitBtnTryClick() {
  if (Trying()) {
    StopTry();
    return;
  }
  const MacroEventList& list = state_.Capture.EventList;
  const std::size_t count = (list.LineCount() + 1) / 2;
  if (count == 0 || state_.Capture.CaptureOn) return;
  // The layout and group in effect now, as the keys' names are.
  state_.KeyNames.Update();
  const std::shared_ptr<const KeyNameSource> source = state_.KeyNames.Get().source;
  const auto* xkb = dynamic_cast<const XkbKeyNameSource*>(source.get());
  keyboard_ = std::make_unique<TryKeyboard>(xkb ? xkb->Keymap() : nullptr, xkb ? xkb->Layout() : 0,
                                            [source](std::uint8_t code) { return StoredEventName(code, source ? *source : UsKeyNames()); });
  preview_->Clear();
  ShowPreview();
  // The events as the download sends them.
  tryEvents_ = list.FinalisedEvents();
  const std::uint8_t kind = KindFromRadios(TntRadioButton1->isChecked(), TntRadioButton2->isChecked(), TntRadioButton3->isChecked());
  SetFittedText(TntBitBtnTry, state_.QText(StopText));
  player_->Start(TrySchedule(tryEvents_, count, kind, IntervalFromSeconds(bsSkinSpinEdit2->value()), TryPasses));
}

void TRecDlg::StopTry() {
  if (!Trying()) return;
  player_->Stop();
  TimelineView->SetPlayingBar(std::nullopt);
  SetFittedText(TntBitBtnTry, state_.QText(TryText));
}

void TRecDlg::ShowPreview() {
  // Marks in the preview frame's colours: its border's behind its text's.
  const SkinLook look = SkinLookOf(TryPreviewEdit->parentWidget()).value_or(SkinLook{});
  QTextCharFormat plain;
  QTextCharFormat mark;
  mark.setBackground(look.border.isValid() ? look.border : palette().color(QPalette::Mid));
  mark.setForeground(look.text.isValid() ? look.text : palette().color(QPalette::Text));
  QFont small = TryPreviewEdit->font();
  if (small.pixelSize() > 0) small.setPixelSize(std::max(8, small.pixelSize() * 5 / 6));
  else small.setPointSizeF(small.pointSizeF() * 5 / 6);
  mark.setFont(small);
  TryPreviewEdit->clear();
  QTextCursor cursor(TryPreviewEdit->document());
  for (const TryPreview::Item& item : preview_->Items()) {
    if (item.mark) {
      cursor.insertText(QChar(QChar::Nbsp) + QString::fromStdU16String(item.text) + QChar(QChar::Nbsp), mark);
    } else {
      cursor.insertText(QString::fromStdU16String(item.text), plain);
    }
  }
  TryPreviewEdit->setTextCursor(cursor);
  TryPreviewEdit->ensureCursorVisible();
}

void TRecDlg::keyPressEvent(QKeyEvent* e) {
  // Escape stops a try; only then does it close the editor.
  if (e->key() == Qt::Key_Escape && Trying()) {
    StopTry();
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

TRecDlg::~TRecDlg() = default;

void TRecDlg::TntBitBtn1Click() {
  if (const std::optional<std::size_t> to = state_.EditorHistory.MoveUp(state_.Capture.EventList, SelectedLine()))
    ShowLines(static_cast<int>(*to));
}

void TRecDlg::TntBitBtn2Click() {
  if (const std::optional<std::size_t> to = state_.EditorHistory.MoveDown(state_.Capture.EventList, SelectedLine()))
    ShowLines(static_cast<int>(*to));
}

void TRecDlg::TntBitBtn3Click() {
  // Nothing stays selected: a second click must not delete the next event.
  if (state_.EditorHistory.Delete(state_.Capture.EventList, SelectedLine())) ShowLines(-1);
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
  const MacroEventList before = state_.Capture.EventList;
  switch (InsertCapturedKey(state_, s)) {
    case InsertOutcome::Inserted: {
      const int line = s < 0 ? 0 : static_cast<int>(*state_.Capture.EventList.EventLineOf(s));
      state_.EditorHistory.Changed(before, state_.Capture.EventList, line);
      ShowLines(line);
      break;
    }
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
  TimelineView->setEnabled(on);
  TntBitBtnTry->setEnabled(on);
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
  // The take is one step of the editor's undo.
  state_.EditorHistory.Changed(beforeTake_, state_.Capture.EventList, -1);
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
    StopTry();
    TntListBox1->setEnabled(false);
    skippedNote_.clear();
    // Names of the keyboard the user records with, also when it came after the editor opened.
    if (state_.KeyNames.Update()) ShowKeyLayout(state_, TntLbl_KeyLayout);
    beforeTake_ = state_.Capture.EventList;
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
  const StoreOutcome outcome =
      StoreEditedMacro(state_, {TED_RecKeyDes->text().toStdU16String(), Radio(), bsSkinSpinEdit2->value()});
  ShowLines(SelectedLine());
  switch (outcome) {
    case StoreOutcome::EmptyName:
      TED_RecKeyDes->setFocus();
      return;
    case StoreOutcome::NoEvents:
      prompt_.Message(this, state_.QText(WarningTitle),
                      state_.QText(MacroNeedsEventText).arg(HintText(state_.QText(RecText)), HintText(state_.QText(29))));
      TntBitBtn37->setFocus();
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
  StopTry();
  StopCapture();
  state_.EditorHistory.Clear();
  TntListBox1->setEnabled(true);
  SetEditing(true);
  state_.MacroRecorded = false;
  RefreshRecCaption();
  window_.MarkModified();
}

}  // namespace v72
