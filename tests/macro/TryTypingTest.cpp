// Try without sending: the schedule of a macro's events (each due at the sum of the delays
// before it, repeats after the interval) and the text those events type in a layout pinned by
// its XKB name, fed to libxkbcommon key by key. Macros are built byte by byte.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include "macro/KeyCodes.h"
#include "macro/TryPlayer.h"
#include "macro/TryTyping.h"

using namespace v72;

namespace {

// Stored key codes name positions, not evdev numbers: EvdevOfCode maps A (1) to 30 and Two (28) to
// 3, as a test below checks.
constexpr std::uint8_t A = 1, B = 2, C = 3, Y = 25, Two = 28, Enter = 37, Backspace = 39, Tab = 40,
                       CapsLock = 54, F5 = 59, Left = 77, LCtrl = 99, LShift = 100, LMouse = 115;
// Flag bits in an event's second byte; its low bits hold the delay after the event in tenths, so
// Up | 3 is a release followed by 0.3 s.
constexpr std::uint8_t Up = 0x80, Last = 0x40;

// Comparisons go through UTF-8 so a failing EXPECT prints readable text.
std::string Utf8(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

// The namer handed to TryKeyboard for marks: L-Mouse is named here, other codes take
// KeyNameOfCode's name, or "?" where it gives none.
std::u16string Name(std::uint8_t code) {
  if (code == LMouse) return u"L-Mouse";
  return KeyNameOfCode(code).value_or(u"?");
}

// Each event takes two bytes, code then flags, and count says how many pairs are in use.
struct Macro {
  EventArea events{};
  std::size_t count = 0;
};
Macro Events(std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> list) {
  Macro m;
  for (const auto& [code, flags] : list) {
    // Pairs land in the order given; the flags are stored as written, so the caller sets the Last
    // bit.
    m.events[2 * m.count] = code;
    m.events[2 * m.count + 1] = flags;
    ++m.count;
  }
  return m;
}
// Keys tapped one after the other.
Macro Taps(std::initializer_list<std::uint8_t> codes) {
  Macro m;
  for (std::uint8_t code : codes) {
    // Each code becomes a press with no delay, then a bare release with no Last bit: Taps({A, B})
    // is A 0, A Up, B 0, B Up.
    for (std::uint8_t flags : {std::uint8_t{0}, Up}) {
      m.events[2 * m.count] = code;
      m.events[2 * m.count + 1] = flags;
      ++m.count;
    }
  }
  return m;
}

// Timing plays no part here: the schedule only fixes the order, each event's press or release is
// fed to the keyboard, and the preview applies what comes back. Empty rules and model leave only
// the layout pinned.
std::string Typed(const char* layout, const Macro& m, std::uint8_t kind = PlayOnce, int passes = 1) {
  const SharedKeymap keymap = KeymapOfLayout({"", "", layout, "", ""});
  // An unknown layout becomes the returned text, so the failing case names it.
  if (!keymap) return std::string("no keymap for ") + layout;
  TryKeyboard keyboard(keymap, 0, Name);
  TryPreview preview;
  for (const TryStep& step : TrySchedule(m.events, m.count, kind, 0, passes)) {
    const MacroEvent e = EventAt(m.events, step.event);
    preview.Apply(keyboard.Feed(e.code, e.Release()));
  }
  return Utf8(preview.Text());
}

struct TypeCase {
  const char* what;
  const char* layout;
  Macro macro;
  std::uint8_t kind;
  const char* typed;
};

std::vector<TypeCase> TypeCases() {
  // Shift is released before B, so only A is shifted.
  const Macro shiftA_b = Events({{LShift, 0}, {A, 0}, {A, Up}, {LShift, Up}, {B, 0}, {B, Up | Last}});
  const Macro shift2 = Events({{LShift, 0}, {Two, 0}, {Two, Up}, {LShift, Up | Last}});
  // Eight taps give sixteen events.
  Macro sixteen = Taps({A, B, C, A, B, C, A, B});
  return {
      {"Shift + a then b", "us", shiftA_b, PlayOnce, "Ab"},
      {"Shift + a then b, German", "de", shiftA_b, PlayOnce, "Ab"},
      {"the 2 position with Shift, US", "us", shift2, PlayOnce, "@"},
      {"the 2 position with Shift, German", "de", shift2, PlayOnce, "\""},
      {"the 2 position with Shift, French", "fr", shift2, PlayOnce, "2"},
      {"the 2 position alone, French", "fr", Taps({Two}), PlayOnce, "\u00e9"},
      {"the Y position, German", "de", Taps({Y}), PlayOnce, "z"},
      {"the A position, French", "fr", Taps({A}), PlayOnce, "q"},
      {"a chord: Ctrl+C types nothing, shown by its key", "us",
       Events({{LCtrl, 0}, {C, 0}, {C, Up}, {LCtrl, Up | Last}}), PlayOnce, "[C]"},
      {"a modifier held across keys", "us",
       Events({{A, 0}, {A, Up}, {LShift, 0}, {B, 0}, {B, Up}, {C, 0}, {C, Up}, {LShift, Up | Last}}), PlayOnce, "aBC"},
      {"a Shift never released holds to the end", "us", Events({{LShift, 0}, {A, 0}, {A, Up}, {B, 0}, {B, Up | Last}}),
       PlayOnce, "AB"},
      {"Caps Lock stays on", "us", Taps({CapsLock, A, B}), PlayOnce, "AB"},
      {"Enter, Tab and Backspace act as in a field", "us", Taps({A, B, Backspace, Enter, Tab, C}), PlayOnce, "a\n\tc"},
      {"Backspace takes a mark too", "us", Taps({A, F5, Backspace}), PlayOnce, "a"},
      {"keys that type nothing are marks with their names", "us", Taps({F5, Left, LMouse}), PlayOnce,
       "[F5][Left][L-Mouse]"},
      {"a key pressed twice types twice", "us", Events({{A, 0}, {A, 0}, {A, Up | Last}}), PlayOnce, "aa"},
      {"16 events", "us", sixteen, PlayOnce, "abcabcab"},
      {"play once plays once whatever is asked", "us", Taps({A, B}), PlayOnce, "ab"},
      {"repeat while down plays the passes asked", "us", Taps({A, B}), RepeatWhileDown, "ababab"},
      {"repeat until pressed again too", "us", Taps({A, B}), RepeatUntilPressed, "ababab"},
      {"a single key's kind plays once", "us", Taps({A}), SingleKeyKind, "a"},
  };
}

TEST(TryTyping, WhatAMacroTypesInALayout) {
  for (const TypeCase& c : TypeCases()) {
    SCOPED_TRACE(std::string(c.what) + " (" + c.layout + ")");
    // Three passes are asked for each case: repeating kinds type their text three times, while
    // PlayOnce and SingleKeyKind still type it once.
    EXPECT_EQ(Typed(c.layout, c.macro, c.kind, 3), c.typed);
  }
}

TEST(TryTyping, TheGroupInEffectCounts) {
  // A us,de user in the German group: the Y position types z.
  const SharedKeymap keymap = KeymapOfLayout({"", "", "us,de", "", ""});
  ASSERT_TRUE(keymap);
  // Group 0 is the US layout and group 1 the German one, so the same position types y, then z.
  for (const auto& [group, typed] : {std::pair{0u, "y"}, std::pair{1u, "z"}}) {
    TryKeyboard keyboard(keymap, group, Name);
    TryPreview preview;
    preview.Apply(keyboard.Feed(Y, false));
    EXPECT_EQ(Utf8(preview.Text()), typed) << group;
  }
}

TEST(TryTyping, EveryKeyboardCodeHasItsPosition) {
  for (std::uint8_t code = 1; code <= MaxKeyCode; ++code) EXPECT_NE(EvdevOfCode(code), 0u) << int(code);
  // Code 0, L-Mouse, codes above it and 255 have no keyboard position.
  for (std::uint8_t code : {std::uint8_t{0}, LMouse, std::uint8_t{116}, std::uint8_t{117}, std::uint8_t{255}})
    EXPECT_EQ(EvdevOfCode(code), 0u) << int(code);
  EXPECT_EQ(EvdevOfCode(A), 30u);     // KEY_A
  EXPECT_EQ(EvdevOfCode(Two), 3u);    // KEY_2
}

TEST(TryTyping, EachEventIsDueAtTheSumOfTheDelaysBeforeIt) {
  // Delays in tenths are summed into milliseconds: A's press is due at 0, its release at 400, B's
  // press at 500 and B's release at 6800. The third field of each step counts the pass.
  const Macro m = Events({{A, 4}, {A, Up | 1}, {B, 63}, {B, Up | Last | 2}});
  struct ScheduleCase {
    std::uint8_t kind;
    std::uint8_t interval;
    int passes;
    std::vector<TryStep> steps;
  };
  // A second pass starts after the last event's own delay plus the interval: 6800 + 200 + 1500 =
  // 8500 with interval 15, or 7000 with interval 0. PlayOnce stays one pass though three are
  // asked.
  const ScheduleCase cases[] = {
      {PlayOnce, 15, 3, {{0, 0, 0}, {400, 1, 0}, {500, 2, 0}, {6800, 3, 0}}},
      {RepeatWhileDown, 15, 2,
       {{0, 0, 0}, {400, 1, 0}, {500, 2, 0}, {6800, 3, 0}, {8500, 0, 1}, {8900, 1, 1}, {9000, 2, 1}, {15300, 3, 1}}},
      {RepeatUntilPressed, 0, 2,
       {{0, 0, 0}, {400, 1, 0}, {500, 2, 0}, {6800, 3, 0}, {7000, 0, 1}, {7400, 1, 1}, {7500, 2, 1}, {13800, 3, 1}}},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(int(c.kind));
    EXPECT_EQ(TrySchedule(m.events, m.count, c.kind, c.interval, c.passes), c.steps);
  }
  // No events make no steps.
  EXPECT_TRUE(TrySchedule(m.events, 0, PlayOnce, 0, 1).empty());
}

TEST(TryPlayer, PlaysEachStepAtItsTimeAndStops) {
  int argc = 0;
  // The player's timers need an application object, and this test builds its own.
  QCoreApplication app(argc, nullptr);
  std::vector<std::size_t> played;
  bool finished = false;
  TryPlayer player([&](const TryStep& s) { played.push_back(s.event); }, [&] { finished = true; });
  player.Start({{0, 0, 0}, {0, 1, 0}, {30, 2, 0}, {60, 3, 0}});
  // Steps due at 0 play within Start, before the event loop runs.
  EXPECT_EQ(played, (std::vector<std::size_t>{0, 1})) << "steps due at once play at once";
  const QDeadlineTimer deadline(5000);
  while (!finished && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_TRUE(finished);
  EXPECT_EQ(played, (std::vector<std::size_t>{0, 1, 2, 3}));
  ASSERT_EQ(player.Stamps().size(), 4u);
  // Stamps hold when each step played, in milliseconds, and must not fall below its due time.
  EXPECT_GE(player.Stamps()[2], 30.0) << "never early";
  EXPECT_GE(player.Stamps()[3], 60.0);

  // Stopped: nothing more plays and it does not report an end.
  played.clear();
  finished = false;
  player.Start({{0, 0, 0}, {40, 1, 0}});
  // Step 0 has already played within Start; Stop must keep step 1, due at 40 ms, from ever firing,
  // and the 120 ms wait outlasts that.
  player.Stop();
  const QDeadlineTimer wait(120);
  while (!wait.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(played, (std::vector<std::size_t>{0}));
  EXPECT_FALSE(finished);
  EXPECT_FALSE(player.Playing());
}

}  // namespace
