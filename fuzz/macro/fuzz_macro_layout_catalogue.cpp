// Layout-name catalogue reader: no crash or read outside the bytes on any catalogue, and a
// translation it hands out is not empty and holds no NUL. The first byte picks the message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "macro/LayoutNameTranslation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const Messages[] = {"German", "", "English (US)", "French"};
  const char* msgid = Messages[data[0] % 4];
  const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  if (const std::optional<QByteArray> t = v72::CatalogueTranslation(bytes, msgid))
    if (t->isEmpty() || t->contains('\0')) std::abort();
  return 0;
}
