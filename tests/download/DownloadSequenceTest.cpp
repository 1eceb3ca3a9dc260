/*
 * Checks that a DownloadSequence, given the image BuildDeviceImage makes from a KeyProfile, sends
 * one seven-byte write report per tick: the byte 3, a little-endian keypad address, then four
 * image bytes, 135 reports in all, which are 15 keys of mode 0 in 9 chunks each. A local map of
 * keypad addresses (FirstAddress) and a profile whose bytes all differ let every report be
 * predicted on its own and compared. The fixture's Recorder stands in for the transport: it keeps
 * each report and refuses chosen report numbers, so the gauge, completion, stop and restart, and
 * lost-report counts can be checked. The last tests pin the address map, the image layout, and
 * what HoldingsOf says after a stop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "profile/DefaultKeys.h"
#include "download/DeviceImage.h"
#include "download/DownloadSequence.h"
#include "profile/KeyProfile.h"

using namespace v72;

namespace {

// The keypad's map, written out independently of the code under test: keys 0..6 from 4,
// 7..13 from 260, 14 at 516, 34 bytes apart within a block.
int FirstAddress(int key) {
  // Key 3 gives 4 + 102 = 106, and key 8 gives 260 + 34 = 294, matching the documented table in
  // the DeviceImage test.
  if (key < 7) return 4 + 34 * key;
  if (key < 14) return 260 + 34 * (key - 7);
  // Key 14 is alone in the third 256-byte block, at its base 512 plus the 4 spare bytes.
  return 516;
}

// Each key goes out as 9 chunks of 4 from its first address.
std::vector<int> ExpectedAddresses() {
  std::vector<int> out;
  for (int key = 0; key < KeyCount; ++key)
    for (int chunk = 0; chunk < 9; ++chunk) out.push_back(FirstAddress(key) + 4 * chunk);
  return out;
}

// The report the keypad should get for chunk `chunk` of `key`: the key's own 34 bytes, then
// the first two bytes of the next record in mode-major order (key 14 → mode 1 key 0).
WriteReport ExpectedReport(const KeyProfile& p, int key, int chunk) {
  const int address = FirstAddress(key) + 4 * chunk;
  // Byte 1 is the low and byte 2 the high byte of the address: 548 gives 0x24, 0x02.
  WriteReport r{3, static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>(address >> 8)};
  for (int i = 0; i < 4; ++i) {
    const int byte = 4 * chunk + i;
    // Only chunk 8 crosses the 34-byte boundary: bytes 32 and 33 come from this key, and bytes 34
    // and 35 are bytes 0 and 1 of keySlots[key + 1]. For key 14 that index is 15, the first key of
    // mode 1, which holds only because the slots are mode-major.
    r[3 + i] = byte < 34 ? p.keySlots[key].action[byte] : p.keySlots[key + 1].action[byte - 34];
  }
  return r;
}

// Undoes the packing in ExpectedReport, low byte at index 1 and high byte at index 2.
int AddressOf(const WriteReport& r) { return r[1] | (r[2] << 8); }

// Every byte of every slot different from its neighbours and from the same byte of other slots.
KeyProfile MarkedProfile() {
  KeyProfile p;
  for (int r = 0; r < SlotCount; ++r)
    for (int j = 0; j < 34; ++j) p.keySlots[r].action[j] = static_cast<std::uint8_t>((r * 34 + j) % 251 + 1);
  return p;
}

struct Recorder {
  std::vector<WriteReport> sent;
  std::set<int> failAt;   // 1-based report numbers the "keypad" does not take
  // The lambda keeps `this`, so the Recorder must outlive each sender it gives out. A refused
  // report is still stored first, so lost reports appear in sent in their place.
  ReportSender Sender() {
    return [this](const WriteReport& r) {
      sent.push_back(r);
      return failAt.count(static_cast<int>(sent.size())) == 0;
    };
  }
};

class DownloadSequenceTest : public ::testing::Test {
 protected:
  // Sets the image and then calls StartDownload, which the restart test shows resets the gauge and
  // the count. The default argument downloads a fresh profile.
  void Start(const KeyProfile& p = KeyProfile{}) {
    seq.SetImage(BuildDeviceImage(p));
    seq.StartDownload();
  }
  // Ticks `n` times; returns how many of them reported completion.
  int Tick(int n) {
    int completions = 0;
    const ReportSender send = rec.Sender();
    // Counting the true answers lets a test check that exactly one tick, the last, reports
    // completion.
    for (int i = 0; i < n; ++i) completions += seq.DownloadTick(send) ? 1 : 0;
    return completions;
  }
  // Every report holds its key's chunk, in key and chunk order.
  void ExpectAllReportsOf(const KeyProfile& p) {
    // Report 9 * key + chunk: key 7 chunk 0 is index 63, and key 14 chunk 0 is 126, as in the
    // named cases.
    ASSERT_EQ(rec.sent.size(), 135u);
    for (int key = 0; key < KeyCount; ++key)
      for (int chunk = 0; chunk < 9; ++chunk)
        EXPECT_EQ(rec.sent[static_cast<std::size_t>(9 * key + chunk)], ExpectedReport(p, key, chunk))
            << "key " << key << " chunk " << chunk;
  }

  DownloadSequence seq;
  Recorder rec;
};

// --- Single reports named by the keypad's documentation ---------------------------------

enum class Profile { Fresh, DefaultOnKey0 };

struct ReportCase {
  const char* name;
  Profile profile;
  int index;   // 0-based report number
  WriteReport expected;
  // Lets gtest print a failing case by its name instead of its raw bytes.
  friend void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }
};

class NamedReport : public DownloadSequenceTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(NamedReport, HasTheDocumentedBytes) {
  const ReportCase& c = GetParam();
  KeyProfile p;
  // Only mode 0 key 0 changes; its expected bytes come from the documented cases below, not from
  // this code.
  if (c.profile == Profile::DefaultOnKey0) p.Slot(0, 0).action = SingleKeyAction(0x02);
  Start(p);
  Tick(DownloadReportCount);
  ASSERT_EQ(rec.sent.size(), static_cast<std::size_t>(DownloadReportCount));
  EXPECT_EQ(rec.sent[static_cast<std::size_t>(c.index)], c.expected);
}

// Key7First is index 63 = 9 * 7 at address 260 = 0x0104, Key14First is index 126 at 516 = 0x0204,
// and Last is index 134 at 548 = 0x0224; the lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Download, NamedReport,
    ::testing::Values(
        ReportCase{"FreshFirst", Profile::Fresh, 0, {0x03, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}},
        // Bytes 32, 33 of key 0 (kind A0, interval 0), then bytes 0, 1 of key 1.
        ReportCase{"FreshNinth", Profile::Fresh, 8, {0x03, 0x24, 0x00, 0xA0, 0x00, 0x00, 0x00}},
        ReportCase{"DefaultKey0First", Profile::DefaultOnKey0, 0, {0x03, 0x04, 0x00, 0x02, 0x00, 0x02, 0xC0}},
        ReportCase{"DefaultKey0Ninth", Profile::DefaultOnKey0, 8, {0x03, 0x24, 0x00, 0xA3, 0x00, 0x00, 0x00}},
        ReportCase{"Key7First", Profile::Fresh, 63, {0x03, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00}},
        ReportCase{"Key14First", Profile::Fresh, 126, {0x03, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00}},
        ReportCase{"Last", Profile::Fresh, 134, {0x03, 0x24, 0x02, 0xA0, 0x00, 0x00, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The whole sequence -------------------------------------------------------------------

TEST_F(DownloadSequenceTest, Sends135ReportsAtTheMappedAddressesWithTheKeysBytes) {
  const KeyProfile p = MarkedProfile();
  Start(p);
  // A result of 1 means only one of the 135 ticks, the final one, reported completion.
  EXPECT_EQ(Tick(DownloadReportCount), 1);
  ExpectAllReportsOf(p);

  // The documented run of addresses: 4, 8, ..., 36, 38, 42, ..., 548.
  std::vector<int> addresses;
  for (const WriteReport& r : rec.sent) addresses.push_back(AddressOf(r));
  EXPECT_EQ(addresses, ExpectedAddresses());
  // After 36 (key 0's ninth chunk) the step is 2, not 4, because key 1 begins 34 bytes after key
  // 0, at 38.
  EXPECT_EQ(std::vector<int>(addresses.begin(), addresses.begin() + 11),
            (std::vector<int>{4, 8, 12, 16, 20, 24, 28, 32, 36, 38, 42}));
  // 548 = 516 + 4 * 8, key 14's ninth chunk, which also covers 550 and 551.
  EXPECT_EQ(addresses.back(), 548);
  // Never the 4 spare bytes at the start of a block.
  for (int a : addresses) EXPECT_GE(a % 256, 4) << a;
}

TEST_F(DownloadSequenceTest, OfModes1And2OnlyBytes0And1OfMode1Key0AreSentAt550) {
  KeyProfile p;   // mode 0 fresh: never contains 0xEE
  for (int mode = 1; mode < ModeCount; ++mode)
    for (int key = 0; key < KeyCount; ++key) p.Slot(mode, key).action.fill(0xEE);
  p.Slot(1, 0).action[0] = 0x5A;
  p.Slot(1, 0).action[1] = 0x5B;
  Start(p);
  Tick(DownloadReportCount);
  ASSERT_EQ(rec.sent.size(), 135u);

  const WriteReport& last = rec.sent.back();
  EXPECT_EQ(AddressOf(last), 548);
  EXPECT_EQ(last[5], 0x5A);   // address 550
  EXPECT_EQ(last[6], 0x5B);   // address 551
  for (const WriteReport& r : rec.sent)
    for (int i = 3; i < 7; ++i) EXPECT_NE(r[i], 0xEE) << "address " << AddressOf(r) + i - 3;
}

TEST_F(DownloadSequenceTest, GaugeClimbsBy2To270AndOnlyTheLastTickCompletes) {
  Start();
  EXPECT_EQ(seq.GaugeValue, 0);
  // The maximum is 2 per report, 2 * 135 = 270, and it is set as soon as StartDownload returns.
  EXPECT_EQ(seq.GaugeMaximum, 270);
  const ReportSender send = rec.Sender();
  for (int i = 1; i <= DownloadReportCount; ++i) {
    // DownloadTick answers true only on tick 135, and each tick moves the gauge by 2.
    EXPECT_EQ(seq.DownloadTick(send), i == DownloadReportCount) << "tick " << i;
    EXPECT_EQ(seq.GaugeValue, 2 * i) << "tick " << i;
  }
  EXPECT_EQ(seq.GaugeMaximum, 270);
  EXPECT_TRUE(seq.Complete());
  EXPECT_FALSE(seq.Running());
  // Succeeded is true here because no report was refused; the LostReports cases show it false
  // otherwise.
  EXPECT_TRUE(seq.Succeeded());
  EXPECT_EQ(seq.ReportsSent, 135);
  EXPECT_EQ(seq.ReportsLost, 0);
}

TEST_F(DownloadSequenceTest, TicksAfterCompletionSendNothing) {
  Start();
  Tick(DownloadReportCount);
  // Ticks after the end return false and neither send nor move the gauge.
  EXPECT_EQ(Tick(10), 0);
  EXPECT_EQ(rec.sent.size(), 135u);
  EXPECT_EQ(seq.GaugeValue, 270);
  EXPECT_TRUE(seq.Succeeded());
}

TEST_F(DownloadSequenceTest, WriteEnableOffSendsNothingButTheGaugeStillRunsTo270) {
  Start();
  // Turned off after the start, the flag keeps the pace and the gauge but never calls the sender,
  // so nothing is counted as lost.
  seq.WriteEnable = false;
  EXPECT_EQ(Tick(DownloadReportCount), 1);
  EXPECT_TRUE(rec.sent.empty());
  EXPECT_EQ(seq.GaugeValue, 270);
  EXPECT_TRUE(seq.Complete());
  EXPECT_EQ(seq.ReportsLost, 0);
}

TEST_F(DownloadSequenceTest, NothingIsSentBeforeAStart) {
  // An image alone, with no StartDownload, leaves the sequence idle.
  seq.SetImage(BuildDeviceImage(KeyProfile{}));
  EXPECT_EQ(Tick(5), 0);
  EXPECT_TRUE(rec.sent.empty());
}

TEST_F(DownloadSequenceTest, StopAfter20TicksStopsThereAndARestartBeginsAgainAtAddress4) {
  Start();
  Tick(20);
  // The stop freezes the gauge at 20 * 2 = 40, and later ticks do nothing.
  seq.StopDownload();
  EXPECT_EQ(Tick(50), 0);
  ASSERT_EQ(rec.sent.size(), 20u);
  // Report 20 is key 2 chunk 1, at FirstAddress(2) + 4 = 76.
  EXPECT_EQ(AddressOf(rec.sent.back()), ExpectedAddresses()[19]);
  EXPECT_EQ(seq.GaugeValue, 40);
  EXPECT_FALSE(seq.Running());
  EXPECT_FALSE(seq.Succeeded());

  rec.sent.clear();
  // No new SetImage here: the image set before is sent again from its first report.
  seq.StartDownload();
  EXPECT_EQ(seq.GaugeValue, 0);
  EXPECT_EQ(seq.ReportsSent, 0);
  EXPECT_EQ(Tick(DownloadReportCount), 1);
  ASSERT_EQ(rec.sent.size(), 135u);
  EXPECT_EQ(rec.sent.front(), (WriteReport{3, 4, 0, 0, 0, 0, 0}));
  EXPECT_EQ(AddressOf(rec.sent.back()), 548);
  EXPECT_EQ(seq.GaugeValue, 270);
  EXPECT_TRUE(seq.Succeeded());
}

// --- Reports the transport did not deliver ------------------------------------------------

struct LossCase {
  const char* name;
  std::set<int> failAt;
  friend void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }
};

class LostReports : public DownloadSequenceTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LostReports, AreCountedWhileTheSequenceKeepsItsOrderAndPace) {
  const KeyProfile p = MarkedProfile();
  // Set before the start, so even the first report can be refused.
  rec.failAt = GetParam().failAt;
  Start(p);
  EXPECT_EQ(Tick(DownloadReportCount), 1);

  ExpectAllReportsOf(p);
  EXPECT_EQ(seq.ReportsSent, 135);
  // A refused report is counted in ReportsLost and still in ReportsSent; the sequence neither
  // retries it nor stops.
  EXPECT_EQ(seq.ReportsLost, static_cast<int>(GetParam().failAt.size()));
  EXPECT_EQ(seq.GaugeValue, 270);
  EXPECT_TRUE(seq.Complete());
  // One lost report is enough to make Succeeded false while Complete stays true.
  EXPECT_FALSE(seq.Succeeded());
}

// The numbers 1..135, so every report is refused in the All case.
std::set<int> AllReports() {
  std::set<int> s;
  for (int i = 1; i <= DownloadReportCount; ++i) s.insert(i);
  return s;
}

// Case numbers are 1-based: 64 and 127 are the first reports of keys 7 and 14 (0-based indices 63
// and 126).
INSTANTIATE_TEST_SUITE_P(
    Download, LostReports,
    ::testing::Values(LossCase{"First", {1}}, LossCase{"Tenth", {10}}, LossCase{"Last", {135}},
                      LossCase{"Key7FirstAndKey14First", {64, 127}}, LossCase{"All", AllReports()}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The address map used to read the keypad back -----------------------------------------

TEST(DeviceImage, KeyAddressesFollowTheMapAndPointAtTheKeysImageRecord) {
  // Each entry equals FirstAddress(key): 4 + 34k in the first block, 260 + 34(k - 7) in the
  // second, and 516 for key 14.
  const std::array<int, 15> documented{4, 38, 72, 106, 140, 174, 208, 260, 294, 328, 362, 396, 430, 464, 516};
  for (int key = 0; key < KeyCount; ++key) {
    EXPECT_EQ(KeyAddress(key), documented[static_cast<std::size_t>(key)]) << key;
    // The image holds the keys 34 bytes apart with no block gaps, so address 260 maps back to
    // offset 238 for key 7.
    EXPECT_EQ(ImageOffsetOfAddress(KeyAddress(key)), 34 * key) << key;
  }
}

TEST(DeviceImage, HoldsAll45SlotsModeMajor34BytesApart) {
  const KeyProfile p = MarkedProfile();
  const DeviceImage image = BuildDeviceImage(p);
  for (int mode = 0; mode < ModeCount; ++mode)
    for (int key = 0; key < KeyCount; ++key)
      EXPECT_TRUE(std::equal(p.Slot(mode, key).action.begin(), p.Slot(mode, key).action.end(),
                             image.begin() + 34 * (15 * mode + key)))
          << "mode " << mode << " key " << key;
}

}  // namespace

namespace {

// What a stopped download says the keypad holds, checked against a keypad memory the reports
// wrote: for every stopping point, each key's 34 bytes are all new, all old, or mixed exactly
// where the holdings say.
TEST(KeypadHoldings, SayWhatTheReportsLeftInTheKeypad) {
  const KeyProfile p = MarkedProfile();
  // stopAfter runs from 0 to 134, so each case stops before the download completes.
  for (int stopAfter = 0; stopAfter < DownloadReportCount; ++stopAfter) {
    DownloadSequence seq;
    seq.SetImage(BuildDeviceImage(p));
    seq.StartDownload();
    std::array<std::uint8_t, 768> memory;
    memory.fill(0);   // no byte the marked profile holds
    // Stores each report's four bytes at its address, as a keypad would, and always takes the
    // report.
    const ReportSender write = [&memory](const WriteReport& r) {
      for (int i = 0; i < 4; ++i) memory[static_cast<std::size_t>(AddressOf(r) + i)] = r[3 + i];
      return true;
    };
    for (int i = 0; i < stopAfter; ++i) seq.DownloadTick(write);
    seq.StopDownload();
    // Keys 1..newKeys should be fully written, and partKey is the one key written in part. After 9
    // reports key 1 is new, and key 2 already holds 2 new bytes from the overlap, so key 2 is the
    // part key.
    const KeypadHoldings h = HoldingsOf(seq);
    for (int key = 0; key < KeyCount; ++key) {
      int fresh = 0;
      for (int j = 0; j < 34; ++j)
        fresh += memory[static_cast<std::size_t>(FirstAddress(key) + j)] == p.keySlots[key].action[j] ? 1 : 0;
      // The holdings number keys from 1.
      const int k = key + 1;
      if (k <= h.newKeys)
        EXPECT_EQ(fresh, 34) << "after " << stopAfter << " reports, key " << k << " should be new";
      else if (k == h.partKey)
        EXPECT_TRUE(fresh > 0 && fresh < 34) << "after " << stopAfter << " reports, key " << k << " should be in part";
      else
        EXPECT_EQ(fresh, 0) << "after " << stopAfter << " reports, key " << k << " should be as it was";
    }
  }
}

}  // namespace
