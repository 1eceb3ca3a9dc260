#pragma once
// What the machine shows of the keypad, behind a small interface so that every case of
// "the keypad cannot be opened" can be told apart, said in words, and tested with a fake:
// not plugged in; plugged in but this user may not open its node; busy.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace v72::transfer {

struct HidDeviceInfo {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  std::string node;          // /dev/hidrawN
  std::string productName;   // as the device reports it, UTF-8
  std::uint16_t usagePage = 0;
  int interfaceNumber = -1;
};

enum class NodeAccess {
  ReadWrite,   // this user can open it for writing and nobody holds it
  Denied,      // the node's permissions do not let this user write
  Busy,        // another program holds it (open refused as busy, or its download lock is taken)
  Gone,        // the node went away between listing and opening
  Failed,      // any other error; `detail` says which
};

struct NodeProbe {
  NodeAccess access = NodeAccess::Failed;
  std::string detail;   // the system's words for Failed
};

// Where the udev rule that gives the seat's user access is, as far as this machine shows.
struct UdevRules {
  std::string active;    // an installed rule udev reads (/etc/udev/rules.d, /usr/lib/udev/rules.d, ...); empty: none
  std::string shipped;   // the rule shipped with this installation; empty when not found
};

class DeviceList {
 public:
  virtual ~DeviceList() = default;
  // Every HID device the system lists (all interfaces).
  virtual std::vector<HidDeviceInfo> Devices() const = 0;
  // Whether this user could open the node for a download now.
  virtual NodeProbe Probe(const std::string& node) const = 0;
  virtual UdevRules Rules() const = 0;
};

// hidapi's enumeration, and access(2) / open(2) / flock(2) on the hidraw node.
std::unique_ptr<DeviceList> SystemDeviceList();

// Which devices are the keypad: by product name ("Veltrain 712"), or by the ids V72_KEYPAD names.
struct KeypadMatch {
  bool byId = false;
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;

  bool Matches(const HidDeviceInfo& d) const;
  // "named \"Veltrain 712\"" or "with the ids 1234:abcd", for messages.
  std::string Describe() const;
};

// The devices V72_KEYPAD's value names: hid:VVVV:PPPP by ids, anything else by name.
KeypadMatch KeypadMatchOf(const char* value);

// The keypad's interfaces, the one on the vendor page (0xFF00) first: the reports belong there.
std::vector<HidDeviceInfo> FindKeypads(const DeviceList& list, const KeypadMatch& match);

enum class KeypadState { NotPlugged, NoPermission, Busy, Failed, Available };

struct KeypadDiagnosis {
  KeypadState state = KeypadState::NotPlugged;
  std::string node;      // the node a download would open; empty when not plugged in
  std::string message;   // for the user; empty when Available
};

KeypadDiagnosis DiagnoseKeypad(const DeviceList& list, const KeypadMatch& match);

// How to let this user open the keypad, from what `rules` shows.
std::string UdevAdvice(const UdevRules& rules);

// "read-write", "permission denied", "busy", ... for --list-devices.
std::string AccessWord(const NodeProbe& probe);

}  // namespace v72::transfer
