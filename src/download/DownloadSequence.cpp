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

}  // namespace v72
