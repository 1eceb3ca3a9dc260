/*
 * Lists HID devices through hidapi and checks the keypad's hidraw node with access, open and
 * flock, so that each reason a download could not open the keypad gets its own message.
 * SystemDevices is the live DeviceList. FindKeypads filters its Devices() by a KeypadMatch, and
 * DiagnoseKeypad probes only the first keypad found. It reads Rules() only when access is denied,
 * to build udev advice.
 */
#include "padlink/DeviceList.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <hidapi.h>

#include "platform/EscapeText.h"
#include "padlink/Transport.h"

namespace v72::transfer {

namespace {

// Each wchar_t is taken as one code point; a null pointer gives an empty string.
std::string Utf8(const wchar_t* w) {
  std::string out;
  for (; w && *w; ++w) AppendUtf8(out, static_cast<char32_t>(*w));
  return out;
}

bool IsFile(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::string Hex4(std::uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04x", v);
  return buf;
}

class SystemDevices final : public DeviceList {
 public:
  std::vector<HidDeviceInfo> Devices() const override {
    std::vector<HidDeviceInfo> out;
    // When hid_init fails the list is empty, which DiagnoseKeypad reports as not plugged in.
    if (hid_init() != 0) return out;
    hid_device_info* all = hid_enumerate(0, 0);
    for (const hid_device_info* d = all; d; d = d->next) {
      // Entries without a path are skipped, since Probe needs a node to open.
      if (!d->path) continue;
      out.push_back({d->vendor_id, d->product_id, d->path, Utf8(d->product_string), d->usage_page,
                     d->interface_number});
    }
    hid_free_enumeration(all);
    return out;
  }

  NodeProbe Probe(const std::string& node) const override {
    // A permission refusal from access is reported as Denied at once; any other access error falls
    // through to open, which sorts it.
    if (::access(node.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
      return {NodeAccess::Denied, {}};
    // O_NONBLOCK keeps the open from waiting on the device.
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      const int e = errno;
      if (e == EACCES || e == EPERM) return {NodeAccess::Denied, {}};
      if (e == EBUSY) return {NodeAccess::Busy, {}};
      if (e == ENOENT || e == ENODEV || e == ENXIO) return {NodeAccess::Gone, {}};
      return {NodeAccess::Failed, std::strerror(e)};
    }
    // A download holds an advisory lock on the node while it runs.
    NodeProbe probe{NodeAccess::ReadWrite, {}};
    // The exclusive lock is tried without waiting: EWOULDBLOCK means a download holds it, so the
    // node is Busy. Any other flock error leaves ReadWrite. A lock that was taken is released at
    // once, so the probe holds nothing.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) probe = {NodeAccess::Busy, {}};
    } else {
      ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return probe;
  }

  UdevRules Rules() const override {
    UdevRules rules;
    const std::string name = UdevRuleName;
    // The first folder in this order that holds the rule is reported, so one in /etc is named
    // before the others.
    for (const char* folder : {"/etc/udev/rules.d/", "/run/udev/rules.d/", "/usr/lib/udev/rules.d/", "/lib/udev/rules.d/"}) {
      if (IsFile(folder + name)) {
        rules.active = folder + name;
        break;
      }
    }
    // The installation ships it in <prefix>/lib/udev/rules.d, the programs being in <prefix>/bin.
    char exe[PATH_MAX];
    // readlink does not terminate the buffer, so the string is built from the length n.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
      std::string prefix(exe, static_cast<std::size_t>(n));
      // Two cuts drop the file name and then its folder: /usr/local/bin/KeyCfgTool gives
      // /usr/local, so shipped is /usr/local/lib/udev/rules.d/ plus the rule name.
      prefix = prefix.substr(0, prefix.rfind('/'));
      prefix = prefix.substr(0, prefix.rfind('/'));
      const std::string shipped = prefix + "/lib/udev/rules.d/" + name;
      // A shipped rule that is itself the active one is not reported twice.
      if (shipped != rules.active && IsFile(shipped)) rules.shipped = shipped;
    }
    return rules;
  }
};

}  // namespace

std::unique_ptr<DeviceList> SystemDeviceList() { return std::make_unique<SystemDevices>(); }

bool KeypadMatch::Matches(const HidDeviceInfo& d) const {
  if (byId) return d.vendor == vendor && d.product == product;
  // Without ids, any product name containing KeypadProduct matches.
  return d.productName.find(KeypadProduct) != std::string::npos;
}

std::string KeypadMatch::Describe() const {
  // Each id is four lower-case hex digits: 0x1234 and 0xABCD give "1234:abcd".
  if (byId) return "with the ids " + Hex4(vendor) + ":" + Hex4(product);
  return std::string("named \"") + KeypadProduct + "\"";
}

std::vector<HidDeviceInfo> FindKeypads(const DeviceList& list, const KeypadMatch& match) {
  std::vector<HidDeviceInfo> found;
  for (HidDeviceInfo& d : list.Devices())
    if (match.Matches(d) && !d.node.empty()) found.push_back(std::move(d));
  // The partition is stable, so the devices on 0xFF00 keep their enumeration order ahead of the
  // rest.
  std::stable_partition(found.begin(), found.end(), [](const HidDeviceInfo& d) { return d.usagePage == 0xFF00; });
  return found;
}

std::string UdevAdvice(const UdevRules& rules) {
  const std::string replug = "then unplug the keypad and plug it in again.";
  // With a rule already in place, only a reload and a replug are advised; otherwise the copy
  // command comes first.
  if (!rules.active.empty())
    return "The udev rule " + rules.active +
           " is installed; if it was installed just now, run 'sudo udevadm control --reload', " + replug +
           " The rule gives access to the user logged in at the machine's own seat.";
  const std::string source =
      rules.shipped.empty() ? std::string(UdevRuleName) + " (in the installation's lib/udev/rules.d, or "
                                                          "resources/desktop in the sources)"
                            : rules.shipped;
  return "Install the udev rule: 'sudo cp " + source + " /etc/udev/rules.d/', run 'sudo udevadm control --reload', " +
         replug;
}

KeypadDiagnosis DiagnoseKeypad(const DeviceList& list, const KeypadMatch& match) {
  const std::vector<HidDeviceInfo> keypads = FindKeypads(list, match);
  if (keypads.empty())
    return {KeypadState::NotPlugged, {}, "No Veltrain 712 keypad is plugged in (no HID device " + match.Describe() + ")"};
  const std::string& node = keypads.front().node;
  const NodeProbe probe = list.Probe(node);
  const std::string at = "The Veltrain 712 keypad at " + node;
  switch (probe.access) {
    case NodeAccess::ReadWrite: return {KeypadState::Available, node, {}};
    case NodeAccess::Denied:
      return {KeypadState::NoPermission, node,
              "The Veltrain 712 keypad is plugged in at " + node + ", but this user may not open it. " +
                  UdevAdvice(list.Rules())};
    case NodeAccess::Busy:
      return {KeypadState::Busy, node,
              at + " is busy: another program is using it, perhaps another download. Try again when it has finished."};
    case NodeAccess::Gone:
      return {KeypadState::NotPlugged, node, at + " went away while it was being opened; plug it in again."};
    // Failed leaves the switch for the return below, which adds the system's detail.
    case NodeAccess::Failed: break;
  }
  return {KeypadState::Failed, node, at + " cannot be opened: " + probe.detail};
}

std::string AccessWord(const NodeProbe& probe) {
  switch (probe.access) {
    case NodeAccess::ReadWrite: return "read-write";
    case NodeAccess::Denied: return "permission denied";
    case NodeAccess::Busy: return "busy";
    case NodeAccess::Gone: return "gone";
    case NodeAccess::Failed: break;
  }
  // Failed ends here, with the system's words in parentheses.
  return "cannot be opened (" + probe.detail + ")";
}

}  // namespace v72::transfer
