// V72CmdLoader --print: events listed as the macro editor lists them, and named in JSON.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "profile/KeyProfile.h"
#include "profile/MacroLibrary.h"
#include "loader/ProfilePrint.h"

using namespace v72;

namespace {

// Builds two slots: the worked example at mode 0, key 0, and at mode 2, key 14 a key whose codes
// have no name (116 and 200 lie above 114, and 0 is never named), so both the named and the
// numeric forms get printed.
KeyProfile Profile() {
  KeyProfile p;
  KeyAction& a = p.Slot(0, 0).action;   // the worked example: A, 0.2 s, release, interval 1.5 s
  a = KeyAction{};
  // Going by the expected text, each event is a code byte followed by a byte shown as press or
  // release with a delay in tenths: 0x02 prints as press 0.2, 0xC0 as release 0.0 (last), and
  // interval 15 as 1.5 s.
  a[0] = 0x01, a[1] = 0x02, a[2] = 0x01, a[3] = 0xC0, a[KindByte] = PlayOnce, a[IntervalByte] = 15;
  KeyAction& b = p.Slot(2, 14).action;   // middle mouse button, then two codes without a name
  b = KeyAction{};
  // The two events after the one marked last are still listed: 0x83 prints as release 0.3 and 0x01
  // as press 0.1.
  b[0] = 116, b[2] = 116, b[3] = 0xC0, b[4] = 0, b[5] = 0x83, b[6] = 200, b[7] = 0x01;
  b[KindByte] = SingleKeyKind;
  return p;
}

}  // namespace

TEST(ProfilePrintText, ListsEventsAsTheMacroEditorDoes) {
  MacroLibrary lib;
  KeyAction m{};
  // Code 85 prints as Num Enter, and the delay byte 0x3F (63) prints as 6.3.
  m[0] = 85, m[1] = 0x3F, m[2] = 85, m[3] = 0xC0, m[KindByte] = RepeatWhileDown;
  lib.Append(u"Enter twice", m);
  const QByteArray text = ProfileText(Profile(), lib);
  // Ending the match on the next key's heading shows that Key 1 lists these four events and
  // nothing after them.
  EXPECT_TRUE(text.contains("  Key 1: \"Normal\" (assign code 0)\n"
                            "    play once, interval 1.5 s\n"
                            "      A  press\n"
                            "      0.2\n"
                            "      A  release\n"
                            "      0.0  (last)\n"
                            "  Key 2:"))
      << text.left(400).toStdString();
  EXPECT_TRUE(text.contains("Macro 0: \"Enter twice\"\n"
                            "    repeat while down, interval 0.0 s\n"
                            "      Num Enter  press\n"
                            "      6.3\n"
                            "      Num Enter  release\n"
                            "      0.0  (last)\n"));
  // Nothing stored is hidden: events without a name show their code.
  EXPECT_TRUE(text.contains("    single key, interval 0.0 s\n"
                            "      code 116  press\n"
                            "      0.0\n"
                            "      code 116  release\n"
                            "      0.0  (last)\n"
                            "      code 0  release\n"
                            "      0.3\n"
                            "      code 200  press\n"
                            "      0.1\n"))
      << text.right(400).toStdString();
}

// A profile's texts cannot act on the terminal: escape sequences, carriage returns and fake
// lines show escaped, as the JSON form shows them (`--print FILE | cat -v` stays clean).
TEST(ProfilePrintText, TextsAreShownWithTheirControlCharactersEscaped) {
  struct Case {
    std::u16string text;
    QByteArray shown;
  };
  const Case cases[] = {
      {u"Plain \u00e9\u4e2d \U0001F600", "\"Plain \xC3\xA9\xE4\xB8\xAD \xF0\x9F\x98\x80\""},
      {u"\x1b[2J\x1b]0;pwned\x07", "\"\\u001b[2J\\u001b]0;pwned\\u0007\""},
      {u"ok\r\nKey 2: \"fake\"", "\"ok\\u000d\\u000aKey 2: \\\"fake\\\"\""},
      {u"tab\there\x7f\x9b", "\"tab\\u0009here\\u007f\\u009b\""},
      {u"back\\slash", "\"back\\\\slash\""},
      {u"\u202Eevil\u2028line", "\"\\u202eevil\\u2028line\""},
  };
  for (const Case& c : cases) EXPECT_EQ(QuotedText(c.text), c.shown) << c.shown.toStdString();

  KeyProfile p;
  p.Slot(0, 0).displayText = u"\x1b[31mred";
  MacroLibrary lib;
  lib.Append(u"line\nMacro 1: \"fake\"", KeyAction{});
  const QByteArray text = ProfileText(p, lib);
  EXPECT_TRUE(text.contains("  Key 1: \"\\u001b[31mred\" (assign code 0)\n")) << text.left(200).toStdString();
  EXPECT_TRUE(text.contains("Macro 0: \"line\\u000aMacro 1: \\\"fake\\\"\"\n"));
  // Bytes are compared unsigned, so UTF-8 bytes from 0x80 up pass, and newline is the only byte
  // below 0x20 allowed.
  for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
}

TEST(ProfilePrintJson, EachEventCarriesItsNameOrNull) {
  QJsonParseError error{};
  const QJsonObject root = QJsonDocument::fromJson(ProfileJson(Profile(), MacroLibrary()), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError);
  const QJsonArray a = root["modes"][0][0]["events"].toArray();
  ASSERT_EQ(a.size(), 2);
  EXPECT_EQ(a[0]["name"], QJsonValue("A"));
  EXPECT_EQ(a[1]["name"], QJsonValue("A"));
  EXPECT_EQ(a[0]["code"].toInt(), 1);
  // Slot (2, 14) yields all four events, and each one carries a name key set to null rather than
  // leaving the key out.
  const QJsonArray b = root["modes"][2][14]["events"].toArray();
  ASSERT_EQ(b.size(), 4);
  for (const auto& v : b) {
    const QJsonObject e = v.toObject();
    ASSERT_TRUE(e.contains("name"));
    EXPECT_TRUE(e["name"].isNull()) << e["code"].toInt();
  }
  // The raw bytes pin compact output and the field order code, name, release.
  EXPECT_TRUE(ProfileJson(Profile(), MacroLibrary()).contains(R"({"code":1,"name":"A","release":false,)"));
}
