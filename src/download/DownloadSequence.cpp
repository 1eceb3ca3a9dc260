#include "download/DownloadSequence.h"

namespace v72 {

void DownloadSequence::StartDownload() {
  DownloadKeyIndex = 0;
  DownloadChunkIndex = 0;
  DeviceAddress = 4;
  GaugeStep = 2;
  Report.fill(0);
  GaugeValue = 0;
  GaugeMaximum = GaugeStep * DownloadReportCount;
  ReportsSent = 0;
  ReportsLost = 0;
  running_ = true;
}

bool DownloadSequence::DownloadTick(const ReportSender& send) {
  if (!running_ || DownloadKeyIndex >= 15) return false;

  if (DownloadChunkIndex < 9) {
    const int offset = ImageOffsetOfAddress(DeviceAddress);
    Report[0] = WriteReportId;
    Report[1] = static_cast<std::uint8_t>(DeviceAddress & 0xFF);
    Report[2] = static_cast<std::uint8_t>((DeviceAddress >> 8) & 0xFF);
    for (int i = 0; i < 4; ++i) Report[3 + i] = image_[static_cast<std::size_t>(offset + i)];
    if (WriteEnable) {
      ++ReportsSent;
      if (!send(Report)) ++ReportsLost;
    }
    GaugeValue += GaugeStep;
    DeviceAddress += 4;
  }
  ++DownloadChunkIndex;
  if (DownloadChunkIndex == 9) {
    // 9 chunks cover 36 bytes: the key's 34 and two of the next, which the next key's
    // first chunk writes again (or, at a block's end, land in its spare bytes).
    DownloadChunkIndex = 0;
    DeviceAddress -= 2;
    if (DeviceAddress == 242)
      DeviceAddress = 260;
    else if (DeviceAddress == 498)
      DeviceAddress = 516;
    ++DownloadKeyIndex;
    if (DownloadKeyIndex == 15) {
      running_ = false;
      return true;
    }
  }
  return false;
}

KeypadHoldings HoldingsOf(const DownloadSequence& d) {
  if (d.ReportsSent == 0) return {};
  KeypadHoldings h;
  h.newKeys = d.DownloadKeyIndex;
  if (h.newKeys >= 15) return h;
  // A key is written in part by its own first chunks, or by the last chunk of the key before
  // it, which carries its first two bytes, except at a block's end (keys 8 and 15 start a block).
  if (d.DownloadChunkIndex > 0 || (h.newKeys > 0 && h.newKeys != 7 && h.newKeys != 14)) h.partKey = h.newKeys + 1;
  return h;
}

}  // namespace v72
