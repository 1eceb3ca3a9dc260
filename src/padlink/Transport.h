#pragma once
// Where the transfer library's reports go: the real keypad, a simulated one, or a log.
// Chosen once, from the environment variable V72_KEYPAD.

#include <cstdint>
#include <memory>
#include <string>

namespace v72::transfer {

inline constexpr std::size_t ReportSize = 7;
inline constexpr std::size_t KeypadMemorySize = 768;
inline constexpr char KeypadProduct[] = "Veltrain 712";
inline constexpr char UdevRuleName[] = "70-veltrain712.rules";

enum class LockResult { Locked, Busy, Failed };

class Transport {
 public:
  virtual ~Transport() = default;
  // One 7-byte report (3, address low, address high, 4 data bytes); true when delivered.
  virtual bool Send(const std::uint8_t* report) = 0;
  // What the user is told the download writes to.
  virtual std::string Target() const = 0;
  // Reserves the target for one download: an advisory lock on the target itself (device node,
  // memory file, log), so two downloads to one target never overlap whatever their
  // environment; the kernel frees it when the process ends.
  virtual LockResult Lock(std::string& error) = 0;
  virtual void Unlock() = 0;
};

// flock(LOCK_EX | LOCK_NB) on `fd`; `what` names the target in the error.
LockResult LockDescriptor(int fd, const std::string& what, std::string& error);

// The same on the file at `path` (made 0600 when missing, never opened through a symbolic
// link), held while `fd` stays open: the kernel frees it when the process ends, however and
// whenever it ends. `fd` is -1 unless Locked; `what` names the lock in the error.
LockResult LockFile(const std::string& path, const std::string& what, int& fd, std::string& error);
// The same on `name` in the folder open as `dirFd`; `path` names it in messages.
LockResult LockFileAt(int dirFd, const std::string& name, const std::string& path, const std::string& what, int& fd,
                      std::string& error);

struct Opened {
  std::unique_ptr<Transport> transport;   // null on failure
  std::string error;                      // why, for the user
};

// `value` is V72_KEYPAD's value (null or empty: auto).
Opened OpenTransport(const char* value);
class DeviceList;
// The same with the keypads looked up in `devices` (tests pass a fake list).
Opened OpenTransport(const char* value, const DeviceList& devices);

// $XDG_STATE_HOME/veltrain712/keypad.bin, with the usual default for XDG_STATE_HOME; empty
// when neither XDG_STATE_HOME nor HOME names a folder.
std::string DefaultSimulatedKeypadPath();

Opened OpenSimulatedKeypad(const std::string& path);
// The simulated keypad at DefaultSimulatedKeypadPath(), only in a folder of this user's own.
Opened OpenDefaultSimulatedKeypad();
Opened OpenReportLog(const std::string& path);

// An opened HID device as the keypad transport writes to it: hidapi's hid_write, or a
// test's stand-in. `data` begins with the report id; returns the bytes written or -1.
class HidOutput {
 public:
  virtual ~HidOutput() = default;
  virtual int Write(const std::uint8_t* data, std::size_t length) = 0;
};

// The keypad transport over an opened device at `node`.
std::unique_ptr<Transport> MakeHidKeypad(std::unique_ptr<HidOutput> output, std::string node);

// The real keypad: the first HID device whose product contains "Veltrain 712", or the one
// with the given vendor and product id. `found` tells whether any matching device exists,
// so auto can tell "not plugged in" from "plugged in but cannot be opened".
Opened OpenHidKeypad(bool byId, std::uint16_t vendor, std::uint16_t product, bool& found);

class DeviceList;
struct KeypadMatch;
// The same over a given device list (tests use a fake one).
Opened OpenHidKeypad(const DeviceList& list, const KeypadMatch& match, bool& found);

}  // namespace v72::transfer
