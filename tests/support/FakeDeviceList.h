#pragma once
// A device list set up by the test: the devices, how each node answers a probe, and where
// the udev rule is.

#include <map>
#include <string>
#include <vector>

#include "padlink/DeviceList.h"

class FakeDeviceList : public v72::transfer::DeviceList {
 public:
  std::vector<v72::transfer::HidDeviceInfo> devices;
  std::map<std::string, v72::transfer::NodeProbe> probes;   // missing: ReadWrite
  v72::transfer::UdevRules rules;
  mutable std::vector<std::string> probed;

  std::vector<v72::transfer::HidDeviceInfo> Devices() const override { return devices; }
  v72::transfer::NodeProbe Probe(const std::string& node) const override {
    probed.push_back(node);
    const auto it = probes.find(node);
    return it == probes.end() ? v72::transfer::NodeProbe{v72::transfer::NodeAccess::ReadWrite, {}} : it->second;
  }
  v72::transfer::UdevRules Rules() const override { return rules; }
};
