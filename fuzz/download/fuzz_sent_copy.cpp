// The kept copy of what was sent as the programs read it back (Open Last Sent, --last-sent):
// any bytes in a NAME.V72.gz of the record are unpacked within the largest copy there can be
// and parsed, or skipped with a reason; never a crash, leak or undefined behaviour. Whatever
// unpacks reads the same after it is packed again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "download/GzipBytes.h"
#include "download/SentRecord.h"

namespace {

using namespace v72;

// A record of the fuzzer's own: one note naming one copy, whose bytes are the input.
const QString& Folder() {
  static const QString folder = [] {
    char name[] = "/tmp/fuzz_sent_copy.XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    QFile note(QString::fromLatin1(name) + QStringLiteral("/20270101T000000000Z-1.json"));
    if (!note.open(QIODevice::WriteOnly) ||
        note.write(R"({"time":"2027-01-01T00:00:00.000Z","target":"keypad","source":"","profile":"20270101T000000000Z-1.V72.gz"})") < 0)
      std::abort();
    return QString::fromLatin1(name);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView input(data, static_cast<qsizetype>(size));

  QByteArray unpacked;
  if (const GunzipResult result = Gunzip(input, SentRecord::MaxCopyBytes, unpacked); result) {
    if (unpacked.size() > SentRecord::MaxCopyBytes) std::abort();
    QByteArray again;
    if (!Gunzip(Gzip(unpacked), SentRecord::MaxCopyBytes, again) || again != unpacked) std::abort();
  } else if (!unpacked.isEmpty() || (result.failure == GunzipFailure::Damaged && result.zlibReason.isEmpty())) {
    std::abort();
  }

  QFile copy(Folder() + QStringLiteral("/20270101T000000000Z-1.V72.gz"));
  if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) || copy.write(input.data(), input.size()) != input.size())
    std::abort();
  copy.close();
  std::vector<DamagedSentCopy> damaged;
  const std::optional<SentProfile> read = SentRecord(Folder()).ReadLast(damaged);
  if (read ? (!damaged.empty() || read->library.Count() > 15) : (damaged.size() != 1 || damaged[0].reason.isEmpty()))
    std::abort();
  return 0;
}
