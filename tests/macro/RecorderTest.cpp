// Recording and single-key capture from keystrokes as the key hook posts them: native scan
// codes of the X server (evdev + 8) through the evdev table, with the keystroke's tick.

#include <gtest/gtest.h>

#include <optional>

#include <linux/input-event-codes.h>

#include <cstdint>
#include <string>
#include <vector>

#include "macro/CaptureState.h"
#include "macro/EvdevKeys.h"
#include "macro/KeyCodes.h"
#include "macro/Recorder.h"

using namespace v72;

namespace {

// One keystroke as HandleKeyHookEvent takes it: virtual key, hook flags and a tick. Tick
// differences become delays by dividing by 100 and dropping the rest, so 2599 gives 25.
struct Stroke {
  std::uint32_t virtualKey;
  std::uint32_t flags;
  std::uint32_t tick;
};

// Looks the key up by its X native scan code, the evdev code plus 8, and builds the flags the hook
// would post for that kind of stroke. A key missing from the table fails the test with its evdev
// code.
Stroke Native(std::uint16_t evdev, Keystroke kind, std::uint32_t tick) {
  const std::optional<WindowsKey> key = WindowsKeyOfNativeScanCode(evdev + 8u);
  EXPECT_TRUE(key.has_value()) << evdev;
  return {key->virtualKey, KeystrokeFlags(kind, *key), tick};
}
// A press, auto-repeat or release of one evdev key at a given tick.
Stroke Down(std::uint16_t evdev, std::uint32_t tick) { return Native(evdev, Keystroke::Press, tick); }
Stroke Rep(std::uint16_t evdev, std::uint32_t tick) { return Native(evdev, Keystroke::AutoRepeat, tick); }
Stroke Up(std::uint16_t evdev, std::uint32_t tick) { return Native(evdev, Keystroke::Release, tick); }

// Press and release of each key in turn, 100 ms apart.
std::vector<Stroke> Pairs(std::initializer_list<std::uint16_t> keys, std::uint32_t tick = 1000) {
  std::vector<Stroke> s;
  for (std::uint16_t k : keys) {
    // The first press comes 100 after the start tick, so with the default start the strokes run
    // 1100, 1200 and on, and each recorded delay between them is 1 tenth.
    s.push_back(Down(k, tick += 100));
    s.push_back(Up(k, tick += 100));
  }
  return s;
}

// Joins two stroke lists so a case can follow Pairs with strokes of its own.
std::vector<Stroke> operator+(std::vector<Stroke> a, const std::vector<Stroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Ev {
  std::uint8_t code;
  std::uint8_t flags;
};

// Expected event area: each event's code and flags in consecutive bytes from byte 0, every byte
// after them zero.
EventArea Area(std::initializer_list<Ev> events) {
  EventArea a{};
  std::size_t i = 0;
  for (const Ev& e : events) {
    a[i++] = e.code;
    a[i++] = e.flags;
  }
  return a;
}

// Device codes.
constexpr std::uint8_t A = 1, B = 2, C = 3, D = 4, E = 5, F = 6, G = 7, H = 8, I = 9, W = 23;
// Codes the recorder writes for these keys; Prnt is Print Screen's.
constexpr std::uint8_t Enter = 37, Esc = 38, LCtrl = 99, LShift = 100, Prnt = 67;
// Release flag of the flags byte; the bits below it hold the delay in tenths.
constexpr std::uint8_t Rel = 0x80;

// One recording: the strokes to feed, whether Stop follows, and the event bytes, line count and
// held-key count expected afterwards.
struct RecordCase {
  const char* name;
  std::vector<Stroke> strokes;
  bool stop;
  EventArea bytes;
  int lines;           // list lines at the end
  int keysHeld;
  std::optional<std::uint32_t> stopTick = std::nullopt;   // when Stop came
};

// Lets gtest print a failing case by its name rather than its bytes.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

// Sets the macro target, starts a recording, feeds the strokes in order, then stops with the
// default words when asked. stopTick, when given, is the time Stop came.
CaptureState Record(const std::vector<Stroke>& strokes, bool stop, std::optional<std::uint32_t> stopTick = {}) {
  CaptureState s;
  s.CaptureTarget = CaptureTargetMacro;
  StartRecording(s);
  for (const Stroke& k : strokes) HandleKeyHookEvent(s, k.virtualKey, k.flags, k.tick);
  if (stop) StopRecording(s, {}, stopTick);
  return s;
}

// Runs RecordsTheExpectedEventBytes once for each RecordCase listed below.
class RecorderTable : public testing::TestWithParam<RecordCase> {};

TEST_P(RecorderTable, RecordsTheExpectedEventBytes) {
  const RecordCase& c = GetParam();
  const CaptureState s = Record(c.strokes, c.stop, c.stopTick);
  EXPECT_EQ(s.EventList.Events(), c.bytes);
  // Before Stop the last event has no delay line, so n events give 2n-1 lines; after Stop they
  // give 2n.
  EXPECT_EQ(static_cast<int>(s.EventList.LineCount()), c.lines);
  EXPECT_EQ(s.KeysHeld, c.keysHeld);
  // However many releases arrive for keys pressed before Rec, the held count stays at zero or
  // above.
  EXPECT_GE(s.KeysHeld, 0);
  // Line i stands for byte i: each odd line is the delay of the byte it stands for.
  for (std::size_t i = 1; i < s.EventList.LineCount(); i += 2)
    EXPECT_EQ(s.EventList.Lines()[i], DelayLineText(s.EventList.Events()[i])) << i;
  // Only after Stop, since before it a held key has no release yet.
  if (c.stop) {
    // No macro leaves a key pressed: every press has a later release.
    int down[256] = {};
    // Walks the events up to the first zero code byte, adding one per press and taking one per
    // release.
    for (std::size_t i = 0; i < EventBytes && s.EventList.Events()[i]; i += 2)
      down[s.EventList.Events()[i]] += (s.EventList.Events()[i + 1] & Rel) ? -1 : 1;
    down[Prnt] = 0;   // Print Screen is recorded by its release alone
    for (std::size_t k = 0; k < 256; ++k) EXPECT_EQ(down[k], 0) << "key code " << k;
  }
}

// Delays are tick differences over 100, truncated and capped at 63. In AutoRepeat the press at 0
// and release at 800 give 8, and the repeats add nothing. In PressNeedsRoom the pairs fill 10 of
// 16 events; Ctrl, Shift and A take 3 presses and 3 releases, filling all 16, so B's press and
// release are dropped. In TickWrap the ticks differ by 0x200 across the wrap, 512, hence 5.
// Without stopTick the releases Stop appends get delay 0.
INSTANTIATE_TEST_SUITE_P(
    Recorder, RecorderTable,
    testing::Values(
        RecordCase{"AutoRepeatGivesOnePressAndOneRelease",
                   {Down(KEY_A, 0), Rep(KEY_A, 500), Rep(KEY_A, 530), Rep(KEY_A, 560), Up(KEY_A, 800)},
                   true, Area({{A, 0x08}, {A, Rel}}), 4, 0},
        // The X server reports each repeat as a release and a press with one time stamp; a
        // platform may flag neither as a repeat.
        RecordCase{"ReleaseAndPressAtOneTimeAreARepeat",
                   {Down(KEY_W, 0), Up(KEY_W, 500), Down(KEY_W, 500), Up(KEY_W, 533), Down(KEY_W, 533),
                    Rep(KEY_W, 566), Up(KEY_W, 3000)},
                   true, Area({{W, 30}, {W, Rel}}), 4, 0},
        RecordCase{"RepeatPairsAfterOtherEventsTakeBackOnlyTheRepeat",
                   {Down(KEY_A, 0), Up(KEY_A, 100), Down(KEY_W, 200), Up(KEY_W, 700), Down(KEY_W, 700),
                    Up(KEY_W, 2000), Down(KEY_B, 2100), Up(KEY_B, 2200)},
                   true, Area({{A, 1}, {A, Rel | 1}, {W, 18}, {W, Rel | 1}, {B, 1}, {B, Rel}}), 12, 0},
        RecordCase{"ReleaseAndPressAtDifferentTimesAreTwoStrokes",
                   {Down(KEY_W, 0), Up(KEY_W, 500), Down(KEY_W, 501), Up(KEY_W, 700)}, true,
                   Area({{W, 5}, {W, Rel}, {W, 1}, {W, Rel}}), 8, 0},
        RecordCase{"AnotherKeyBetweenReleaseAndPressBreaksThePair",
                   {Down(KEY_W, 0), Up(KEY_W, 500), Down(KEY_A, 500), Down(KEY_W, 500), Up(KEY_W, 600),
                    Up(KEY_A, 600)},
                   true, Area({{W, 5}, {W, Rel}, {A, 0}, {W, 1}, {W, Rel}, {A, Rel}}), 12, 0},
        RecordCase{"SeventhKeyDownIsNotRecordedAndTheCountComesBackToZero",
                   {Down(KEY_A, 0), Down(KEY_B, 0), Down(KEY_C, 0), Down(KEY_D, 0), Down(KEY_E, 0),
                    Down(KEY_F, 0), Down(KEY_G, 0), Up(KEY_A, 0), Up(KEY_B, 0), Up(KEY_C, 0), Up(KEY_D, 0),
                    Up(KEY_E, 0), Up(KEY_F, 0), Up(KEY_G, 0)},
                   true,
                   Area({{A, 0}, {B, 0}, {C, 0}, {D, 0}, {E, 0}, {F, 0}, {A, Rel}, {B, Rel}, {C, Rel},
                         {D, Rel}, {E, Rel}, {F, Rel}}),
                   24, 0},
        RecordCase{"KeyHeldBeforeRecIsNotRecordedAndDoesNotLiftTheLimit",
                   {Up(KEY_Z, 0), Up(KEY_X, 0), Down(KEY_A, 0), Down(KEY_B, 0), Down(KEY_C, 0),
                    Down(KEY_D, 0), Down(KEY_E, 0), Down(KEY_F, 0), Down(KEY_G, 0)},
                   false, Area({{A, 0}, {B, 0}, {C, 0}, {D, 0}, {E, 0}, {F, 0}}), 11, 6},
        // A's delay of 5 tenths sits in a flags byte; E (code 5) was pressed before Rec.
        RecordCase{"ReleaseIsLookedUpAmongRecordedPressesNotFlagBytes",
                   {Down(KEY_A, 0), Up(KEY_A, 500), Up(KEY_E, 600)}, true, Area({{A, 0x05}, {A, Rel}}), 4, 0},
        RecordCase{"PrintScreenArrivesAsALoneRelease",
                   {Down(KEY_A, 0), Up(KEY_A, 100), Up(KEY_SYSRQ, 300)}, true,
                   Area({{A, 1}, {A, Rel | 2}, {Prnt, Rel}}), 6, 0},
        RecordCase{"TenSecondPauseIsClampedTo6_3",
                   {Down(KEY_A, 0), Up(KEY_A, 10000)}, true, Area({{A, 63}, {A, Rel}}), 4, 0},
        RecordCase{"NinePairsKeepTheFirstEight", Pairs({KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I}),
                   true,
                   Area({{A, 1}, {A, Rel | 1}, {B, 1}, {B, Rel | 1}, {C, 1}, {C, Rel | 1}, {D, 1}, {D, Rel | 1},
                         {E, 1}, {E, Rel | 1}, {F, 1}, {F, Rel | 1}, {G, 1}, {G, Rel | 1}, {H, 1}, {H, Rel}}),
                   32, 0},
        // After 5 pairs 6 events are free: Ctrl, Shift and A fit with their releases, B does not.
        RecordCase{"PressNeedsRoomForItsReleaseAndTheHeldKeys",
                   Pairs({KEY_A, KEY_B, KEY_C, KEY_D, KEY_E}, 0) +
                       std::vector<Stroke>{Down(KEY_LEFTCTRL, 2000), Down(KEY_LEFTSHIFT, 2000), Down(KEY_A, 2000),
                                           Down(KEY_B, 2000), Up(KEY_B, 2000), Up(KEY_A, 2100)},
                   true,
                   Area({{A, 1}, {A, Rel | 1}, {B, 1}, {B, Rel | 1}, {C, 1}, {C, Rel | 1}, {D, 1}, {D, Rel | 1},
                         {E, 1}, {E, Rel | 10}, {LCtrl, 0}, {LShift, 0}, {A, 1}, {A, Rel}, {LShift, Rel},
                         {LCtrl, Rel}}),
                   32, 0},
        // A lone Print Screen release makes the count odd: after it and 7 pairs one event is
        // free, too little for H and its release.
        RecordCase{"AfterALonePrintScreenAPressNeedsRoomForItsReleaseToo",
                   std::vector<Stroke>{Up(KEY_SYSRQ, 0)} +
                       Pairs({KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G}, 0) +
                       std::vector<Stroke>{Down(KEY_H, 1500), Up(KEY_H, 1600)},
                   true,
                   Area({{Prnt, Rel | 1}, {A, 1}, {A, Rel | 1}, {B, 1}, {B, Rel | 1}, {C, 1}, {C, Rel | 1}, {D, 1},
                         {D, Rel | 1}, {E, 1}, {E, Rel | 1}, {F, 1}, {F, Rel | 1}, {G, 1}, {G, Rel}}),
                   30, 0},
        RecordCase{"StopWithNothingAddsNoLine", {}, true, Area({}), 0, 0},
        RecordCase{"StopWhileHeldAppendsTheReleasesLastPressedFirst",
                   {Down(KEY_LEFTCTRL, 0), Down(KEY_A, 200)}, true,
                   Area({{LCtrl, 2}, {A, 0}, {A, Rel}, {LCtrl, Rel}}), 8, 0},
        // Stop while keys are held: their releases come when Stop came, so the macro holds
        // them as long as the user did.
        RecordCase{"StopWhileHeldGivesTheReleaseTheTimeUpToStop", {Down(KEY_W, 0)}, true,
                   Area({{W, 30}, {W, Rel}}), 4, 0, 3000u},
        RecordCase{"StopWhileTwoAreHeldReleasesBothThen", {Down(KEY_LEFTCTRL, 0), Down(KEY_A, 200)}, true,
                   Area({{LCtrl, 2}, {A, 13}, {A, Rel}, {LCtrl, Rel}}), 8, 0, 1500u},
        RecordCase{"StopStampedBeforeTheLastEventReleasesRightAfterIt", {Down(KEY_A, 0), Down(KEY_B, 200)}, true,
                   Area({{A, 2}, {B, 0}, {B, Rel}, {A, Rel}}), 8, 0, 100u},
        RecordCase{"BeforeStopTheLastEventHasNoDelayLine", {Down(KEY_A, 0), Up(KEY_A, 50)}, false,
                   Area({{A, 0}, {A, Rel}}), 3, 0},
        RecordCase{"EnterAndEscapeAreRecorded",
                   {Down(KEY_ENTER, 0), Up(KEY_ENTER, 0), Down(KEY_ESC, 0), Up(KEY_ESC, 0)}, true,
                   Area({{Enter, 0}, {Enter, Rel}, {Esc, 0}, {Esc, Rel}}), 8, 0},
        RecordCase{"TickWrapGivesTheShortDelay",
                   {Down(KEY_A, 0xFFFFFF00u), Up(KEY_A, 0x00000100u)}, true, Area({{A, 5}, {A, Rel}}), 4, 0},
        RecordCase{"TickZeroIsATimeLikeAnyOther",
                   {Down(KEY_A, 0xFFFFFE00u), Up(KEY_A, 0), Down(KEY_B, 700)}, true,
                   Area({{A, 5}, {A, Rel | 7}, {B, 0}, {B, Rel}}), 8, 0},
        RecordCase{"KeysTheKeypadCannotSendAreLeftOut",
                   {Down(KEY_KPEQUAL, 0), Down(KEY_F13, 0), Up(KEY_F13, 0), Up(KEY_KPEQUAL, 0), Down(KEY_A, 0),
                    Stroke{0, 0x00600001u, 0}, Up(KEY_A, 0)},
                   true, Area({{A, 0}, {A, Rel}}), 4, 0}),
    [](const testing::TestParamInfo<RecordCase>& i) { return std::string(i.param.name); });

TEST(Recorder, ListLinesNameTheKeysAndTheirDelays) {
  // Num Enter presses 2599 after Right Shift, giving 25 (2.5) once truncated. Its release 501
  // later gives 5. Right Shift's release is 7000 later and is capped at 63 (6.3). Print Screen's
  // release shares that tick, so 0.0.
  const CaptureState s = Record({Down(KEY_RIGHTSHIFT, 0), Down(KEY_KPENTER, 2599), Up(KEY_KPENTER, 3100),
                                 Up(KEY_RIGHTSHIFT, 10100), Up(KEY_SYSRQ, 10100)},
                                true);
  // An event line is the key's name, two spaces, then press or release; a delay line shows its
  // tenths with one decimal.
  const std::vector<std::u16string> lines = {u"Right Shift  press", u"2.5", u"Num Enter  press", u"0.5",
                                             u"Num Enter  release", u"6.3", u"Right Shift  release", u"0.0",
                                             u"Prnt Scrn  release", u"0.0"};
  EXPECT_EQ(s.EventList.Lines(), lines);
  EXPECT_EQ(s.EventList.Events(), Area({{104, 25}, {85, 5}, {85, Rel | 63}, {104, Rel}, {Prnt, Rel}}));
}

TEST(Recorder, LanguagePackWordsFollowTheName) {
  CaptureState s;
  StartRecording(s);
  // Words passed to HandleKeyHookEvent and StopRecording replace press and release after the name
  // on each event line.
  const EventWords words{u"drücken", u"loslassen"};
  const Stroke d = Down(KEY_A, 0), u = Up(KEY_A, 0);
  HandleKeyHookEvent(s, d.virtualKey, d.flags, d.tick, words);
  HandleKeyHookEvent(s, u.virtualKey, u.flags, u.tick, words);
  StopRecording(s, words);
  EXPECT_EQ(s.EventList.Lines(),
            (std::vector<std::u16string>{u"A  drücken", u"0.0", u"A  loslassen", u"0.0"}));
}

TEST(Recorder, RightShiftWithExtendedFlagIsNamedAsPlainRightShift) {
  // The extended bit in these flags does not make Right Shift another key: it keeps code 104 and
  // its plain name.
  const KeyEvent k = DecodeHookKeystroke(0x10, 0x01360000u);
  EXPECT_EQ(k.code, 104);
  EXPECT_EQ(k.name, u"Right Shift");
}

TEST(Recorder, PrintScreenFlagsBecomeALoneReleaseUnlessAPlainPress) {
  struct Case { std::uint32_t flags; std::uint32_t decoded; std::uint8_t transition; };
  // Any of these flags except a plain press or a repeat decodes to one and the same lone release.
  // A plain press stays a press and a repeat stays a repeat; code and name are the same in every
  // case.
  for (const Case& c : {Case{0xC1370001u, 0xC1370001u, TransitionRelease},
                        Case{0x01370001u, 0xC1370001u, TransitionRelease},
                        Case{0x00540000u, 0xC1370001u, TransitionRelease},
                        Case{0x01370000u, 0x01370000u, TransitionPress},
                        Case{0x41370000u, 0x41370000u, TransitionRepeat}}) {
    const KeyEvent k = DecodeHookKeystroke(PrintScreenVirtualKey, c.flags);
    EXPECT_EQ(k.flags, c.decoded) << std::hex << c.flags;
    EXPECT_EQ(k.transition, c.transition) << std::hex << c.flags;
    EXPECT_EQ(k.code, Prnt);
    EXPECT_EQ(k.name, u"Prnt Scrn");
  }
}

TEST(Recorder, APressTheKeypadCannotSendIsReportedAsSkipped) {
  CaptureState s;
  StartRecording(s);
  struct Case {
    Stroke stroke;
    bool skipped;
  };
  // Only F13's first press reports the skip; its repeat and release report nothing. A's strokes,
  // 100 apart, record as A with delay 1, and F13's strokes add no delay before them.
  for (const Case& c : {Case{Down(KEY_F13, 0), true}, Case{Rep(KEY_F13, 500), false}, Case{Up(KEY_F13, 600), false},
                        Case{Down(KEY_A, 700), false}, Case{Up(KEY_A, 800), false}}) {
    const KeystrokeOutcome o = HandleKeyHookEvent(s, c.stroke.virtualKey, c.stroke.flags, c.stroke.tick);
    EXPECT_EQ(o.skippedNotSendable, c.skipped) << c.stroke.tick;
    if (c.skipped) {
      EXPECT_EQ(o.keyName, u"F13");
    }
  }
  EXPECT_EQ(s.EventList.Events(), Area({{A, 1}, {A, Rel}}));
}

TEST(Recorder, RecAgainStartsFromAnEmptyList) {
  CaptureState s = Record(Pairs({KEY_A, KEY_B}), true);
  // Starting again after a finished recording must clear the list, the write position, the held
  // count and any pending delay.
  StartRecording(s);
  EXPECT_TRUE(s.EventList.Empty());
  EXPECT_EQ(s.EventList.Events(), EventArea{});
  EXPECT_EQ(s.RecordPos, 0);
  EXPECT_EQ(s.KeysHeld, 0);
  EXPECT_FALSE(s.DelayPending);
}

// ---- single key

struct SingleCase {
  // One single-key capture: the strokes, the four bytes expected at the front of SingleKeyEvents,
  // the label and whether the key can be sent.
  const char* name;
  std::vector<Stroke> strokes;
  std::vector<std::uint8_t> bytes;   // SingleKeyEvents 0..3
  std::u16string label;
  bool sendable;
};

void PrintTo(const SingleCase& c, std::ostream* os) { *os << c.name; }

class SingleKeyTable : public testing::TestWithParam<SingleCase> {};

TEST_P(SingleKeyTable, CapturesTheLastKeyPressed) {
  const SingleCase& c = GetParam();
  // Both capture targets must give the same capture, each starting from ClearSingleKey.
  for (std::int32_t target : {CaptureTargetSingleKey, CaptureTargetInsertKey}) {
    CaptureState s;
    s.CaptureTarget = target;
    ClearSingleKey(s);
    for (const Stroke& k : c.strokes) HandleKeyHookEvent(s, k.virtualKey, k.flags, k.tick);
    // Bytes 0..3 hold press code, 0, release code and the release flag.
    EXPECT_EQ(std::vector<std::uint8_t>(s.SingleKeyEvents.begin(), s.SingleKeyEvents.begin() + 4), c.bytes);
    for (std::size_t i = 4; i < s.SingleKeyEvents.size(); ++i) EXPECT_EQ(s.SingleKeyEvents[i], 0);
    EXPECT_EQ(SingleKeyLabel(s), c.label);
    EXPECT_EQ(SingleKeySendable(s), c.sendable);
    EXPECT_TRUE(s.EventList.Empty());   // nothing recorded into the editor's list
  }
}

// A repeat with no release still stores a release, and in a chord the last press wins. A release
// with no press before it captures nothing, except Print Screen, which arrives only as a release.
// Num = gets a label but no bytes.
INSTANTIATE_TEST_SUITE_P(
    Recorder, SingleKeyTable,
    testing::Values(
        SingleCase{"PressAndRelease", {Down(KEY_A, 0), Up(KEY_A, 0)}, {A, 0, A, Rel}, u"A", true},
        SingleCase{"StopWhileHeldStillStoresARelease", {Down(KEY_A, 0), Rep(KEY_A, 0)}, {A, 0, A, Rel}, u"A", true},
        SingleCase{"ChordGivesTheLastKeyPressed", {Down(KEY_A, 0), Down(KEY_B, 0), Up(KEY_B, 0), Up(KEY_A, 0)},
                   {B, 0, B, Rel}, u"B", true},
        SingleCase{"SecondKeyReplacesTheFirst", {Down(KEY_A, 0), Up(KEY_A, 0), Down(KEY_B, 0), Up(KEY_B, 0)},
                   {B, 0, B, Rel}, u"B", true},
        SingleCase{"ReleaseOfAKeyHeldBeforeRecIsNoKey", {Up(KEY_A, 0)}, {0, 0, 0, 0}, u"", false},
        SingleCase{"LonePrintScreenReleaseFillsAllFourBytes", {Up(KEY_SYSRQ, 0)}, {Prnt, 0, Prnt, Rel},
                   u"Prnt Scrn", true},
        SingleCase{"KeyWithoutDeviceCodeIsNamedButCannotBeStored", {Down(KEY_KPEQUAL, 0), Up(KEY_KPEQUAL, 0)},
                   {0, 0, 0, 0}, u"Num = (cannot be sent by the keypad)", false},
        SingleCase{"UnknownKeyIsDropped", {Stroke{0, 0x00600001u, 0}, Stroke{0, 0xC0600001u, 0}}, {0, 0, 0, 0},
                   u"", false}),
    [](const testing::TestParamInfo<SingleCase>& i) { return std::string(i.param.name); });

TEST(SingleKey, StoredAsPressThenReleaseMarkedLastKeepingTheInterval) {
  CaptureState s;
  s.CaptureTarget = CaptureTargetSingleKey;
  const Stroke d = Down(KEY_A, 0);
  HandleKeyHookEvent(s, d.virtualKey, d.flags, d.tick);
  // Only a press is fed, yet the action holds press and release of A. The release byte is flagged
  // release and last (0xC0), and the kind byte and the interval 15 passed in are set.
  KeyAction want{};
  want[0] = A, want[2] = A, want[3] = 0xC0, want[KindByte] = SingleKeyKind, want[IntervalByte] = 15;
  EXPECT_EQ(SingleKeyActionOf(s, 15), want);
  EXPECT_EQ(s.LastKeyEvent.name, u"A");
}

TEST(SingleKey, ClearForgetsTheCapturedKey) {
  CaptureState s;
  s.CaptureTarget = CaptureTargetInsertKey;
  const Stroke d = Down(KEY_B, 0);
  HandleKeyHookEvent(s, d.virtualKey, d.flags, d.tick);
  ASSERT_TRUE(SingleKeyCaptured(s));
  // Clearing leaves nothing captured, an empty label and every byte zero.
  ClearSingleKey(s);
  EXPECT_FALSE(SingleKeyCaptured(s));
  EXPECT_EQ(SingleKeyLabel(s), u"");
  EXPECT_EQ(s.SingleKeyEvents, (std::array<std::uint8_t, EventBytes>{}));
}

}  // namespace

// A key the keypad's tables do not know arrives by name: the single key dialog shows it as
// one that cannot be sent and drops the key caught before; a recording skips it, saying so.
TEST(ForeignKeys, AreSaidNeverDroppedOrReplacedSilently) {
  // Flags for a press and a release with scan code 0, which no table places, and for a press of
  // the A key.
  const std::uint32_t press = KeystrokeFlags(Keystroke::Press, 0, false);
  const std::uint32_t release = KeystrokeFlags(Keystroke::Release, 0, false);
  const std::uint32_t aPress = KeystrokeFlags(Keystroke::Press, 0x1E, false);
  CaptureState s;
  s.CaptureTarget = CaptureTargetSingleKey;
  // A sendable key is caught first, so the test can show it being replaced.
  HandleKeyHookEvent(s, 'A', aPress, 1);
  ASSERT_TRUE(SingleKeySendable(s));
  // A key known only by the name passed last is decoded and replaces the capture. The capture
  // keeps no bytes, and its label marks the name as unsendable.
  KeystrokeOutcome o = HandleKeyHookEvent(s, 0, press, 2, {}, UsKeyNames(), u"Volume Mute");
  EXPECT_TRUE(o.decoded && o.singleKeyChanged);
  EXPECT_TRUE(SingleKeyCaptured(s));
  EXPECT_FALSE(SingleKeySendable(s));
  EXPECT_EQ(SingleKeyLabel(s), u"Volume Mute (cannot be sent by the keypad)");
  EXPECT_EQ(s.SingleKeyEvents, (std::array<std::uint8_t, EventBytes>{}));
  // Its release leaves the capture as it was.
  o = HandleKeyHookEvent(s, 0, release, 3, {}, UsKeyNames(), u"Volume Mute");
  EXPECT_FALSE(o.singleKeyChanged);
  // A sendable key after it is captured again with its bytes.
  HandleKeyHookEvent(s, 'A', aPress, 4);
  EXPECT_TRUE(SingleKeySendable(s));   // a sendable key after it is taken again

  s.CaptureTarget = CaptureTargetMacro;
  StartRecording(s);
  // In a recording the same kind of key is skipped and reported by its name, and no line is added.
  o = HandleKeyHookEvent(s, 0, press, 5, {}, UsKeyNames(), u"Calculator");
  EXPECT_TRUE(o.skippedNotSendable);
  EXPECT_EQ(o.keyName, u"Calculator");
  EXPECT_EQ(o.linesAdded, 0);
  EXPECT_EQ(s.EventList.LineCount(), 0u);
  // Without a name an unknown key stays what it was: nothing.
  EXPECT_FALSE(HandleKeyHookEvent(s, 0, press, 6).decoded);
}
