// Why the keypad cannot be opened, told through a fake device list: not plugged in, not
// this user's to open, busy; and the real node probe on plain files.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "padlink/DeviceList.h"
#include "FakeDeviceList.h"
#include "ScopedEnv.h"
#include "padlink/Transport.h"

using namespace v72::transfer;

namespace {

// Both keypad entries share ids and name and differ in node and in their last two fields.
// FindKeypads lists the 0xFF00 entry (hidraw4) ahead of the other one.
const HidDeviceInfo kMouse{0x046d, 0xc077, "/dev/hidraw0", "USB Optical Mouse", 0x0001, 0};
const HidDeviceInfo kKeypadKeys{0x1a2c, 0x0712, "/dev/hidraw3", "Norvex Veltrain 712", 0x0001, 0};
const HidDeviceInfo kKeypadVendor{0x1a2c, 0x0712, "/dev/hidraw4", "Norvex Veltrain 712", 0xFF00, 1};

// One table row: what the fake list reports (devices, each node's probe result, udev rule
// locations) and the match to use. Then the expected state, the chosen node and message fragments.
// Rows whose state is Available must have an empty message.
struct Case {
  const char* name;
  std::vector<HidDeviceInfo> devices;
  std::map<std::string, NodeProbe> probes;
  UdevRules rules;
  KeypadMatch match;
  KeypadState state;
  std::string node;
  std::vector<std::string> messageHas;
};

// gtest prints a parameter with this, so failures and listings name the row instead of dumping its
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Diagnosis : public testing::TestWithParam<Case> {
 protected:
  // A fresh fake list, built from the row and returned by value, so each test works on its own
  // copy.
  FakeDeviceList List() const {
    FakeDeviceList list;
    list.devices = GetParam().devices;
    list.probes = GetParam().probes;
    list.rules = GetParam().rules;
    return list;
  }
};

TEST_P(Diagnosis, SaysWhichCaseItIs) {
  const Case& c = GetParam();
  const FakeDeviceList list = List();
  const KeypadDiagnosis d = DiagnoseKeypad(list, c.match);
  EXPECT_EQ(d.state, c.state);
  EXPECT_EQ(d.node, c.node);
  // Fragments are checked one at a time so a failure shows the whole message and which fragment it
  // lacks.
  for (const std::string& part : c.messageHas) EXPECT_NE(d.message.find(part), std::string::npos) << d.message << "\n  lacks: " << part;
  if (c.state == KeypadState::Available) {
    EXPECT_EQ(d.message, "");
  }
}

// The transport's "cannot be opened" is the diagnosis; only a keypad that is not there at
// all lets auto fall back to the simulated keypad.
TEST_P(Diagnosis, TransportSaysTheSame) {
  const Case& c = GetParam();
  // Available rows name nodes such as /dev/hidraw3 that may exist on the machine, and opening one
  // would reach real hardware.
  if (c.state == KeypadState::Available) GTEST_SKIP() << "would open a real node";
  const FakeDeviceList list = List();
  // `found` starts true so the NotPlugged rows show that OpenHidKeypad sets it to false rather
  // than leaving it alone.
  bool found = true;
  const Opened o = OpenHidKeypad(list, c.match, found);
  EXPECT_FALSE(o.transport);
  EXPECT_EQ(o.error, DiagnoseKeypad(list, c.match).message);
  // `found` is false for every NotPlugged row, GoneWhileOpening included, whose node was listed
  // but went away during the probe.
  EXPECT_EQ(found, c.state != KeypadState::NotPlugged);
}

// auto: a keypad that is there but cannot be opened (no permission, busy, or refused by
// the HID library) is an error; only a keypad that is not there at all sends the download
// to the simulated keypad.
TEST_P(Diagnosis, AutoFallsBackToTheSimulatedKeypadOnlyWhenNoKeypadIsThere) {
  const Case& c = GetParam();
  if (c.match.byId) GTEST_SKIP() << "auto looks for the keypad by name";
  // An Available row runs here only when its node does not exist on this machine, so the open
  // fails without touching a device.
  if (!c.node.empty() && ::access(c.node.c_str(), F_OK) == 0) GTEST_SKIP() << "would open a real node";
  QTemporaryDir state;
  ASSERT_TRUE(state.isValid());
  // The simulated keypad's memory file goes under XDG_STATE_HOME. Pointing that at a temporary
  // directory fixes its path and lets the test check whether it was made.
  const ScopedEnv stateHome("XDG_STATE_HOME", state.path().toStdString().c_str());
  const std::string memory = state.filePath("veltrain712/keypad.bin").toStdString();
  const FakeDeviceList list = List();
  for (const char* value : {"auto", ""}) {
    const Opened o = OpenTransport(value, list);
    if (c.state == KeypadState::NotPlugged) {
      ASSERT_TRUE(o.transport) << o.error;
      EXPECT_EQ(o.transport->Target(), "simulated keypad " + memory);
      continue;
    }
    // The streamed text is evaluated only when the expectation fails, that is, only when a
    // transport exists to name.
    EXPECT_FALSE(o.transport) << "the download would go to " << o.transport->Target();
    EXPECT_NE(o.error, "");
    if (c.state != KeypadState::Available) EXPECT_EQ(o.error, DiagnoseKeypad(list, c.match).message);
    // For an Available row the node is missing, so the error comes from the open itself and names
    // the node, rather than coming from the diagnosis.
    if (c.state == KeypadState::Available) EXPECT_NE(o.error.find(c.node + " cannot be opened"), std::string::npos) << o.error;
    EXPECT_NE(::access(memory.c_str(), F_OK), 0) << "the simulated keypad was made";
  }
}

// kByName is default-constructed and matches by device name. kById sets byId and the 1a2c:0712
// ids.
const KeypadMatch kByName{};
const KeypadMatch kById{true, 0x1a2c, 0x0712};

// The rules pair holds the installed rule path first and the shipped one second. An empty
// installed path with a shipped one asks for a copy from the shipped path. An installed path
// instead says the rule is already there and points to reload, replug and seat.
INSTANTIATE_TEST_SUITE_P(
    Table, Diagnosis,
    testing::Values(
        Case{"NothingPlugged", {}, {}, {}, kByName, KeypadState::NotPlugged, "",
             {"No Veltrain 712 keypad is plugged in (no HID device named \"Veltrain 712\")"}},
        Case{"OnlyAMouse", {kMouse}, {}, {}, kByName, KeypadState::NotPlugged, "", {"No Veltrain 712 keypad is plugged in"}},
        Case{"NoDeviceWithTheIds", {kMouse}, {}, {}, kById, KeypadState::NotPlugged, "",
             {"no HID device with the ids 1a2c:0712"}},
        Case{"ThereAndFree", {kMouse, kKeypadKeys}, {}, {}, kByName, KeypadState::Available, "/dev/hidraw3", {}},
        Case{"TheVendorInterfaceIsTheOne", {kKeypadKeys, kKeypadVendor}, {}, {}, kById, KeypadState::Available,
             "/dev/hidraw4", {}},
        Case{"NotThisUsersWithTheShippedRule",
             {kKeypadVendor}, {{"/dev/hidraw4", {NodeAccess::Denied, {}}}},
             {"", "/opt/veltrain712/lib/udev/rules.d/70-veltrain712.rules"}, kByName, KeypadState::NoPermission,
             "/dev/hidraw4",
             {"plugged in at /dev/hidraw4, but this user may not open it",
              "sudo cp /opt/veltrain712/lib/udev/rules.d/70-veltrain712.rules /etc/udev/rules.d/",
              "sudo udevadm control --reload", "unplug the keypad and plug it in again"}},
        Case{"NotThisUsersRuleNowhere",
             {kKeypadKeys}, {{"/dev/hidraw3", {NodeAccess::Denied, {}}}}, {}, kByName, KeypadState::NoPermission,
             "/dev/hidraw3",
             {"/dev/hidraw3", "70-veltrain712.rules", "/etc/udev/rules.d", "sudo udevadm control --reload",
              "plug it in again"}},
        Case{"NotThisUsersThoughTheRuleIsInstalled",
             {kKeypadKeys}, {{"/dev/hidraw3", {NodeAccess::Denied, {}}}},
             {"/etc/udev/rules.d/70-veltrain712.rules", ""}, kByName, KeypadState::NoPermission, "/dev/hidraw3",
             {"The udev rule /etc/udev/rules.d/70-veltrain712.rules is installed", "udevadm control --reload",
              "plug it in again", "seat"}},
        Case{"Busy", {kKeypadVendor}, {{"/dev/hidraw4", {NodeAccess::Busy, {}}}}, {}, kByName, KeypadState::Busy,
             "/dev/hidraw4", {"The Veltrain 712 keypad at /dev/hidraw4 is busy"}},
        Case{"OtherError", {kKeypadKeys}, {{"/dev/hidraw3", {NodeAccess::Failed, "Input/output error"}}}, {},
             kByName, KeypadState::Failed, "/dev/hidraw3",
             {"The Veltrain 712 keypad at /dev/hidraw3 cannot be opened: Input/output error"}},
        Case{"GoneWhileOpening", {kKeypadKeys}, {{"/dev/hidraw3", {NodeAccess::Gone, {}}}}, {}, kByName,
             KeypadState::NotPlugged, "/dev/hidraw3", {"went away", "plug it in again"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// `other` has the keypad's ids but another name, so only the by-ids search includes it, after both
// keypad entries. In both searches hidraw4 comes before hidraw3, though the list holds them in the
// opposite order.
TEST(FindKeypads, ByNameOrByIdsVendorInterfaceFirst) {
  FakeDeviceList list;
  const HidDeviceInfo other{0x1a2c, 0x0712, "/dev/hidraw7", "Something Else", 0x000C, 2};
  list.devices = {kMouse, kKeypadKeys, other, kKeypadVendor};
  std::vector<std::string> nodes;
  for (const HidDeviceInfo& d : FindKeypads(list, kByName)) nodes.push_back(d.node);
  EXPECT_EQ(nodes, (std::vector<std::string>{"/dev/hidraw4", "/dev/hidraw3"}));
  nodes.clear();
  for (const HidDeviceInfo& d : FindKeypads(list, kById)) nodes.push_back(d.node);
  EXPECT_EQ(nodes, (std::vector<std::string>{"/dev/hidraw4", "/dev/hidraw3", "/dev/hidraw7"}));
}

TEST(AccessWord, ForEachCase) {
  EXPECT_EQ(AccessWord({NodeAccess::ReadWrite, {}}), "read-write");
  EXPECT_EQ(AccessWord({NodeAccess::Denied, {}}), "permission denied");
  EXPECT_EQ(AccessWord({NodeAccess::Busy, {}}), "busy");
  EXPECT_EQ(AccessWord({NodeAccess::Gone, {}}), "gone");
  // Failed is the one case whose word includes the probe's own error text, in parentheses.
  EXPECT_EQ(AccessWord({NodeAccess::Failed, "No such device"}), "cannot be opened (No such device)");
}

// The system probe on plain files stands for a node: free, held by a download's lock,
// missing, and (for a user other than root) not writable.
TEST(SystemProbe, FreeLockedMissingDenied) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string node = dir.filePath("hidraw9").toStdString();
  // A plain file opened read-write stands in for a hidraw node.
  const int fd = ::open(node.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  const std::unique_ptr<DeviceList> list = SystemDeviceList();
  EXPECT_EQ(list->Probe(node).access, NodeAccess::ReadWrite);

  // The lock is taken on this test's own descriptor. The probe opens the file separately, so it
  // sees another holder and reports Busy. Once the lock is released, the node reads ReadWrite
  // again.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(list->Probe(node).access, NodeAccess::Busy);
  ::flock(fd, LOCK_UN);
  EXPECT_EQ(list->Probe(node).access, NodeAccess::ReadWrite);
  ::close(fd);

  // A path that does not exist is reported as Gone, the same as a keypad unplugged mid-open.
  EXPECT_EQ(list->Probe(node + ".missing").access, NodeAccess::Gone);

  // Root passes file mode checks, so a read-only mode denies only other users.
  if (::geteuid() != 0) {
    ::chmod(node.c_str(), 0400);
    EXPECT_EQ(list->Probe(node).access, NodeAccess::Denied);
  }
}

}  // namespace

namespace {

// Only "hid:" followed by two hex ids, in either case ("1A2C" gives 0x1a2c), matches by ids. Null,
// empty, "auto", bare "hid", bad hex and sim values all fall back to matching by name.
TEST(KeypadMatchOf, IdsOnlyFromAValidHidValue) {
  struct Case {
    const char* value;
    bool byId;
    std::uint16_t vendor, product;
  };
  const Case cases[] = {{nullptr, false, 0, 0},          {"", false, 0, 0},
                        {"auto", false, 0, 0},           {"hid", false, 0, 0},
                        {"hid:1A2C:0712", true, 0x1a2c, 0x0712}, {"hid:zz:0712", false, 0, 0},
                        {"sim:/tmp/k.bin", false, 0, 0}};
  for (const Case& c : cases) {
    const KeypadMatch m = KeypadMatchOf(c.value);
    // A null value is printed as "null" because streaming a null char pointer is undefined.
    EXPECT_EQ(m.byId, c.byId) << (c.value ? c.value : "null");
    if (c.byId) {
      EXPECT_EQ(m.vendor, c.vendor);
      EXPECT_EQ(m.product, c.product);
    }
  }
}

}  // namespace
