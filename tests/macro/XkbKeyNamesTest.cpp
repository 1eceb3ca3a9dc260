// Key names under layouts pinned by their XKB rule names, the choice of the names a program
// shows, and the same stored codes named by the layout; names from a keymap as a Wayland
// compositor hands it over (text in a file descriptor), and the choice made on first use.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <QString>

#include "macro/KeyCodes.h"
#include "ScopedEnv.h"
#include "macro/XkbKeyNames.h"

using namespace v72;

namespace {

std::string Utf8(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

struct NameCase {
  const char* layout;
  std::uint8_t scan;
  bool extended;
  const char* name;
};

constexpr bool E0 = true;
constexpr bool Plain = false;

// Letters, digits, punctuation and dead keys as each layout gives them; keys that type no
// character keep the table's names, and so does the keypad.
const NameCase Cases[] = {
    {"us", 0x1E, Plain, "A"}, {"us", 0x15, Plain, "Y"}, {"us", 0x2C, Plain, "Z"}, {"us", 0x02, Plain, "1"},
    {"us", 0x0C, Plain, "-"}, {"us", 0x27, Plain, ";"}, {"us", 0x29, Plain, "`"}, {"us", 0x2B, Plain, "\\"},
    {"us", 0x1C, Plain, "Enter"}, {"us", 0x39, Plain, "Space"}, {"us", 0x0F, Plain, "Tab"},
    {"us", 0x0E, Plain, "Backspace"}, {"us", 0x01, Plain, "Esc"}, {"us", 0x2A, Plain, "Left Shift"},
    {"us", 0x3B, Plain, "F1"}, {"us", 0x47, Plain, "Num 7"}, {"us", 0x37, Plain, "Num *"},
    {"us", 0x1C, E0, "Num Enter"}, {"us", 0x35, E0, "Num /"}, {"us", 0x37, E0, "Prnt Scrn"},
    {"us", 0x54, Plain, "Prnt Scrn"}, {"us", 0x45, E0, "Num Lock"}, {"us", 0x48, E0, "Up"},

    {"de", 0x15, Plain, "Z"}, {"de", 0x2C, Plain, "Y"}, {"de", 0x1E, Plain, "A"},
    {"de", 0x27, Plain, "Ö"}, {"de", 0x28, Plain, "Ä"}, {"de", 0x1A, Plain, "Ü"}, {"de", 0x0C, Plain, "ß"},
    {"de", 0x0D, Plain, "´"}, {"de", 0x29, Plain, "^"}, {"de", 0x1B, Plain, "+"}, {"de", 0x35, Plain, "-"},
    {"de", 0x2B, Plain, "#"}, {"de", 0x56, Plain, "<"}, {"de", 0x02, Plain, "1"}, {"de", 0x0B, Plain, "0"},
    {"de", 0x38, E0, "Right Alt"}, {"de", 0x53, Plain, "Num ."}, {"de", 0x4C, Plain, "Num 5"},

    {"fr", 0x10, Plain, "A"}, {"fr", 0x1E, Plain, "Q"}, {"fr", 0x11, Plain, "Z"}, {"fr", 0x2C, Plain, "W"},
    {"fr", 0x27, Plain, "M"}, {"fr", 0x32, Plain, ","}, {"fr", 0x02, Plain, "&"}, {"fr", 0x03, Plain, "É"},
    {"fr", 0x0B, Plain, "À"}, {"fr", 0x1A, Plain, "^"}, {"fr", 0x28, Plain, "Ù"}, {"fr", 0x29, Plain, "²"},
    {"fr", 0x53, Plain, "Num ."},

    {"jp", 0x1E, Plain, "A"}, {"jp", 0x15, Plain, "Y"}, {"jp", 0x03, Plain, "2"}, {"jp", 0x0D, Plain, "^"},
    {"jp", 0x1A, Plain, "@"}, {"jp", 0x28, Plain, ":"}, {"jp", 0x73, Plain, "\\"},
    {"jp", 0x7D, Plain, "¥"},   // the yen key: both it and the ro key give a backslash
    {"jp", 0x29, Plain, "Zenkaku Hankaku"}, {"jp", 0x79, Plain, "Convert"}, {"jp", 0x7B, Plain, "No Convert"},
    {"jp", 0x70, Plain, "Kana"},

    // Letters as their caps show them: Turkish ı is capped "I", i is capped "İ".
    {"tr", 0x17, Plain, "I"}, {"tr", 0x28, Plain, "İ"}, {"tr", 0x1F, Plain, "S"}, {"tr", 0x27, Plain, "Ş"},
    {"tr", 0x02, Plain, "1"},
    {"ru", 0x10, Plain, "Й"}, {"ru", 0x1E, Plain, "Ф"}, {"ru", 0x29, Plain, "Ё"},
};

TEST(XkbKeyNames, NamesUnderPinnedLayouts) {
  for (const char* layout : {"us", "de", "fr", "jp", "tr", "ru"}) {
    const std::unique_ptr<XkbKeyNameSource> names = KeyNamesOfLayout({"evdev", "pc105", layout, "", ""});
    ASSERT_TRUE(names) << layout << " does not compile";
    for (const NameCase& c : Cases) {
      if (std::string(c.layout) != layout) continue;
      EXPECT_EQ(Utf8(names->KeyName(c.scan, c.extended)), c.name)
          << layout << (c.extended ? " E0 " : " ") << std::hex << int{c.scan};
    }
  }
}

TEST(XkbKeyNames, LayoutNamesAndDeadKeys) {
  EXPECT_EQ(Utf8(KeyNamesOfLayout({"evdev", "pc105", "de", "", ""})->LayoutName()), "German");
  EXPECT_EQ(Utf8(KeyNamesOfLayout({"evdev", "pc105", "fr", "", ""})->LayoutName()), "French");
  EXPECT_EQ(Utf8(KeysymName(0xfe52)), "^");   // dead_circumflex
  EXPECT_EQ(Utf8(KeysymName(0xfe51)), "´");   // dead_acute
  EXPECT_EQ(Utf8(KeysymName(0xfe57)), "¨");   // dead_diaeresis
  EXPECT_EQ(Utf8(KeysymName(0x00f1)), "Ñ");   // ntilde
  EXPECT_EQ(Utf8(KeysymName(0x0020)), "");    // space keeps its table name
  EXPECT_EQ(Utf8(KeysymName(0xff0d)), "");    // Return
}

// The stored code stays the position; only the name follows the layout.
TEST(XkbKeyNames, StoredCodesNameByTheLayout) {
  const std::unique_ptr<XkbKeyNameSource> de = KeyNamesOfLayout({"evdev", "pc105", "de", "", ""});
  ASSERT_TRUE(de);
  EXPECT_EQ(Utf8(*KeyNameOfCode(25, *de)), "Z");   // usage 0x1C, the US "Y" position
  EXPECT_EQ(Utf8(*KeyNameOfCode(26, *de)), "Y");
  EXPECT_EQ(Utf8(*KeyNameOfCode(67, *de)), "Prnt Scrn");
  EXPECT_EQ(Utf8(*KeyNameOfCode(85, *de)), "Num Enter");
}

// No display: the system's layout (the environment pins it); a layout that does not compile:
// the US table. A display's layout wins over both.
TEST(XkbKeyNames, ChoiceFallsBackFromDisplayToSystemToTheUsTable) {
  {
    ScopedEnv layout("XKB_DEFAULT_LAYOUT", "de");
    const KeyNaming naming = ChooseKeyNames(nullptr);
    EXPECT_EQ(Utf8(naming.layoutName), "German");
    EXPECT_EQ(Utf8(naming.source->KeyName(0x15, false)), "Z");

    const KeyNaming display = ChooseKeyNames(KeyNamesOfLayout({"evdev", "pc105", "fr", "", ""}));
    EXPECT_EQ(Utf8(display.layoutName), "French");
    EXPECT_EQ(Utf8(display.source->KeyName(0x10, false)), "A");
  }
  for (const char* broken : {"no-such-layout", "de(no-such-variant"}) {
    ScopedEnv layout("XKB_DEFAULT_LAYOUT", broken);
    const KeyNaming naming = ChooseKeyNames(nullptr);
    EXPECT_EQ(naming.source.get(), &UsKeyNames()) << broken;
    EXPECT_EQ(Utf8(naming.layoutName), "English (US)");
    EXPECT_EQ(Utf8(naming.source->KeyName(0x15, false)), "Y");
  }
  {
    ScopedEnv root("XKB_CONFIG_ROOT", "/nonexistent");
    ScopedEnv layout("XKB_DEFAULT_LAYOUT", "de");
    EXPECT_EQ(ChooseKeyNames(nullptr).source.get(), &UsKeyNames());
  }
}

// Without XKB_DEFAULT_*, Debian's /etc/default/keyboard names the system's layout; a setting
// that does not compile is said, naming where it came from.
TEST(XkbKeyNames, TheSystemLayoutFromDebiansKeyboardFile) {
  ScopedEnv variables[] = {{"XKB_DEFAULT_LAYOUT", nullptr}, {"XKB_DEFAULT_VARIANT", nullptr},
                           {"XKB_DEFAULT_MODEL", nullptr}, {"XKB_DEFAULT_RULES", nullptr},
                           {"XKB_DEFAULT_OPTIONS", nullptr}};
  char folder[] = "/tmp/v72-keyboard-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/keyboard";
  const auto write = [&file](const char* text) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  };
  write("# KEYBOARD CONFIGURATION FILE\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"fr\"\nXKBVARIANT=''\nXKBOPTIONS=\"\"\n"
        "BACKSPACE=\"guess\"\n");
  KeyNaming naming = ChooseKeyNames(nullptr, file.c_str());
  EXPECT_EQ(Utf8(naming.layoutName), "French");
  EXPECT_EQ(Utf8(naming.source->KeyName(0x10, false)), "A");
  EXPECT_TRUE(naming.problem.empty());

  write("XKBLAYOUT=us,ru\nXKBVARIANT=dvorak,\n");
  EXPECT_EQ(Utf8(ChooseKeyNames(nullptr, file.c_str()).source->KeyName(0x10, false)), "'");   // Dvorak's first letter key

  write("XKBLAYOUT=\"zz\"\n");
  naming = ChooseKeyNames(nullptr, file.c_str());
  EXPECT_EQ(naming.source.get(), &UsKeyNames());
  EXPECT_EQ(Utf8(naming.problem), "The keyboard layout XKBLAYOUT=\"zz\" in " + file +
                                      " is not one this system knows; keys are named as on a US keyboard");
  {
    ScopedEnv layout("XKB_DEFAULT_LAYOUT", "zz");   // the environment wins over the file, and is said
    naming = ChooseKeyNames(nullptr, file.c_str());
    EXPECT_EQ(Utf8(naming.problem), "The keyboard layout XKB_DEFAULT_LAYOUT=\"zz\" is not one this system knows; "
                                    "keys are named as on a US keyboard");
  }
  std::remove(file.c_str());
  naming = ChooseKeyNames(nullptr, file.c_str());   // no file: US, and nothing to say
  EXPECT_EQ(Utf8(naming.layoutName), "English (US)");
  EXPECT_TRUE(naming.problem.empty());
  ::rmdir(folder);
}

// A whole keymap in the text format, written out by hand: the keys at evdev 44 and 21 type
// "y" and "z" (German positions), in a layout named "German".
const char KeymapText[] =
    "xkb_keymap {\n"
    "xkb_keycodes \"k\" { minimum = 8; maximum = 255; <AB01> = 52; <AD06> = 29; };\n"
    "xkb_types \"t\" { type \"ONE_LEVEL\" { modifiers = none; level_name[Level1] = \"Any\"; }; };\n"
    "xkb_compat \"c\" { };\n"
    "xkb_symbols \"s\" { name[Group1] = \"German\"; key <AB01> { [ y ] }; key <AD06> { [ z ] }; };\n"
    "};\n";

TEST(XkbKeyNames, KeymapTextWithOrWithoutItsNul) {
  struct Case {
    std::string text;
    bool compiles;
  };
  const std::string keymap(KeymapText);
  const Case cases[] = {
      {keymap + '\0', true},   // as compositors send it
      {keymap, true},
      {keymap + '\0' + "trailing bytes", true},
      {keymap.substr(0, keymap.size() / 2), false},
      {"", false},
      {std::string(1, '\0'), false},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<XkbKeyNameSource> names = KeyNamesOfKeymapText(c.text.data(), c.text.size());
    ASSERT_EQ(names != nullptr, c.compiles) << c.text.size() << " bytes";
    if (!names) continue;
    EXPECT_EQ(Utf8(names->LayoutName()), "German");
    EXPECT_EQ(Utf8(names->KeyName(0x2C, false)), "Y");
    EXPECT_EQ(Utf8(names->KeyName(0x15, false)), "Z");
    EXPECT_EQ(Utf8(names->KeyName(0x1E, false)), "A");   // not in the keymap: the US name
  }
}

// The size comes from the sender: none, more than the file holds or far beyond any keymap is
// refused without reading; the descriptor is closed in every case.
TEST(XkbKeyNames, KeymapFileSizesAreNotTrusted) {
  const std::uint32_t size = sizeof KeymapText;   // with its NUL
  const std::uint32_t sizes[] = {size, size - 1, 0, size + 1, size + 5000, 0xFFFFFFFFu};
  for (const std::uint32_t claimed : sizes) {
    const int fd = ::memfd_create("keymap", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, KeymapText, size), static_cast<ssize_t>(size));
    const std::unique_ptr<XkbKeyNameSource> names = KeyNamesOfKeymapFd(fd, claimed);
    EXPECT_EQ(names != nullptr, claimed == size || claimed == size - 1) << claimed;
    if (names) {
      EXPECT_EQ(Utf8(names->KeyName(0x2C, false)), "Y");
    }
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << claimed << ": the descriptor was left open";
  }
  EXPECT_FALSE(KeyNamesOfKeymapFd(-1, size));
}

// Nothing is chosen before the names are used; an update replaces them only with newer ones.
TEST(XkbKeyNames, ChosenOnFirstUseAndUpdatedWhenNewerCome) {
  int chosen = 0;
  std::unique_ptr<XkbKeyNameSource> newer;
  KeyNameChoice choice(
      [&] {
        ++chosen;
        return UsKeyNaming();
      },
      [&]() -> std::optional<KeyNaming> {
        if (!newer) return std::nullopt;
        return ChooseKeyNames(std::move(newer));
      });
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(Utf8(choice.Source().KeyName(0x2C, false)), "Z");
  EXPECT_EQ(Utf8(choice.LayoutName()), "English (US)");
  EXPECT_EQ(chosen, 1);
  EXPECT_FALSE(choice.Update());
  EXPECT_EQ(Utf8(choice.Source().KeyName(0x2C, false)), "Z");

  newer = KeyNamesOfKeymapText(KeymapText, sizeof KeymapText);
  ASSERT_TRUE(newer);
  EXPECT_TRUE(choice.Update());
  EXPECT_EQ(Utf8(choice.Source().KeyName(0x2C, false)), "Y");
  EXPECT_EQ(Utf8(choice.LayoutName()), "German");
  EXPECT_FALSE(choice.Update());   // nothing newer: kept
  EXPECT_EQ(Utf8(choice.LayoutName()), "German");
  EXPECT_EQ(chosen, 1);

  // An update before any use is the first choice.
  KeyNameChoice unused([&] {
    ++chosen;
    return UsKeyNaming();
  });
  EXPECT_TRUE(unused.Update());
  EXPECT_EQ(chosen, 2);
}

}  // namespace
