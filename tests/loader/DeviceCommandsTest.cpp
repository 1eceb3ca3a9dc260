// --last-sent and --list-devices, run in-process over a record folder and a fake device list.

#include <gtest/gtest.h>

#include <cstdio>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "loader/DeviceCommands.h"
#include "FakeDeviceList.h"
#include "GzipFixture.h"
#include "profile/ProfileFile.h"
#include "ProfileFixture.h"
#include "QtPrinters.h"
#include "download/SentRecord.h"

using namespace v72;
using namespace v72::transfer;

namespace {

struct Captured {
  int status;
  QByteArray out;
  QByteArray err;
};

// Rewinds first because the command left the position at the end. Reads in 4096-byte chunks until
// fread returns 0, then closes the file, which removes a tmpfile, so each FILE is read once.
QByteArray Slurp(std::FILE* f) {
  QByteArray b;
  std::rewind(f);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.append(buf, static_cast<qsizetype>(n));
  std::fclose(f);
  return b;
}

// Gives the command two temporary files in place of stdout and stderr, then returns its status
// with everything written to each.
template <typename F>
Captured Capture(F run) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = run(out, err);
  return {status, Slurp(out), Slurp(err)};
}

// A fixed UTC instant plus `second`. Records kept at 1, 2 and 3 seconds therefore have a known
// order.
QDateTime At(int second) { return QDateTime(QDate(2026, 12, 12), QTime(13, 0, 0).addSecs(second), Qt::UTC); }

// Key 2 taps A (01 02 01 C0, play once, 1.5 s); laid out by hand.
KeyProfile TapAOnKey2() {
  // Action and code index 1 are printed as "Key 2": keys[1] in the JSON below is that key.
  KeyProfile p;
  const std::vector<std::uint8_t> tap = {0x01, 0x02, 0x01, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x0F};
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(ParseProfile(fixture::ProfileBytes().action(1, tap).displayText(1, u"Tap A").code(1, 2).bytes(), p, nullptr));
  return p;
}

// Three copies go to two targets. Only the newest copy per target may be shown, so /p/old.V72 must
// not appear anywhere.
TEST(LastSent, EachTargetsNewestCopyWithItsKeys) {
  QTemporaryDir dir;
  const SentRecord record(dir.filePath("sent"));
  QString message;
  ASSERT_TRUE(record.Keep(KeyProfile{}, {}, "keypad /dev/hidraw3", "/p/old.V72", At(1), message));
  ASSERT_TRUE(record.Keep(TapAOnKey2(), {}, "keypad /dev/hidraw3", "/p/new.V72", At(2), message));
  // An empty source path is printed as "(unsaved profile)".
  ASSERT_TRUE(record.Keep(KeyProfile{}, {}, "simulated keypad /tmp/k.bin", "", At(3), message));

  LoaderOptions options;
  options.lastSent = true;
  const Captured text = Capture([&](std::FILE* o, std::FILE* e) { return RunLastSentCommand(options, record, o, e); });
  EXPECT_EQ(text.status, ExitOk);
  EXPECT_TRUE(text.err.isEmpty()) << text.err.toStdString();
  // Newest first: the simulated keypad, then the keypad with the newer of its two.
  const qsizetype sim = text.out.indexOf("Target: simulated keypad /tmp/k.bin\n");
  const qsizetype hid = text.out.indexOf("Target: keypad /dev/hidraw3\n");
  ASSERT_GE(sim, 0);
  ASSERT_GT(hid, sim);
  EXPECT_TRUE(text.out.contains("From: (unsaved profile)\n"));
  EXPECT_TRUE(text.out.contains("From: /p/new.V72\n"));
  EXPECT_FALSE(text.out.contains("/p/old.V72"));
  // The text form shows the time in local time, while the JSON below gives it in UTC with
  // milliseconds.
  EXPECT_TRUE(text.out.contains("Sent: " + At(2).toLocalTime().toString(Qt::ISODate).toUtf8() + "\n"));
  EXPECT_TRUE(text.out.mid(hid).contains("  Key 2: \"Tap A\" (assign code 2)\n"
                                         "    play once, interval 1.5 s\n"
                                         "      A  press\n"
                                         "      0.2\n"
                                         "      A  release\n"
                                         "      0.0  (last)\n"
                                         "  Key 3: \"Normal\" (assign code 0)\n"))
      << text.out.toStdString();
  // 30 lines is 2 targets × 15 keys, with mode 0 keys only.
  EXPECT_EQ(text.out.count("  Key "), 30);   // 15 keys per target, mode 0 only
  EXPECT_FALSE(text.out.contains("Mode 1"));

  options.json = true;
  const Captured json = Capture([&](std::FILE* o, std::FILE* e) { return RunLastSentCommand(options, record, o, e); });
  EXPECT_EQ(json.status, ExitOk);
  // Targets are listed newest first, so targets[1] is the keypad copy from second 2.
  const QJsonArray targets = QJsonDocument::fromJson(json.out).object()["targets"].toArray();
  ASSERT_EQ(targets.size(), 2);
  const QJsonObject keypad = targets[1].toObject();
  EXPECT_EQ(keypad["target"].toString(), "keypad /dev/hidraw3");
  EXPECT_EQ(keypad["time"].toString(), "2026-12-12T13:00:02.000Z");
  EXPECT_EQ(keypad["source"].toString(), "/p/new.V72");
  EXPECT_TRUE(keypad["copy"].toString().startsWith(dir.filePath("sent/")));
  const QJsonArray keys = keypad["keys"].toArray();
  ASSERT_EQ(keys.size(), 15);
  EXPECT_EQ(keys[1].toObject()["display_text"].toString(), "Tap A");
  // The action is shown as lowercase hex: 4 bytes, then 28 zero bytes as 56 zeros, then a00f,
  // which is 34 bytes in all.
  EXPECT_EQ(keys[1].toObject()["bytes"].toString(), "010201c0" + QString(56, '0') + "a00f");
  // The JSON counts two events, while the text form prints those two with the delays between them.
  EXPECT_EQ(keys[1].toObject()["events"].toArray().size(), 2);
}

TEST(LastSent, NothingYetAndAnUnreadableCopy) {
  QTemporaryDir dir;
  const SentRecord record(dir.filePath("sent"));
  LoaderOptions options;
  options.lastSent = true;
  Captured c = Capture([&](std::FILE* o, std::FILE* e) { return RunLastSentCommand(options, record, o, e); });
  EXPECT_EQ(c.status, ExitOk);
  EXPECT_EQ(c.out, "Nothing has been sent yet (the record is kept in " + dir.filePath("sent").toUtf8() + ").\n");

  QString message;
  ASSERT_TRUE(record.Keep(KeyProfile{}, {}, "keypad", "/p/a.V72", At(1), message));
  // Last() is the newest entry. Overwriting its copy with non-gzip bytes makes decompression fail
  // with zlib's header message.
  QFile copy(record.Last()->profilePath);
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write("not a profile");
  copy.close();
  c = Capture([&](std::FILE* o, std::FILE* e) { return RunLastSentCommand(options, record, o, e); });
  EXPECT_EQ(c.status, ExitOk);
  // The damaged copy is named with the reason; nothing good is left to show.
  EXPECT_EQ(c.err, "V72CmdLoader: Skipped the damaged sent copy " + record.Last()->profilePath.toUtf8() +
                       ": the compressed copy is damaged (incorrect header check)\n");
  EXPECT_EQ(c.out, "No sent copy could be read (the record is kept in " + dir.filePath("sent").toUtf8() + ").\n");
  options.json = true;
  c = Capture([&](std::FILE* o, std::FILE* e) { return RunLastSentCommand(options, record, o, e); });
  // With no readable copy, the JSON form prints an empty targets array.
  EXPECT_EQ(c.out, "{\"targets\":[]}\n");
}

// Paths and device names come from outside (a file name, a USB descriptor): what would act on
// the terminal is shown escaped, never written raw.
TEST(LastSent, OutsideTextsReachTheTerminalEscaped) {
  QTemporaryDir dir;
  const SentRecord record(dir.filePath("sent"));
  QString message;
  ASSERT_TRUE(record.Keep(KeyProfile{}, {}, "keypad\x1b[2J", "/p/\x1b]0;x\x07\nFake line.V72", At(1), message));
  LoaderOptions options;
  options.lastSent = true;
  const Captured c = Capture([&](std::FILE* o, std::FILE* e) { return RunLastSentCommand(options, record, o, e); });
  EXPECT_FALSE(c.out.contains('\x1b'));
  EXPECT_TRUE(c.out.contains("Target: keypad\\u001b[2J\n")) << c.out.toStdString();
  EXPECT_TRUE(c.out.contains("From: /p/\\u001b]0;x\\u0007\\u000aFake line.V72\n")) << c.out.toStdString();
}

// One damaged copy hides none older: the keypad's newest good copy still prints.
TEST(LastSent, ADamagedCopyIsSkippedForTheOlderGoodOne) {
  QTemporaryDir dir;
  const SentRecord record(dir.filePath("sent"));
  QString message;
  ASSERT_TRUE(record.Keep(TapAOnKey2(), {}, "keypad", "/p/good.V72", At(1), message));
  ASSERT_TRUE(record.Keep(KeyProfile{}, {}, "keypad", "/p/damaged.V72", At(2), message));
  const QString damaged = record.Last()->profilePath;
  QFile copy(damaged);
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // This is a valid gzip stream holding just 4 bytes. Decompression succeeds, so the copy is
  // rejected for its length rather than its header.
  copy.write(fixture::gzipStored(QByteArray(".\0V\0", 4)));
  copy.close();
  LoaderOptions options;
  options.lastSent = true;
  const Captured c = Capture([&](std::FILE* o, std::FILE* e) { return RunLastSentCommand(options, record, o, e); });
  EXPECT_EQ(c.status, ExitOk);
  EXPECT_EQ(c.err, "V72CmdLoader: Skipped the damaged sent copy " + damaged.toUtf8() +
                       ": the file ends after 4 bytes (a profile has 24698)\n");
  EXPECT_TRUE(c.out.contains("From: /p/good.V72\n")) << c.out.toStdString();
  EXPECT_TRUE(c.out.contains("Key 2: \"Tap A\""));
}

// The record's folder is the user's ($XDG_STATE_HOME): quoted escaped like any path.
TEST(LastSent, NothingYetNamesAHostileFolderEscaped) {
  QTemporaryDir dir;
  const QString hostile = dir.filePath(QString::fromUtf8("x\x1b[2J\ny\u2028\u202e"));
  const SentRecord record(hostile);
  LoaderOptions options;
  options.lastSent = true;
  const Captured c = Capture([&](std::FILE* o, std::FILE* e) { return RunLastSentCommand(options, record, o, e); });
  EXPECT_EQ(c.out, "Nothing has been sent yet (the record is kept in " + dir.path().toUtf8() +
                       "/x\\u001b[2J\\u000ay\\u2028\\u202e).\n");
}

// The fields, as the expected output shows, are vendor id, product id, node, name, usage page and
// interface.
const HidDeviceInfo kMouse{0x046d, 0xc077, "/dev/hidraw0", "USB Optical Mouse", 0x0001, 0};
const HidDeviceInfo kKeypad{0x1a2c, 0x0712, "/dev/hidraw4", "Norvex Veltrain 712", 0xFF00, 1};

// A device with no probe entry is listed as read-write. The keypad line is marked with "*". Only a
// present keypad that can be opened gives ExitOk; no keypad or a busy one gives ExitTransport.
TEST(ListDevices, IdsNodeAccessAndWhyNot) {
  struct Case {
    const char* name;
    std::vector<HidDeviceInfo> devices;
    std::map<std::string, NodeProbe> probes;
    int status;
    QByteArray out;
  };
  const Case cases[] = {
      {"none", {}, {}, ExitTransport,
       "No HID devices found.\n"
       "No Veltrain 712 keypad is plugged in (no HID device named \"Veltrain 712\")\n"},
      {"mouse only", {kMouse}, {}, ExitTransport,
       "  046d:c077  /dev/hidraw0  read-write  usage page 0001, interface 0  \"USB Optical Mouse\"\n"
       "No Veltrain 712 keypad is plugged in (no HID device named \"Veltrain 712\")\n"},
      {"keypad free", {kMouse, kKeypad}, {}, ExitOk,
       "  046d:c077  /dev/hidraw0  read-write  usage page 0001, interface 0  \"USB Optical Mouse\"\n"
       "* 1a2c:0712  /dev/hidraw4  read-write  usage page ff00, interface 1  \"Norvex Veltrain 712\"\n"
       "The keypad is at /dev/hidraw4 and can be opened.\n"},
      {"keypad busy", {kKeypad}, {{"/dev/hidraw4", {NodeAccess::Busy, {}}}}, ExitTransport,
       "* 1a2c:0712  /dev/hidraw4  busy  usage page ff00, interface 1  \"Norvex Veltrain 712\"\n"
       "The Veltrain 712 keypad at /dev/hidraw4 is busy: another program is using it, perhaps another "
       "download. Try again when it has finished.\n"},
  };
  for (const Case& c : cases) {
    FakeDeviceList list;
    list.devices = c.devices;
    list.probes = c.probes;
    // The list command is given only the output stream, so the second file is left unused.
    const Captured r = Capture([&](std::FILE* o, std::FILE*) { return RunListDevicesCommand(list, KeypadMatch{}, o); });
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
  }
}

// The rule path from list.rules.shipped must be quoted into the suggested cp command.
TEST(ListDevices, PermissionDeniedNamesTheNodeAndTheRule) {
  FakeDeviceList list;
  list.devices = {kKeypad};
  list.probes = {{"/dev/hidraw4", {NodeAccess::Denied, {}}}};
  list.rules.shipped = "/usr/local/lib/udev/rules.d/70-veltrain712.rules";
  const Captured r = Capture([&](std::FILE* o, std::FILE*) {
    return RunListDevicesCommand(list, KeypadMatch{true, 0x1a2c, 0x0712}, o);
  });
  EXPECT_EQ(r.status, ExitTransport);
  EXPECT_TRUE(r.out.startsWith("* 1a2c:0712  /dev/hidraw4  permission denied  "));
  EXPECT_TRUE(r.out.contains("plugged in at /dev/hidraw4, but this user may not open it. Install the udev rule: "
                             "'sudo cp /usr/local/lib/udev/rules.d/70-veltrain712.rules /etc/udev/rules.d/', run "
                             "'sudo udevadm control --reload', then unplug the keypad and plug it in again.\n"))
      << r.out.toStdString();
}

}  // namespace
