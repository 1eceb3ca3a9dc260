#include "download/DownloadSequence.h"

namespace v72 {

void DownloadSequence::StartDownload() {
  DownloadKeyIndex = 0;
  DownloadChunkIndex = 0;
  DeviceAddress = KeyAddress(0);
  GaugeStep = 2;
  Report.fill(0);
  GaugeValue = 0;
  GaugeMaximum = GaugeStep * DownloadReportCount;
  ReportsSent = 0;
  ReportsLost = 0;
  running_ = true;
}

bool DownloadSequence::DownloadTick(const ReportSender& send) {
  if (!running_ || DownloadKeyIndex >= KeyCount) return false;

  if (DownloadChunkIndex < ChunksPerKey) {
    const int offset = ImageOffsetOfAddress(DeviceAddress);
    Report[0] = WriteReportId;
    Report[1] = static_cast<std::uint8_t>(DeviceAddress & 0xFF);
    Report[2] = static_cast<std::uint8_t>((DeviceAddress >> 8) & 0xFF);
    for (int i = 0; i < ChunkBytes; ++i) Report[3 + i] = image_[static_cast<std::size_t>(offset + i)];
    if (WriteEnable) {
      ++ReportsSent;
      if (!send(Report)) ++ReportsLost;
    }
    GaugeValue += GaugeStep;
    DeviceAddress += ChunkBytes;
  }
  ++DownloadChunkIndex;
  if (DownloadChunkIndex == ChunksPerKey) {
    DownloadChunkIndex = 0;
    ++DownloadKeyIndex;
    if (DownloadKeyIndex == KeyCount) {
      running_ = false;
      return true;
    }
    DeviceAddress = KeyAddress(DownloadKeyIndex);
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
