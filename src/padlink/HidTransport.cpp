// The real keypad through hidapi's hidraw backend: each report is one HID output report
// whose first byte, 3, is the report id.

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <unistd.h>

#include <hidapi.h>

#include "padlink/DeviceList.h"
#include "padlink/Transport.h"

namespace v72::transfer {

namespace {

class HidapiOutput : public HidOutput {
 public:
  explicit HidapiOutput(hid_device* device) : device_(device) {}
  ~HidapiOutput() override { hid_close(device_); }
  int Write(const std::uint8_t* data, std::size_t length) override { return hid_write(device_, data, length); }

 private:
  hid_device* device_;
};

class HidKeypad : public Transport {
 public:
  HidKeypad(std::unique_ptr<HidOutput> output, std::string path) : output_(std::move(output)), path_(std::move(path)) {}
  ~HidKeypad() override { Unlock(); }
  // The whole report is one output report: its first byte, 3, is the report id hidapi
  // expects first, then the address and the 4 data bytes.
  bool Send(const std::uint8_t* report) override {
    return output_->Write(report, ReportSize) == static_cast<int>(ReportSize);
  }
  std::string Target() const override { return "keypad " + path_; }
  // hidapi keeps its descriptor to itself: the lock is held on a descriptor of our own on
  // the same device node.
  LockResult Lock(std::string& error) override {
    Unlock();
    lockFd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (lockFd_ < 0) {
      error = "Cannot reserve the " + Target() + ": " + std::strerror(errno);
      return LockResult::Failed;
    }
    const LockResult r = LockDescriptor(lockFd_, Target(), error);
    if (r != LockResult::Locked) Unlock();
    return r;
  }
  void Unlock() override {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
  }

 private:
  std::unique_ptr<HidOutput> output_;
  std::string path_;
  int lockFd_ = -1;
};

}  // namespace

std::unique_ptr<Transport> MakeHidKeypad(std::unique_ptr<HidOutput> output, std::string node) {
  return std::make_unique<HidKeypad>(std::move(output), std::move(node));
}

Opened OpenHidKeypad(bool byId, std::uint16_t vendor, std::uint16_t product, bool& found) {
  if (hid_init() != 0) {
    found = false;
    return {nullptr, "The HID library could not be started"};
  }
  return OpenHidKeypad(*SystemDeviceList(), KeypadMatch{byId, vendor, product}, found);
}

Opened OpenHidKeypad(const DeviceList& list, const KeypadMatch& match, bool& found) {
  // Which case it is, said before hidapi is asked: not plugged in, not ours to open, busy.
  const KeypadDiagnosis diagnosis = DiagnoseKeypad(list, match);
  found = diagnosis.state != KeypadState::NotPlugged;
  if (diagnosis.state != KeypadState::Available) return {nullptr, diagnosis.message};

  hid_device* device = hid_open_path(diagnosis.node.c_str());
  if (!device) {
    const wchar_t* why = hid_error(nullptr);
    std::string reason;
    for (const wchar_t* w = why; w && *w; ++w) reason += static_cast<char>(*w < 128 ? *w : '?');
    return {nullptr, "The Veltrain 712 keypad at " + diagnosis.node + " cannot be opened" +
                         (reason.empty() ? std::string() : ": " + reason)};
  }
  return {MakeHidKeypad(std::make_unique<HidapiOutput>(device), diagnosis.node), {}};
}

}  // namespace v72::transfer
