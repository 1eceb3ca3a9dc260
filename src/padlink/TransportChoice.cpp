// V72_KEYPAD: auto (or unset), hid, hid:VVVV:PPPP, sim:PATH, log:PATH.

#include <cstdlib>
#include <functional>
#include <string_view>

#include "padlink/DeviceList.h"
#include "platform/EscapeText.h"
#include "padlink/Transport.h"

namespace v72::transfer {

namespace {

bool ParseHex16(std::string_view s, std::uint16_t& out) {
  if (s.empty() || s.size() > 4) return false;
  unsigned v = 0;
  for (char c : s) {
    v <<= 4;
    if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
    else return false;
  }
  out = static_cast<std::uint16_t>(v);
  return true;
}

// The value as the user wrote it, but never raw: it may hold terminal escapes or line breaks.
std::string NotUnderstood(std::string_view value) {
  return "V72_KEYPAD=" + EscapeForTerminal(value, true) +
         " is not understood; use auto, hid, hid:VVVV:PPPP (hex ids), sim:PATH or log:PATH";
}

// Opens the keypad the match names; `found` tells whether one is there at all.
using HidOpener = std::function<Opened(const KeypadMatch& match, bool& found)>;

Opened Choose(const char* valueText, const HidOpener& openHid) {
  const std::string_view value = valueText ? valueText : "";
  bool found = false;

  if (value.empty() || value == "auto") {
    Opened hid = openHid(KeypadMatch{}, found);
    // A keypad that is there but cannot be opened is an error, not a reason to pretend.
    if (hid.transport || found) return hid;
    return OpenDefaultSimulatedKeypad();
  }
  if (value == "hid") return openHid(KeypadMatch{}, found);
  if (value.starts_with("hid:")) {
    const KeypadMatch match = KeypadMatchOf(valueText);
    if (!match.byId) return {nullptr, NotUnderstood(value)};
    return openHid(match, found);
  }
  // A form without its path is a value not understood, like any other.
  if ((value.starts_with("sim:") || value.starts_with("log:")) && value.size() == 4) return {nullptr, NotUnderstood(value)};
  if (value.starts_with("sim:")) return OpenSimulatedKeypad(std::string(value.substr(4)));
  if (value.starts_with("log:")) return OpenReportLog(std::string(value.substr(4)));
  return {nullptr, NotUnderstood(value)};
}

}  // namespace

Opened OpenTransport(const char* value) {
  return Choose(value, [](const KeypadMatch& m, bool& found) { return OpenHidKeypad(m.byId, m.vendor, m.product, found); });
}

Opened OpenTransport(const char* value, const DeviceList& devices) {
  return Choose(value, [&devices](const KeypadMatch& m, bool& found) { return OpenHidKeypad(devices, m, found); });
}

KeypadMatch KeypadMatchOf(const char* valueText) {
  const std::string_view value = valueText ? valueText : "";
  KeypadMatch match;
  if (!value.starts_with("hid:")) return match;
  const std::string_view ids = value.substr(4);
  const std::size_t colon = ids.find(':');
  if (colon != std::string_view::npos && ParseHex16(ids.substr(0, colon), match.vendor) &&
      ParseHex16(ids.substr(colon + 1), match.product))
    match.byId = true;
  return match;
}

}  // namespace v72::transfer
