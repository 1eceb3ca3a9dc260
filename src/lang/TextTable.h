#pragma once
// The text numbers of KeyCfgTool: each number's built-in English text, the texts used by code
// (MessageTexts) and, for each form, the controls that take a text, in the order the form
// looks them up.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace v72 {

// Number 0 holds the pack's language id, not a text.
inline constexpr int LanguageIdNumber = 0;

struct TextNumber {
  int number;
  std::u16string_view builtIn;   // the first built-in text where a number has several
};

// Where a form puts a looked-up text.
enum class TextTarget {
  Caption,       // the control's caption (menu title, action, button, label, radio box)
  Hint,          // the control's tool tip
  FormCaption,   // the form's own window caption; `control` is empty
  Placeholder,   // a line edit's placeholder text
  AccessibleName,   // what screen readers call the control
};

struct FormText {
  int number;
  std::string_view control;      // the control's objectName
  TextTarget target;
  std::u16string_view builtIn;   // what the control shows without a pack
};

// Every number in use (1 to 102 without the unused ones), ascending.
std::span<const TextNumber> TextNumbers();

// The macro editor's "Keyboard layout: %1" (the layout's name), one of our own texts below.
inline constexpr int KeyboardLayoutText = 400;

// The built-in text of `number`, ours included; empty for a number that is not in use.
std::u16string_view BuiltInText(int number);

// The form names in their order of creation: TForm1, TRecDlg, TAboutBox, TSelMSBtnDlg,
// TRecSingleDlg, TMacroMngDlg, TLoadingDlg.
std::span<const std::string_view> FormNames();

// The form's controls in lookup order; empty for a name that is not a form. TForm1 looks up
// its message numbers (FillMessageTexts) before these.
std::span<const FormText> FormTexts(std::string_view form);

// The numbers of the MessageTexts slots, in the order they are filled.
inline constexpr std::size_t MessageTextCount = 16;
inline constexpr std::array<int, MessageTextCount> MessageNumbers = {
    21, 22, 39, 18, 41, 34, 35, 49, 50, 51, 52, 53, 54, 55, 56, 57};

// The MessageTexts slot of `number`, or -1 when it has none.
int MessageSlotOf(int number);

// Our own texts, beyond the numbers above: what the program shows besides the original
// windows' texts (menus, hints, questions, messages), numbered from 200: 224-260 the words
// of downloads, file reasons, notes and accessible names, 280-305 questions, what a stopped
// download left and accessible names, 306-309 the file dialogs' filters,
// 310-312 why a pack is refused, 313 a script without a font, 400-409 key names, 410-419 capture,
// 420-449 undo, copy and paste, the editor's question, the manager's filter, 450-469 the macro
// editor's timeline and Try, 470-482 what screen readers say of keys, dialogs and the event list,
// 500-519 what a save could not keep.
inline constexpr int FirstOwnTextNumber = 200;
inline constexpr int LastOwnTextNumber = 519;
std::span<const TextNumber> OwnTextNumbers();

// The own texts that the form's controls take, after its FormTexts.
std::span<const FormText> OwnFormTexts(std::string_view form);

// Own text numbers used by code.
enum OwnText : int {
  LanguageNameText = 200,          // a pack's name for its language in itself
  OpenLastSentText = 201,
  LanguageMenuText = 202,
  MacroNamePlaceholderText = 203,
  KeyNamePlaceholderText = 204,
  SingleKeyHintText = 205,
  LegalNoticeText = 206,
  WritingToText = 207,             // %1: the target
  EventCountFormatText = 208,           // %1: the number of events
  SaveAnswerText = 209,
  DontSaveAnswerText = 210,
  CancelAnswerText = 211,
  AnotherNameAnswerText = 212,
  ReplaceAnswerText = 213,
  HelpNotFoundText = 214,          // %1: the path
  HelpNotOpenedText = 215,         // %1: the path
  SkinFilesMissingText = 216,      // the files follow, one a line
  PackUnusableText = 217,          // the file and why follow
  FindingsOneText = 218,
  FindingsManyText = 219,          // %1: how many
  FindingsMoreText = 220,          // %1: how many more
  FindingsQuestionText = 221,
  DownloadAnywayAnswerText = 222,
  PackFileWinsText = 223,          // the file follows
  FindingKeyEventText = 224,       // %1 key, %2 event, %3 what it is
  FindingKeyText = 225,
  FindingStuckText = 226,
  FindingDeletedText = 227,
  FindingMissingText = 228,
  FindingZeroText = 229,
  FindingUnsendableText = 230,
  FindingPlayModeText = 231,
  DownloadBusyText = 232,          // %1: the target
  DownloadStoppedText = 233,
  DownloadLostText = 234,
  DownloadWrittenText = 235,       // %1: the target
  DownloadSimulatedText = 236,
  TargetKeypadText = 237,          // %1: the device
  TargetSimulatedText = 238,       // %1: the file
  TargetReportLogText = 239,       // %1: the file
  ReasonEndsAfterText = 240,
  ReasonNotV72Text = 241,
  ReasonNotRegularText = 242,
  ReasonTooManyMacrosText = 243,
  SkippedKeyNoteText = 244,        // %1: the key's name
  NotSendableMessageText = 245,    // %1: the key's name
  NotSendableLabelText = 246,      // %1: the key's name
  KeyAccessibleText = 247,         // %1: the key's number
  KeyTextAccessibleText = 248,     // %1: the key's number, %2: its text
  KeypadAccessibleText = 249,
  SentCopyNotKeptText = 250,       // %1: why
  SentCopyNotKeptInText = 251,     // %1: the folder, %2: why
  NoSentRecordText = 252,          // %1: why
  NothingSentYetText = 253,        // %1: the folder
  NoSentCopyReadText = 254,        // %1: the folder; the copies and why follow
  OpenedOlderSentText = 255,       // %1: the time, %2: the target; the copies and why follow
  PackNotRegularText = 256,
  PackBrokenLinkText = 257,
  PackTooLargeText = 258,          // %1: the limit in MiB
  PackNotTextText = 259,
  PackNoLanguageIdText = 260,
  FindingLeftMouseText = 261,
  FindingMiddleMouseText = 262,
  FindingRightMouseText = 263,
  CodeNumberText = 264,            // %1: the code
  SentNotANoteText = 265,
  SentCopyMissingText = 266,
  SentTooManyMacrosText = 267,
  SentFolderNotCreatedText = 268,
  LargerThanText = 269,            // %1: the limit in bytes
  CodeBeyondFileText = 270,        // %1: the key, %2: the mode, %3: the macro or code, %4: the most macros
  MacroNumberText = 271,           // %1: the macro's number
  SentNotCompressedText = 272,
  SentGzipDamagedText = 273,       // %1: zlib's reason
  SentGzipEndsEarlyText = 274,
  SentGzipTooLargeText = 275,      // %1: the most a copy unpacks to, in bytes
  SentGzipTrailingText = 276,
  DeleteAnswerText = 280,
  KeepAnswerText = 281,
  SaveBeforeNewText = 282,         // %1: the profile's name
  SaveBeforeOpenText = 283,        // %1: the profile's name
  SaveBeforeLastSentText = 284,    // %1: the profile's name
  SaveBeforeCloseText = 285,       // %1: the profile's name
  UntitledText = 286,
  StopDownloadQuestionText = 287,
  ContinueAnswerText = 288,
  StopAnswerText = 289,
  KeysNewText = 290,               // %1: the keys
  KeyPartText = 291,               // %1: the key
  KeysOldText = 292,               // %1: the keys
  NoKeysText = 293,
  LoadAgainText = 294,
  LastSentNameText = 295,          // %1: the time it was sent
  EventListAccessibleText = 296,
  MacroListAccessibleText = 297,
  KeyNameFieldAccessibleText = 298,
  RecordingAccessibleText = 299,
  DeleteMacroQuestionText = 300,   // %1: the macro's name
  NoKeyUsesText = 301,
  OneKeyUsesText = 302,            // %1: the key
  KeysUseText = 303,               // %1: the keys
  UsingKeyText = 304,              // %1: the key's number
  UsingKeyOfModeText = 305,        // %1: the key's number, %2: the mode's letter
  OpenProfilesFilterText = 306,    // the file dialogs' filter names; the patterns follow
  OpenTextProfilesFilterText = 307,
  SaveProfileFilterText = 308,
  SaveTextProfileFilterText = 309,
  PackHalfUnitText = 310,
  PackHalfPairText = 311,
  PackNotUtf8Text = 312,
  MissingFontText = 313,           // %1: the scripts
  CaptureWayOutText = 411,
  EditMenuText = 420,
  UndoText = 421,
  RedoText = 422,
  UndoStepText = 423,              // %1: the step
  RedoStepText = 424,              // %1: the step
  KeyStepText = 425,               // %1: the key, %2: what it got
  NewMacroStepText = 426,          // %1: the macro
  EditMacroStepText = 427,         // %1: the macro
  DeleteMacroStepText = 428,       // %1: the macro
  CopyKeyText = 429,
  PasteKeyText = 430,
  DiscardMacroQuestionText = 431,
  KeepEditingAnswerText = 432,
  DiscardAnswerText = 433,
  MacroNeedsEventText = 434,       // %1: the Rec button, %2: Insert
  MacroFilterText = 435,
  UsedByKeysText = 436,            // %1: the keys' numbers
  UsedByKeyText = 437,             // %1: the key's number
  UsedByNoKeyText = 438,
  UsedByAccessibleText = 439,
  KeyOfModeText = 440,             // %1: the key's number, %2: the mode's letter
  PastedMacroGoneText = 441,       // %1: the macro
  NoMacroMatchesText = 442,
  TimelineText = 450,
  TryText = 451,
  TimelineHeldText = 452,          // %1 key, %2 how long, %3 from when (seconds)
  TimelineNeverReleasedText = 453, // %1 key, %2 when
  TimelineReleasedOnlyText = 454,  // %1 key, %2 when
  TimelineMouseButtonText = 455,   // %1 the mouse button's name
  TimelineAgainText = 456,         // %1 the interval in seconds
  TimelineAxisText = 457,
  TimelineHintText = 458,
  TryHintText = 459,
  TryPreviewText = 460,
  TryPreviewPlaceholderText = 461,
  KeySingleSpokenText = 470,       // %1: the key's number, %2: its text
  KeyMacroSpokenText = 471,        // %1: the key's number, %2: the macro's name
  KeyMouseSpokenText = 472,        // %1: the key's number, %2: which button
  MouseLeftWordText = 473,
  MouseMiddleWordText = 474,
  MouseRightWordText = 475,
  KeyDefaultSpokenText = 476,      // %1: the key's number, %2: its text
  KeyMacroOffSpokenText = 477,     // %1: the key's number
  ForKeyText = 478,                // %1: the key's number
  DelayLineSpokenText = 479,       // %1: the seconds, %2: the event before
  EventLineSpokenText = 480,       // %1: the event, %2: its place, %3: how many
  DelaySpinSpokenText = 481,       // %1: the event before
  NotRecordingText = 482,
  SaveLossLeadText = 500,          // %1: what was lost
  SaveLossGroupText = 501,
  SaveLossSpecialBitsText = 502,
  SaveLossAclText = 503,
  SaveLossAttributesText = 504,    // %1: the attributes' names
  SaveNotFlushedText = 505,
};

}  // namespace v72
