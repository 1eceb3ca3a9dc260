#pragma once
// Key names from a keyboard layout (libxkbcommon): a letter as its key cap shows it (the shifted
// level's capital), any other character as the key types it at its first level, upper-cased;
// the US names for keys that type no character and for the keypad.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "macro/KeyNames.h"

struct xkb_keymap;

namespace v72 {

// A compiled keymap kept for naming keys later in whichever group is then in effect.
using SharedKeymap = std::shared_ptr<xkb_keymap>;

class XkbKeyNameSource final : public KeyNameSource {
 public:
  // Names from `layout` (a group index) of `keymap`; every name is worked out here, once.
  XkbKeyNameSource(xkb_keymap* keymap, unsigned layout = 0);

  std::u16string KeyName(std::uint8_t scan, bool extended) const override;
  // The layout as the keymap calls it ("German"); empty when it has no name.
  const std::u16string& LayoutName() const { return layoutName_; }
  // What the names were made from, kept so that keys can also be typed in that layout.
  const SharedKeymap& Keymap() const { return keymap_; }
  unsigned Layout() const { return layout_; }

 private:
  std::array<std::u16string, 512> names_;
  std::u16string layoutName_;
  SharedKeymap keymap_;
  unsigned layout_ = 0;
};

// A layout named by its XKB rule names; empty texts take xkbcommon's defaults (which honour
// XKB_DEFAULT_RULES, _MODEL, _LAYOUT, _VARIANT and _OPTIONS). Null when it does not compile.
struct XkbLayoutNames {
  std::string rules, model, layout, variant, options;
};
std::unique_ptr<XkbKeyNameSource> KeyNamesOfLayout(const XkbLayoutNames& names);
// The keymap itself; null when it does not compile.
SharedKeymap KeymapOfLayout(const XkbLayoutNames& names);

// Debian's keyboard setting, kept for the console and new X sessions.
inline constexpr char SystemKeyboardFile[] = "/etc/default/keyboard";

// The system's layout: XKB_DEFAULT_RULES, _MODEL, _LAYOUT, _VARIANT and _OPTIONS when any is
// set, else XKBMODEL, XKBLAYOUT, XKBVARIANT and XKBOPTIONS of `keyboardFile`, else none (US).
struct SystemLayout {
  XkbLayoutNames names;
  std::string from;   // "XKB_DEFAULT_LAYOUT" or the file's path; empty for the US default
};
SystemLayout SystemLayoutSetting(const char* keyboardFile = SystemKeyboardFile);

// The system's layout compiled. Null when it does not compile; `problem` (when given) then
// says which setting named what.
std::unique_ptr<XkbKeyNameSource> SystemKeyNames(const char* keyboardFile = SystemKeyboardFile,
                                                 std::u16string* problem = nullptr);

// Names from a keymap in the XKB text format as a compositor sends it (`size` bytes, with or
// without a closing NUL). Null when it does not compile.
std::unique_ptr<XkbKeyNameSource> KeyNamesOfKeymapText(const char* text, std::size_t size);

// The same from a keymap file descriptor (mapped read-only, private); the descriptor is closed
// in every case. A size of 0, one beyond what the file holds or beyond any real keymap gives null.
std::unique_ptr<XkbKeyNameSource> KeyNamesOfKeymapFd(int fd, std::uint32_t size);

SharedKeymap KeymapOfFd(int fd, std::uint32_t size);   // as KeyNamesOfKeymapFd; null when it fails
SharedKeymap AdoptKeymap(xkb_keymap* keymap);           // takes the caller's reference
// Names from `layout` of `keymap` (the first layout when it has no such one).
std::unique_ptr<XkbKeyNameSource> KeyNamesOfKeymap(const SharedKeymap& keymap, unsigned layout);

// The names a program shows, chosen once: the display's layout when there is one, else the
// system's, else the built-in US names; a system setting that does not compile is said in
// `problem`, never replaced silently.
struct KeyNaming {
  std::shared_ptr<const KeyNameSource> source;
  std::u16string layoutName;
  std::u16string problem;
};
KeyNaming ChooseKeyNames(std::unique_ptr<XkbKeyNameSource> display, const char* keyboardFile = SystemKeyboardFile);
// The built-in US names.
KeyNaming UsKeyNaming();

// A program's key names, chosen on first use rather than at start (choosing compiles a keymap
// and may ask the display; the first frame shows no key name) and kept until the display
// offers a newer layout.
class KeyNameChoice {
 public:
  using Chooser = std::function<KeyNaming()>;
  // A newer layout than the one chosen, when the display has one to offer.
  using Updater = std::function<std::optional<KeyNaming>()>;

  KeyNameChoice() : KeyNameChoice(UsKeyNaming()) {}
  KeyNameChoice(KeyNaming fixed) : naming_(std::move(fixed)) {}   // NOLINT: a fixed choice converts
  explicit KeyNameChoice(Chooser choose, Updater update = {})
      : choose_(std::move(choose)), update_(std::move(update)) {}

  const KeyNaming& Get() const;
  const KeyNameSource& Source() const;
  const std::u16string& LayoutName() const { return Get().layoutName; }
  // Takes a newer layout when there is one; true when the names changed. Chooses first when
  // nothing was chosen yet.
  bool Update();

 private:
  Chooser choose_;
  Updater update_;
  mutable std::optional<KeyNaming> naming_;
};

// The character name of a keysym at the first shift level, or empty for a key that types no
// character (dead keys get the accent they put on the next letter).
std::u16string KeysymName(std::uint32_t keysym);

}  // namespace v72
