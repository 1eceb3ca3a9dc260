// The table of text numbers as the documentation gives it, against the program's: each
// number's built-in text, the controls that take it in each form, and the numbers code uses.
// Swapping two texts, changing one or moving one to another control fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "QtPrinters.h"
#include "lang/TextTable.h"

using namespace v72;

namespace {

// One row of the documented table: a text number and its built-in text.
struct Documented {
  int number;
  std::u16string builtIn;
};

// The rows are listed in the order TextNumbers must return them. Numbers missing from this list,
// such as 14, 46 to 48 and 59 to 99, must have no text.
const std::vector<Documented> kNumbers = {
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
    {35, u"Key settings has been modified, you will lost the current settings when you close the window without "
         u"saving. Continue?"},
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
    {54, u""},
    {55, u"Out of 8 keys data, can not insert"},
    {56, u"press"},
    {57, u"release"},
    {58, u"Loading"},
    {100, u"Key Interval delay"},
    {101, u"Macro key Interval delay time"},
    {102, u"Version"},
};

// Short names for the three targets keep each table row on one line.
constexpr auto C = TextTarget::Caption;
constexpr auto H = TextTarget::Hint;
constexpr auto F = TextTarget::FormCaption;

using Entry = std::tuple<std::string, int, std::string, TextTarget, std::u16string>;   // form, number, control, target, text

// Each row is one control's use of a text in a form. An empty control name with F means the form's
// own caption. A number can appear in several rows with different texts, as 4 does with "&Help"
// and "Help". Row order does not matter, because both sides are sorted before they are compared.
const std::vector<Entry> kControls = {
    {"TForm1", 1, "File1", C, u"&File"},
    {"TForm1", 2, "Mode1", C, u"&Mode"},
    {"TForm1", 3, "Marco2", C, u"M&acro"},
    {"TForm1", 4, "Help1", C, u"&Help"},
    {"TForm1", 4, "Help2", C, u"Help"},
    {"TForm1", 4, "ToolButton7", H, u"Help"},
    {"TForm1", 5, "New1", C, u"&New"},
    {"TForm1", 5, "ToolButton4", H, u"New"},
    {"TForm1", 6, "Open1", C, u"&Open..."},
    {"TForm1", 6, "ToolButton5", H, u"Open"},
    {"TForm1", 7, "Save1", C, u"&Save"},
    {"TForm1", 7, "ToolButton6", H, u"Save"},
    {"TForm1", 8, "SaveAs1", C, u"Save &As..."},
    {"TForm1", 9, "Import1", C, u"&Import"},
    {"TForm1", 10, "Exit1", C, u"E&xit"},
    {"TForm1", 11, "NewMacro1", C, u"New Macro"},
    {"TForm1", 12, "EditMarcos1", C, u"Edit Macros"},
    {"TForm1", 13, "About1", C, u"About"},
    {"TForm1", 15, "TSPDBTN_Import", C, u"Loading"},
    {"TForm1", 16, "SingeKey1", C, u"Single Key..."},
    {"TForm1", 17, "Marco1", C, u"New Macro..."},
    {"TForm1", 18, "MacrosOff1", C, u"Macro Off"},
    {"TForm1", 19, "MouseButton1", C, u"Mouse Button..."},
    {"TForm1", 20, "Default1", C, u"Default"},
    {"TRecDlg", 22, "TntBitBtn37", C, u"Rec"},
    {"TRecDlg", 23, "TntBitBtn38", C, u"OK"},
    {"TRecDlg", 25, "", F, u"Macro Editor"},
    {"TRecDlg", 26, "TntBitBtn1", C, u"Up"},
    {"TRecDlg", 27, "TntBitBtn2", C, u"Down"},
    {"TRecDlg", 28, "TntBitBtn3", C, u"Delete"},
    {"TRecDlg", 29, "TntBitBtn4", C, u"Insert"},
    {"TRecDlg", 36, "TntRadioButton1", C, u"Play macro one time only"},
    {"TRecDlg", 37, "TntRadioButton2", C, u"Repeat macro while the key is down"},
    {"TRecDlg", 38, "TntRadioButton3", C, u"Repeat macro until the key is pressed again"},
    {"TRecDlg", 100, "TntLbl_KeyInterval", C, u"Key Interval delay"},
    {"TRecDlg", 101, "TntLbl_MacroInterval", C, u"Macro key Interval delay time"},
    {"TAboutBox", 13, "", F, u"About"},
    {"TAboutBox", 102, "Version", C, u"Version"},
    {"TSelMSBtnDlg", 23, "TntBitBtn1", C, u"OK"},
    {"TSelMSBtnDlg", 24, "TntBitBtn2", C, u"Cancel"},
    {"TSelMSBtnDlg", 42, "", F, u"Select Mouse Button"},
    {"TSelMSBtnDlg", 43, "TntRadioButton1", C, u"LEFT"},
    {"TSelMSBtnDlg", 44, "TntRadioButton2", C, u"MIDDLE"},
    {"TSelMSBtnDlg", 45, "TntRadioButton3", C, u"RIGHT"},
    {"TRecSingleDlg", 16, "", F, u"Single Key"},
    {"TRecSingleDlg", 22, "TntBitBtn1", C, u"RECORDING"},   // replaced by text 22 each time it opens
    {"TRecSingleDlg", 23, "TntBitBtn2", C, u"OK"},
    {"TRecSingleDlg", 24, "TntBitBtn3", C, u"CANCEL"},
    {"TMacroMngDlg", 17, "TntBitBtn4", C, u"NEW"},
    {"TMacroMngDlg", 30, "", F, u"Macro Manager"},
    {"TMacroMngDlg", 31, "TntBitBtn2", C, u"EDIT"},
    {"TMacroMngDlg", 32, "TntBitBtn3", C, u"DELETE"},
    {"TMacroMngDlg", 33, "TntBitBtn1", C, u"CLOSE"},
    {"TMacroMngDlg", 40, "TntBitBtn5", C, u"ASSIGN"},
    {"TLoadingDlg", 58, "", F, u"Loading"},
};

// Texts that code looks up rather than a control.
const std::set<int> kMessages = {18, 21, 22, 34, 35, 39, 41, 49, 50, 51, 52, 53, 54, 55, 56, 57};

// First compares the program's numbers and texts in order and by count, then looks up every number
// from -1 to 110. That range covers below the first number, the gaps and past the last, and a
// number not in the table must give no text.
TEST(BuiltInTexts, EveryNumberHasTheDocumentedText) {
  std::vector<Documented> program;
  for (const TextNumber& t : TextNumbers()) program.push_back({t.number, std::u16string(t.builtIn)});
  ASSERT_EQ(program.size(), kNumbers.size());
  for (std::size_t i = 0; i < kNumbers.size(); ++i) {
    EXPECT_EQ(program[i].number, kNumbers[i].number) << i;
    EXPECT_EQ(QString::fromStdU16String(program[i].builtIn), QString::fromStdU16String(kNumbers[i].builtIn))
        << "number " << kNumbers[i].number;
  }
  for (int n = -1; n <= 110; ++n) {
    const auto it = std::find_if(kNumbers.begin(), kNumbers.end(), [n](const Documented& d) { return d.number == n; });
    EXPECT_EQ(QString::fromStdU16String(std::u16string(BuiltInText(n))),
              it == kNumbers.end() ? QString() : QString::fromStdU16String(it->builtIn))
        << "number " << n;
  }
}

// Collects every form's texts into tuples and sorts both lists, so only the set of entries is
// compared, not their order.
TEST(BuiltInTexts, EachFormsControlsTakeTheirNumbersAndShowTheirTexts) {
  std::vector<Entry> program;
  for (std::string_view form : FormNames())
    for (const FormText& t : FormTexts(form))
      program.emplace_back(std::string(form), t.number, std::string(t.control), t.target, std::u16string(t.builtIn));
  std::vector<Entry> documented = kControls;
  std::sort(program.begin(), program.end());
  std::sort(documented.begin(), documented.end());
  // Equal sizes are checked first, so the pairwise comparison below never runs past either list.
  ASSERT_EQ(program.size(), documented.size());
  for (std::size_t i = 0; i < documented.size(); ++i) {
    const auto& [form, number, control, target, text] = documented[i];
    // On a mismatch, the documented entry's form, number, control and text are printed.
    EXPECT_TRUE(program[i] == documented[i]) << form << " " << number << " " << control << " \""
                                             << QString::fromStdU16String(text).toStdString() << "\"";
  }
}

TEST(BuiltInTexts, CodeLooksUpTheDocumentedMessageNumbers) {
  // The numbers code looks up must match the documented set, with no duplicates that would change
  // the slot count.
  EXPECT_EQ(std::set<int>(MessageNumbers.begin(), MessageNumbers.end()), kMessages);
  for (std::size_t slot = 0; slot < MessageNumbers.size(); ++slot)
    EXPECT_EQ(MessageSlotOf(MessageNumbers[slot]), static_cast<int>(slot));
  // 58 is only a form caption, not a looked-up message, so it has no slot.
  EXPECT_EQ(MessageSlotOf(58), -1);
}

}  // namespace
