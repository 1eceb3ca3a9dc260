/*
 * Holds the built-in texts as compile-time tables and hands them out as spans, so callers never
 * copy or own them. Numbers and OwnNumbers give each text number its built-in text. The per-form
 * tables tie text numbers to named objects of a form class and to the kind of text set on each;
 * the form's own rows and the program's added rows are kept apart. BuiltInText picks the number
 * table by FirstOwnTextNumber, FormTexts and OwnFormTexts find a form by its class name, and
 * MessageSlotOf gives a number's position in MessageNumbers.
 */
#include "lang/TextTable.h"

#include <algorithm>

namespace v72 {

namespace {

using namespace std::string_view_literals;

// Must stay in ascending number order, because BuiltInText finds rows by binary search and a row
// out of place can hide its neighbours. Unlisted numbers such as 14 or 46 to 48 give an empty
// text, and BuiltInText cannot tell an empty row such as 54 from a missing one.
constexpr TextNumber Numbers[] = {
    {1, u"&File"},
    {2, u"&Mode"},
    {3, u"M&acro"},
    {4, u"&Help"},
    {5, u"&New"},
    {6, u"&Open..."},
    {7, u"&Save"},
    {8, u"Save &As..."},
    {9, u"&Import"},
    {10, u"E&xit"},
    {11, u"New Macro"},
    {12, u"Edit Macros"},
    {13, u"About"},
    {15, u"Loading"},
    {16, u"Single Key..."},
    {17, u"New Macro..."},
    {18, u"Macro Off"},
    {19, u"Mouse Button..."},
    {20, u"Default"},
    {21, u"More..."},
    {22, u"Rec"},
    {23, u"OK"},
    {24, u"Cancel"},
    {25, u"Macro Editor"},
    {26, u"Up"},
    {27, u"Down"},
    {28, u"Delete"},
    {29, u"Insert"},
    {30, u"Macro Manager"},
    {31, u"EDIT"},
    {32, u"DELETE"},
    {33, u"CLOSE"},
    {34, u"Macro already exists, please change macro name."},
    {35, u"Key settings has been modified, you will lost the current settings when you close the window without saving. Continue?"},
    {36, u"Play macro one time only"},
    {37, u"Repeat macro while the key is down"},
    {38, u"Repeat macro until the key is pressed again"},
    {39, u"Stop"},
    {40, u"ASSIGN"},
    {41, u"Macro Disappear"},
    {42, u"Select Mouse Button"},
    {43, u"LEFT"},
    {44, u"MIDDLE"},
    {45, u"RIGHT"},
    {49, u"Normal"},
    {50, u"File open for write failed"},
    {51, u"File open for read failed"},
    {52, u"Unsupported file"},
    {53, u"Warning"},
    {54, u""},   // a message slot that is loaded but never shown
    {55, u"Out of 8 keys data, can not insert"},
    {56, u"press"},
    {57, u"release"},
    {58, u"Loading"},
    {100, u"Key Interval delay"},
    {101, u"Macro key Interval delay time"},
    {102, u"Version"},
};

// Short aliases for the targets, so that each row fits on one line.
constexpr auto C = TextTarget::Caption;
constexpr auto H = TextTarget::Hint;
constexpr auto F = TextTarget::FormCaption;

// Rows give a text number, an object name of the form, the target that takes the text, and a text.
// One number may feed several objects, as 4 feeds Help1, Help2 and ToolButton7's hint. A row's
// text need not be the number's built-in text: Help2 carries "Help" where text 4 is "&Help".
constexpr FormText Form1Texts[] = {
    {1, "File1"sv, C, u"&File"},
    {2, "Mode1"sv, C, u"&Mode"},
    {3, "Marco2"sv, C, u"M&acro"},
    {4, "Help1"sv, C, u"&Help"},
    {4, "Help2"sv, C, u"Help"},
    {4, "ToolButton7"sv, H, u"Help"},
    {5, "New1"sv, C, u"&New"},
    {5, "ToolButton4"sv, H, u"New"},
    {6, "Open1"sv, C, u"&Open..."},
    {6, "ToolButton5"sv, H, u"Open"},
    {7, "Save1"sv, C, u"&Save"},
    {7, "ToolButton6"sv, H, u"Save"},
    {8, "SaveAs1"sv, C, u"Save &As..."},
    {9, "Import1"sv, C, u"&Import"},
    {10, "Exit1"sv, C, u"E&xit"},
    {11, "NewMacro1"sv, C, u"New Macro"},
    {12, "EditMarcos1"sv, C, u"Edit Macros"},
    {13, "About1"sv, C, u"About"},
    {15, "TSPDBTN_Import"sv, C, u"Loading"},
    {16, "SingeKey1"sv, C, u"Single Key..."},
    {17, "Marco1"sv, C, u"New Macro..."},
    {18, "MacrosOff1"sv, C, u"Macro Off"},
    {19, "MouseButton1"sv, C, u"Mouse Button..."},
    {20, "Default1"sv, C, u"Default"},
};

// A row with an empty object name and target F stands for the form's own caption, here text 25.
constexpr FormText RecDlgTexts[] = {
    {25, ""sv, F, u"Macro Editor"},
    {22, "TntBitBtn37"sv, C, u"Rec"},
    {23, "TntBitBtn38"sv, C, u"OK"},
    {26, "TntBitBtn1"sv, C, u"Up"},
    {27, "TntBitBtn2"sv, C, u"Down"},
    {28, "TntBitBtn3"sv, C, u"Delete"},
    {29, "TntBitBtn4"sv, C, u"Insert"},
    {36, "TntRadioButton1"sv, C, u"Play macro one time only"},
    {37, "TntRadioButton2"sv, C, u"Repeat macro while the key is down"},
    {38, "TntRadioButton3"sv, C, u"Repeat macro until the key is pressed again"},
    {100, "TntLbl_KeyInterval"sv, C, u"Key Interval delay"},
    {101, "TntLbl_MacroInterval"sv, C, u"Macro key Interval delay time"},
};

// Text 13 serves both as About1 of TForm1 and as this form's caption.
constexpr FormText AboutBoxTexts[] = {
    {13, ""sv, F, u"About"},
    {102, "Version"sv, C, u"Version"},
};

// Texts 23 and 24 are shared with the OK and Cancel buttons of the other dialogs.
constexpr FormText SelMSBtnDlgTexts[] = {
    {42, ""sv, F, u"Select Mouse Button"},
    {43, "TntRadioButton1"sv, C, u"LEFT"},
    {44, "TntRadioButton2"sv, C, u"MIDDLE"},
    {45, "TntRadioButton3"sv, C, u"RIGHT"},
    {23, "TntBitBtn1"sv, C, u"OK"},
    {24, "TntBitBtn2"sv, C, u"Cancel"},
};

// Text 16 is "Single Key..." in Numbers, while this caption row carries "Single Key" without the
// dots. A row holds what the form shows, not the number's text.
constexpr FormText RecSingleDlgTexts[] = {
    {16, ""sv, F, u"Single Key"},
    // The form says "RECORDING"; the dialog puts text 22 there each time it opens.
    {22, "TntBitBtn1"sv, C, u"RECORDING"},
    {23, "TntBitBtn2"sv, C, u"OK"},
    {24, "TntBitBtn3"sv, C, u"CANCEL"},
};

// Text 17 labels the NEW button, though its built-in text is "New Macro...". Rows need not be in
// number order, since FormTexts hands out the whole array.
constexpr FormText MacroMngDlgTexts[] = {
    {30, ""sv, F, u"Macro Manager"},
    {31, "TntBitBtn2"sv, C, u"EDIT"},
    {32, "TntBitBtn3"sv, C, u"DELETE"},
    {17, "TntBitBtn4"sv, C, u"NEW"},
    {40, "TntBitBtn5"sv, C, u"ASSIGN"},
    {33, "TntBitBtn1"sv, C, u"CLOSE"},
};

// The form has only its caption here; its gauge gets a name among the program's own rows further
// down.
constexpr FormText LoadingDlgTexts[] = {
    {58, ""sv, F, u"Loading"},
};

// The program's own numbers. BuiltInText searches them linearly, so their order does not matter,
// but each must be at or above FirstOwnTextNumber or it is never found. Rows 256 to 260 and 310 to
// 312 repeat PackReasonWords' English word for word, and 200 is the text NativeLanguageName reads
// from a pack. Placeholders %1 to %4 are filled in by whoever uses the text.
constexpr TextNumber OwnNumbers[] = {
    {200, u"English"},
    {201, u"Open &Last Sent"},
    {202, u"&Language"},
    {203, u"Macro name"},
    {204, u"the key's name"},
    {205, u"One key, pressed and released. A combination such as Ctrl+C needs a macro: use New Macro..."},
    {206, u"Provided as is, without warranty of any kind."},
    {207, u"Writing to %1"},
    {208, u"%1 of 16 events"},
    {209, u"&Save"},
    {210, u"&Don't Save"},
    {211, u"Cancel"},
    {212, u"Choose &another name"},
    {213, u"&Replace"},
    {214, u"Help page not found: %1"},
    {215, u"No program could open the help page %1"},
    {216, u"These files of the program's skin cannot be read; the window works without them:"},
    {217, u"This language pack cannot be used and is passed over:"},
    {218, u"This profile has a key that may not work as meant:"},
    {219, u"This profile has %1 things that may not work as meant:"},
    {220, u"... and %1 more"},
    {221, u"The keypad cannot be read back: what is sent now is what its keys will do. Download anyway?"},
    {222, u"Download anyway"},
    {223, u"This language file is used instead of the language chosen; remove it to use the choice:"},
    {224, u"Key %1, event %2 (%3):"},
    {225, u"Key %1:"},
    {226, u"%1 is pressed and never released; it would stay down on the computer"},
    {227, u"its macro was deleted; the key does nothing"},
    {228, u"it is set to macro %1 of the macro list, which the profile does not hold"},
    {229, u"key code 0 is no key; the keypad has nothing to send for it"},
    {230, u"code %1 is not one the keypad can play here (keys 1-114; mouse buttons 115-117 only as a key's single assignment)"},
    {231, u"play mode 0x%1 is none the keypad knows (0xa0-0xa3)"},
    {232, u"Another download to the %1 is running; nothing was written"},
    {233, u"The download was stopped after %1 of %2 reports; the keypad holds an incomplete profile"},
    {234, u"%1 of %2 reports were not delivered to the keypad"},
    {235, u"The profile was written to the %1."},
    {236, u"No real keypad was written: this one is simulated."},
    {237, u"keypad %1"},
    {238, u"simulated keypad %1"},
    {239, u"report log %1"},
    {240, u"the file ends after %1 bytes (a profile has %2)"},
    {241, u"it does not begin with \".V72\""},
    {242, u"not a regular file"},
    {243, u"the profile has more macros than a file holds (%1)"},
    {244, u"%1 cannot be sent by the keypad; skipped"},
    {245, u"%1 cannot be sent by the keypad."},
    {246, u"%1 (cannot be sent by the keypad)"},
    {247, u"Key %1"},
    {248, u"Key %1: %2"},
    {249, u"Keypad"},
    {250, u"The download is complete, but the copy of what was sent could not be kept: %1"},
    {251, u"The download is complete, but the copy of what was sent could not be kept in %1: %2"},
    {252, u"There is no record of what was sent: %1"},
    {253, u"Nothing has been sent to the keypad yet (the record is kept in %1)."},
    {254, u"No copy of what was sent could be read (the record is kept in %1):"},
    {255, u"Opened the copy sent on %1 to the %2; newer copies could not be read:"},
    {256, u"it is not a regular file"},
    {257, u"it is a broken link"},
    {258, u"it is larger than %1 MiB"},
    {259, u"it is not text in UTF-16, UTF-8 or its language's code page"},
    {260, u"it has no language id (key 0 of section LNG)"},
    {261, u"left mouse button"},
    {262, u"middle mouse button"},
    {263, u"right mouse button"},
    {264, u"code %1"},
    {265, u"not a note of this record"},
    {266, u"the copy is missing"},
    {267, u"the profile has more macros than a file holds"},
    {268, u"the folder cannot be created"},
    {269, u"larger than %1 bytes"},
    {270, u"Key %1 of mode %2 uses %3, more than a profile file can name (%4 macros at most); nothing was saved"},
    {271, u"macro %1"},
    {272, u"the copy could not be compressed"},
    {273, u"the compressed copy is damaged (%1)"},
    {274, u"the compressed copy ends early"},
    {275, u"the compressed copy unpacks to more than %1 bytes, more than a copy can hold"},
    {276, u"bytes follow the end of the compressed copy"},
    {280, u"&Delete"},
    {281, u"&Keep"},
    {282, u"Save the changes to %1 before starting a new profile?"},
    {283, u"Save the changes to %1 before opening another profile?"},
    {284, u"Save the changes to %1 before opening the profile last sent to the keypad?"},
    {285, u"Save the changes to %1 before closing?"},
    {286, u"Untitled"},
    {287, u"The keypad will hold part of the new profile. Stop the download?"},
    {288, u"&Continue"},
    {289, u"&Stop"},
    {290, u"Keys with the new settings: %1"},
    {291, u"Key written in part: %1"},
    {292, u"Keys as they were: %1"},
    {293, u"none"},
    {294, u"Load again to give every key the new settings."},
    {295, u"Last sent %1"},
    {296, u"Recorded events"},
    {297, u"Macros"},
    {298, u"Name shown for the key"},
    {299, u"Recording"},
    {300, u"Delete the macro \"%1\"?"},
    {301, u"No key uses it."},
    {302, u"This key uses it and will do nothing: %1."},
    {303, u"These keys use it and will do nothing: %1."},
    {304, u"key %1"},
    {305, u"key %1 of mode %2"},
    {306, u"Veltrain 712 profiles"},
    {307, u"Text profiles"},
    {308, u"Veltrain 712 Configuration"},
    {309, u"Veltrain 712 text profile"},
    {310, u"its UTF-16 text ends in the middle of a character (an odd number of bytes)"},
    {311, u"its UTF-16 text holds half of a surrogate pair"},
    {312, u"it begins with the UTF-8 mark but is not UTF-8"},
    {313, u"No installed font can show the %1 script of the language pack: its texts show as boxes. Install a font for it (for example from the fonts-noto packages) to read them."},
    {400, u"Keyboard layout: %1"},
    {410, u"System shortcuts still reach the desktop: this desktop does not let the program hold them while it records."},
    {411, u"Hold Esc for 2 seconds to stop recording."},
    {420, u"&Edit"},
    {421, u"&Undo"},
    {422, u"&Redo"},
    {423, u"&Undo %1"},
    {424, u"&Redo %1"},
    {425, u"Key %1: %2"},
    {426, u"New macro %1"},
    {427, u"Edit macro %1"},
    {428, u"Delete macro %1"},
    {429, u"&Copy"},
    {430, u"&Paste"},
    {431, u"Discard the changes to this macro?"},
    {432, u"&Keep Editing"},
    {433, u"&Discard"},
    {434, u"A macro needs at least one event: record one with %1, or add one with %2."},
    {435, u"Filter macros"},
    {436, u"Keys %1"},
    {437, u"Key %1"},
    {438, u"No key uses it"},
    {439, u"Keys that use the macro"},
    {440, u"%1 (mode %2)"},
    {441, u"The copied key uses the macro \"%1\", which the profile no longer holds; nothing was pasted."},
    {442, u"No macro matches the filter"},
    {450, u"Timeline"},
    {451, u"Try"},
    {452, u"%1 held %2 s from %3 s"},
    {453, u"%1 pressed at %2 s and never released"},
    {454, u"%1 released at %2 s without a press"},
    {455, u"%1 (mouse button)"},
    {456, u"plays again after %1 s"},
    {457, u"Time (s)"},
    {458, u"Drag the start or end of a bar to change the delay before it."},
    {459, u"Plays the macro into the preview as the keypad would; no key reaches another window."},
    {460, u"What the macro types"},
    {461, u"Try shows here what the macro types."},
    {470, u"Key %1: single key %2"},
    {471, u"Key %1: macro %2"},
    {472, u"Key %1: mouse button %2"},
    {473, u"left"},
    {474, u"middle"},
    {475, u"right"},
    {476, u"Key %1: default key %2"},
    {477, u"Key %1: macro off"},
    {478, u"For key %1"},
    {479, u"delay %1 seconds after %2"},
    {480, u"%1, event %2 of %3"},
    {481, u"Delay after %1"},
    {482, u"Not recording"},
    {500, u"The file was saved, but not all it had could be kept: %1."},
    {501, u"its group (it now belongs to your group)"},
    {502, u"its set-user-ID, set-group-ID or sticky bit"},
    {503, u"its access control list (ACL)"},
    {504, u"its extended attributes %1"},
    {505, u"The folder cannot be read, so the save could not be flushed to disk: a power cut soon after may undo it."},
};

// Aliases for the two targets that only the program's own rows use.
constexpr auto P = TextTarget::Placeholder;
constexpr auto A = TextTarget::AccessibleName;

// TForm1 rows the program adds: 429 and 430 each name two objects, so both pairs show the same
// texts.
constexpr FormText OwnForm1Texts[] = {
    {201, "OpenLastSent1"sv, C, u"Open &Last Sent"},
    {202, "Language1"sv, C, u"&Language"},
    {420, "Edit1"sv, C, u"&Edit"},
    {429, "Copy1"sv, C, u"&Copy"},
    {430, "Paste1"sv, C, u"&Paste"},
    {429, "CopyKey1"sv, C, u"&Copy"},
    {430, "PasteKey1"sv, C, u"&Paste"},
};
// The editor's own buttons: its edit buttons are not the ones the table names, and Cancel is new.
constexpr FormText OwnRecDlgTexts[] = {
    {203, "TED_RecKeyDes"sv, P, u"Macro name"},
    {26, "bsSkinButton1"sv, C, u"Up"},          {26, "bsSkinButton1"sv, H, u"Up"},
    {27, "bsSkinButton2"sv, C, u"Down"},        {27, "bsSkinButton2"sv, H, u"Down"},
    {29, "bsSkinButton3"sv, C, u"Insert"},      {29, "bsSkinButton3"sv, H, u"Insert"},
    {28, "bsSkinButton4"sv, C, u"Delete"},      {28, "bsSkinButton4"sv, H, u"Delete"},
    {24, "TntBitBtnCancel"sv, C, u"Cancel"},
    {203, "TED_RecKeyDes"sv, A, u"Macro name"},
    {296, "TntListBox1"sv, A, u"Recorded events"},
    {299, "RecGrp"sv, A, u"Recording"},
    {450, "TntLbl_Timeline"sv, C, u"Timeline"},
    {450, "TimelineView"sv, A, u"Timeline"},
    {451, "TntBitBtnTry"sv, C, u"Try"},
    {459, "TntBitBtnTry"sv, H, u"Plays the macro into the preview as the keypad would; no key reaches another window."},
    {460, "TryPreview"sv, A, u"What the macro types"},
};
// TntEdit1 takes text 204 as its placeholder and 298 as its accessible name, so one object may
// have rows for several targets.
constexpr FormText OwnRecSingleDlgTexts[] = {
    {204, "TntEdit1"sv, P, u"the key's name"},
    {205, "TntLabelHint"sv, C, u"One key, pressed and released. A combination such as Ctrl+C needs a macro: use New Macro..."},
    {298, "TntEdit1"sv, A, u"Name shown for the key"},
    {482, "TntRadioButton1"sv, A, u"Not recording"},
};
// TED_Filter shows text 435 both as its placeholder and as its accessible name.
constexpr FormText OwnMacroMngDlgTexts[] = {
    {297, "TntListBox1"sv, A, u"Macros"},
    {435, "TED_Filter"sv, P, u"Filter macros"},
    {435, "TED_Filter"sv, A, u"Filter macros"},
    {439, "TntLbl_UsedBy"sv, A, u"Keys that use the macro"},
};
// The gauge is named as the dialog is: what a screen reader says of the progress it reads.
constexpr FormText OwnLoadingDlgTexts[] = {
    {58, "bsSkinGauge1"sv, A, u"Loading"},
};
constexpr FormText OwnAboutBoxTexts[] = {
    {206, "Copyright"sv, C, u"Provided as is, without warranty of any kind."},
};

// Pairs a form class name with its rows; the span points into the static arrays above.
struct FormEntry {
  std::string_view name;
  std::span<const FormText> texts;
};

// Searched by exact name in FormTexts; this order is also the order FormNames reports. The
// program's own rows are not listed here but in OwnFormTexts.
constexpr FormEntry Forms[] = {
    {"TForm1"sv, Form1Texts},
    {"TRecDlg"sv, RecDlgTexts},
    {"TAboutBox"sv, AboutBoxTexts},
    {"TSelMSBtnDlg"sv, SelMSBtnDlgTexts},
    {"TRecSingleDlg"sv, RecSingleDlgTexts},
    {"TMacroMngDlg"sv, MacroMngDlgTexts},
    {"TLoadingDlg"sv, LoadingDlgTexts},
};

// Built at compile time from Forms, so it holds the same names in the same order and cannot drift
// from that table.
constexpr std::array<std::string_view, std::size(Forms)> Names = [] {
  std::array<std::string_view, std::size(Forms)> names{};
  for (std::size_t i = 0; i < std::size(Forms); ++i) names[i] = Forms[i].name;
  return names;
}();

}  // namespace

// Only the Numbers table, in ascending order; the program's own numbers come from OwnTextNumbers.
std::span<const TextNumber> TextNumbers() { return Numbers; }

std::u16string_view BuiltInText(int number) {
  // Numbers from FirstOwnTextNumber up are looked for only in OwnNumbers, and lower ones only in
  // Numbers.
  if (number >= FirstOwnTextNumber) {
    for (const TextNumber& t : OwnNumbers)
      if (t.number == number) return t.builtIn;
    // An own number with no row gives an empty view, the same as an empty text.
    return {};
  }
  // Binary search on the sorted Numbers. For 50 it stops at the row for 50; for 47 it stops at 49,
  // whose number differs, so the result is empty.
  const auto it = std::lower_bound(std::begin(Numbers), std::end(Numbers), number,
                                   [](const TextNumber& t, int n) { return t.number < n; });
  // Also covers a number above the last row but below FirstOwnTextNumber, where the search returns
  // the end.
  if (it != std::end(Numbers) && it->number == number) return it->builtIn;
  return {};
}

std::span<const std::string_view> FormNames() { return Names; }

// Linear search by exact, case-sensitive class name. An unknown form gets an empty span, so
// callers can loop over the result without a check.
std::span<const FormText> FormTexts(std::string_view form) {
  for (const FormEntry& f : Forms) {
    if (f.name == form) return f.texts;
  }
  return {};
}

// The program's own numbers with their built-in texts, in the order written above.
std::span<const TextNumber> OwnTextNumbers() { return OwnNumbers; }

// A form has own rows only when it has a branch here. TSelMSBtnDlg has none and gets an empty
// span, like any unknown name; a form added to Forms needs its own branch here to get rows of its
// own.
std::span<const FormText> OwnFormTexts(std::string_view form) {
  if (form == "TForm1"sv) return OwnForm1Texts;
  if (form == "TRecDlg"sv) return OwnRecDlgTexts;
  if (form == "TRecSingleDlg"sv) return OwnRecSingleDlgTexts;
  if (form == "TAboutBox"sv) return OwnAboutBoxTexts;
  if (form == "TMacroMngDlg"sv) return OwnMacroMngDlgTexts;
  if (form == "TLoadingDlg"sv) return OwnLoadingDlgTexts;
  return {};
}

// The position of the number in MessageNumbers, counted from 0, or -1 when it is not there. For a
// repeated number, the first position is given.
int MessageSlotOf(int number) {
  const auto it = std::find(MessageNumbers.begin(), MessageNumbers.end(), number);
  return it == MessageNumbers.end() ? -1 : static_cast<int>(it - MessageNumbers.begin());
}

}  // namespace v72
