#include "macro/XkbKeyNames.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <linux/input-event-codes.h>

#include <QChar>
#include <xkbcommon/xkbcommon.h>

#include "macro/EvdevKeys.h"

namespace v72 {

namespace {

std::size_t Slot(std::uint8_t scan, bool extended) { return (extended ? 256u : 0u) + scan; }

void AppendUtf32(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// Keypad keys keep their table names ("Num 7", not "7"), whatever the layout.
bool IsKeypadKey(std::uint32_t evdev) {
  switch (evdev) {
    case KEY_KPASTERISK: case KEY_KPMINUS: case KEY_KPPLUS: case KEY_KPDOT: case KEY_KPENTER:
    case KEY_KPSLASH: case KEY_KPEQUAL: case KEY_KPCOMMA: case KEY_KPJPCOMMA: case KEY_KPPLUSMINUS:
      return true;
  }
  return (evdev >= KEY_KP7 && evdev <= KEY_KP0);
}

// A dead key names the accent it puts on the next letter, as the key cap shows it.
char16_t DeadKeyAccent(xkb_keysym_t sym) {
  switch (sym) {
    case XKB_KEY_dead_grave: return u'`';
    case XKB_KEY_dead_acute: return u'\u00B4';
    case XKB_KEY_dead_circumflex: return u'^';
    case XKB_KEY_dead_tilde: return u'~';
    case XKB_KEY_dead_macron: return u'\u00AF';
    case XKB_KEY_dead_breve: return u'\u02D8';
    case XKB_KEY_dead_abovedot: return u'\u02D9';
    case XKB_KEY_dead_diaeresis: return u'\u00A8';
    case XKB_KEY_dead_abovering: return u'\u00B0';
    case XKB_KEY_dead_doubleacute: return u'\u02DD';
    case XKB_KEY_dead_caron: return u'\u02C7';
    case XKB_KEY_dead_cedilla: return u'\u00B8';
    case XKB_KEY_dead_ogonek: return u'\u02DB';
  }
  return 0;
}

struct ContextDeleter {
  void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapDeleter {
  void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};

std::u16string Utf16(const char* utf8) {
  std::u16string out;
  if (!utf8) return out;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  while (*s) {
    char32_t c = *s;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more) c &= 0x3F >> more;
    ++s;
    for (; more > 0 && (*s & 0xC0) == 0x80; --more, ++s) c = (c << 6) | (*s & 0x3F);
    if (more == 0) AppendUtf32(out, c);
  }
  return out;
}

// "Zenkaku_Hankaku" as "Zenkaku Hankaku".
std::u16string KeysymWords(xkb_keysym_t sym) {
  char buffer[64];
  if (xkb_keysym_get_name(sym, buffer, sizeof buffer) <= 0) return {};
  std::u16string words = Utf16(buffer);
  for (char16_t& c : words)
    if (c == u'_') c = u' ';
  return words;
}

// A letter key's cap shows its shifted letter: Turkish ı is capped "I" and i is capped "İ",
// which upper-casing the unshifted letter would get wrong. Empty when the key's shift level
// holds no capital of a letter at its first level (digits, punctuation, ß's "?").
std::u16string ShiftedCapital(xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout, xkb_keysym_t first) {
  // Unicode's letter cases, not xkbcommon's keysym tables, which lack ı and İ.
  if (!QChar::isLower(xkb_keysym_to_utf32(first))) return {};
  const xkb_keysym_t* shifted = nullptr;
  if (xkb_keymap_key_get_syms_by_level(keymap, key, layout, 1, &shifted) < 1) return {};
  const char32_t c = xkb_keysym_to_utf32(shifted[0]);
  if (!QChar::isUpper(c)) return {};
  std::u16string name;
  AppendUtf32(name, c);
  return name;
}

}  // namespace

std::u16string KeysymName(std::uint32_t keysym) {
  if (const char16_t accent = DeadKeyAccent(keysym)) return std::u16string(1, accent);
  // xkbcommon 1.5 upper-cases ssharp to a keysym without a character: keep the lower case.
  char32_t c = xkb_keysym_to_utf32(xkb_keysym_to_upper(keysym));
  if (c == 0) c = xkb_keysym_to_utf32(keysym);
  // Control characters and blanks (Enter, Tab, Space) keep the table's names.
  if (c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c > 0x10FFFF) return {};
  std::u16string name;
  AppendUtf32(name, c);
  return name;
}

XkbKeyNameSource::XkbKeyNameSource(xkb_keymap* keymap, unsigned layout) {
  for (int ext = 0; ext < 2; ++ext)
    for (int scan = 0; scan < 256; ++scan)
      names_[Slot(static_cast<std::uint8_t>(scan), ext == 1)] = UsKeyNames().KeyName(static_cast<std::uint8_t>(scan), ext == 1);
  if (!keymap) return;
  if (layout >= xkb_keymap_num_layouts(keymap)) layout = 0;
  layoutName_ = Utf16(xkb_keymap_layout_get_name(keymap, layout));
  for (std::uint32_t evdev = 0; evdev < 256; ++evdev) {
    const std::optional<WindowsKey> key = WindowsKeyOfEvdev(evdev);
    if (!key || IsKeypadKey(evdev)) continue;
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, evdev + 8, layout, 0, &syms) < 1) continue;
    std::u16string& name = names_[Slot(key->scan, key->extended)];
    if (std::u16string capital = ShiftedCapital(keymap, evdev + 8, layout, syms[0]); !capital.empty())
      name = std::move(capital);
    else if (std::u16string character = KeysymName(syms[0]); !character.empty())
      name = std::move(character);
    else if (name.size() == 1 && syms[0] != XKB_KEY_NoSymbol)
      name = KeysymWords(syms[0]);   // a character key on US that is a function key here
    // Japanese layouts give the yen key and the ro key both the backslash, which Japanese
    // fonts draw as a yen sign: the yen key is named as its cap prints it, the two told apart.
    if (evdev == KEY_YEN && syms[0] == XKB_KEY_backslash) name = u"\u00A5";
  }
}

std::u16string XkbKeyNameSource::KeyName(std::uint8_t scan, bool extended) const {
  return names_[Slot(scan, extended)];
}

std::unique_ptr<XkbKeyNameSource> KeyNamesOfLayout(const XkbLayoutNames& names) {
  std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES));
  if (!context) return nullptr;
  // A layout that does not compile falls back to other names; xkbcommon's complaints would
  // only clutter the terminal.
  xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
  if (!xkb_context_include_path_append_default(context.get())) return nullptr;
  auto field = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
  const xkb_rule_names rmlvo{field(names.rules), field(names.model), field(names.layout), field(names.variant),
                             field(names.options)};
  std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
      xkb_keymap_new_from_names(context.get(), &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return nullptr;
  return std::make_unique<XkbKeyNameSource>(keymap.get());
}

namespace {

// One assignment of a shell file as Debian's tools write it: NAME="value", NAME='value' or
// NAME=value; no expansion.
std::optional<std::string> ShellValue(const std::string& line, const char* name) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos) return std::nullopt;
  if (line.compare(at, 7, "export ") == 0) at = line.find_first_not_of(" \t", at + 7);
  const std::size_t n = std::strlen(name);
  if (at == std::string::npos || line.compare(at, n, name) != 0 || line.size() <= at + n || line[at + n] != '=')
    return std::nullopt;
  std::string value = line.substr(at + n + 1);
  if (!value.empty() && (value[0] == '"' || value[0] == '\'')) {
    const std::size_t close = value.find(value[0], 1);
    return value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  const std::size_t end = value.find_first_of(" \t#");
  return value.substr(0, end);
}

}  // namespace

SystemLayout SystemLayoutSetting(const char* keyboardFile) {
  SystemLayout layout;
  // xkbcommon reads these itself when a name is left empty.
  for (const char* variable : {"XKB_DEFAULT_LAYOUT", "XKB_DEFAULT_VARIANT", "XKB_DEFAULT_MODEL",
                               "XKB_DEFAULT_RULES", "XKB_DEFAULT_OPTIONS"}) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      layout.from = variable;
      return layout;
    }
  }
  std::FILE* file = keyboardFile ? std::fopen(keyboardFile, "re") : nullptr;
  if (!file) return layout;
  char buffer[1024];
  // A real file has a few lines; a huge one is not read to its end.
  for (int lines = 0; lines < 1000 && std::fgets(buffer, sizeof buffer, file); ++lines) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (auto v = ShellValue(line, "XKBLAYOUT")) layout.names.layout = *v;
    else if (auto v = ShellValue(line, "XKBVARIANT")) layout.names.variant = *v;
    else if (auto v = ShellValue(line, "XKBMODEL")) layout.names.model = *v;
    else if (auto v = ShellValue(line, "XKBOPTIONS")) layout.names.options = *v;
  }
  std::fclose(file);
  if (layout.names.layout.empty()) return SystemLayout{};   // no layout: US, as without the file
  layout.from = keyboardFile;
  return layout;
}

std::unique_ptr<XkbKeyNameSource> SystemKeyNames(const char* keyboardFile, std::u16string* problem) {
  const SystemLayout setting = SystemLayoutSetting(keyboardFile);
  std::unique_ptr<XkbKeyNameSource> names = KeyNamesOfLayout(setting.names);
  if (!names && problem && !setting.from.empty()) {
    std::string named;
    if (setting.from.rfind("XKB_DEFAULT_", 0) == 0) {
      for (const char* variable : {"XKB_DEFAULT_LAYOUT", "XKB_DEFAULT_VARIANT", "XKB_DEFAULT_MODEL",
                                   "XKB_DEFAULT_RULES", "XKB_DEFAULT_OPTIONS"})
        if (const char* value = std::getenv(variable); value && *value)
          named += (named.empty() ? "" : ", ") + std::string(variable) + "=\"" + value + "\"";
    } else {
      named = "XKBLAYOUT=\"" + setting.names.layout + "\"";
      if (!setting.names.variant.empty()) named += ", XKBVARIANT=\"" + setting.names.variant + "\"";
      named += " in " + setting.from;
    }
    *problem = Utf16(("The keyboard layout " + named + " is not one this system knows; keys are named as on a US keyboard").c_str());
  }
  return names;
}

namespace {

SharedKeymap KeymapOfText(const char* text, std::size_t size) {
  if (!text || size == 0) return nullptr;
  // xkbcommon wants the text without its closing NUL, if any, and none inside.
  const void* nul = std::memchr(text, '\0', size);
  const std::size_t used = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : size;
  if (used == 0) return nullptr;
  std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES));
  if (!context) return nullptr;
  xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
  return AdoptKeymap(
      xkb_keymap_new_from_buffer(context.get(), text, used, XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

}  // namespace

SharedKeymap AdoptKeymap(xkb_keymap* keymap) {
  if (!keymap) return nullptr;
  return SharedKeymap(keymap, KeymapDeleter{});
}

std::unique_ptr<XkbKeyNameSource> KeyNamesOfKeymap(const SharedKeymap& keymap, unsigned layout) {
  if (!keymap) return nullptr;
  return std::make_unique<XkbKeyNameSource>(keymap.get(), layout);
}

std::unique_ptr<XkbKeyNameSource> KeyNamesOfKeymapText(const char* text, std::size_t size) {
  return KeyNamesOfKeymap(KeymapOfText(text, size), 0);
}

std::unique_ptr<XkbKeyNameSource> KeyNamesOfKeymapFd(int fd, std::uint32_t size) {
  return KeyNamesOfKeymap(KeymapOfFd(fd, size), 0);
}

SharedKeymap KeymapOfFd(int fd, std::uint32_t size) {
  // Real keymaps are some tens of kilobytes; a size far beyond that is a fault, not a keymap.
  constexpr std::uint32_t MaxKeymapSize = 16u << 20;
  SharedKeymap names;
  struct stat info {};
  if (fd >= 0 && size > 0 && size <= MaxKeymapSize && ::fstat(fd, &info) == 0 &&
      info.st_size >= static_cast<off_t>(size)) {   // a page past the file's end would fault
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      names = KeymapOfText(static_cast<const char*>(map), size);
      ::munmap(map, size);
    }
  }
  if (fd >= 0) ::close(fd);
  return names;
}

KeyNaming UsKeyNaming() {
  return {std::shared_ptr<const KeyNameSource>(&UsKeyNames(), [](const KeyNameSource*) {}), u"English (US)"};
}

const KeyNaming& KeyNameChoice::Get() const {
  if (!naming_) naming_ = choose_ ? choose_() : UsKeyNaming();
  return *naming_;
}

const KeyNameSource& KeyNameChoice::Source() const {
  const KeyNaming& naming = Get();
  return naming.source ? *naming.source : UsKeyNames();
}

bool KeyNameChoice::Update() {
  if (!naming_) {
    Get();
    return true;
  }
  std::optional<KeyNaming> newer = update_ ? update_() : std::nullopt;
  if (!newer) return false;
  naming_ = std::move(newer);
  return true;
}

KeyNaming ChooseKeyNames(std::unique_ptr<XkbKeyNameSource> display, const char* keyboardFile) {
  std::u16string problem;
  std::unique_ptr<XkbKeyNameSource> chosen = display ? std::move(display) : SystemKeyNames(keyboardFile, &problem);
  if (!chosen) {
    KeyNaming us = UsKeyNaming();
    us.problem = std::move(problem);
    return us;
  }
  std::u16string layout = chosen->LayoutName();
  return {std::move(chosen), std::move(layout)};
}

}  // namespace v72
