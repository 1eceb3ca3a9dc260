// Text profile reader, YAML and strict JSON: no crash, hang, leak or undefined behaviour on any
// bytes; the same outcome whatever pieces the bytes arrive in; and whatever it accepts is written
// in the canonical form, which reads back to the same profile and the same text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "profile/ProfileFile.h"
#include "profiletext/TextProfileReader.h"
#include "profiletext/TextProfileWriter.h"

namespace {

using namespace v72;

void Check(const std::uint8_t* data, std::size_t size, TextSyntax syntax) {
  KeyProfile profile;
  std::vector<MacroEntry> macros;
  const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::optional<TextReadFailure> failed = ParseProfileText(input, profile, &macros, syntax);

  // A source that gives a few bytes a read cuts sequences and tokens everywhere.
  const std::size_t piece = 1 + size % 5;
  std::size_t at = 0;
  const TextSource pieces = [&](char* out, std::int64_t max, QString&) -> std::int64_t {
    const std::size_t n = std::min({static_cast<std::size_t>(max), size - at, piece});
    std::memcpy(out, data + at, n);
    at += n;
    return static_cast<std::int64_t>(n);
  };
  KeyProfile inPieces;
  std::vector<MacroEntry> macrosInPieces;
  const std::optional<TextReadFailure> failedInPieces =
      ReadProfileText(pieces, inPieces, &macrosInPieces, MaxProfileTextSize, syntax);
  if (failed.has_value() != failedInPieces.has_value()) std::abort();
  if (failed) {
    if (failed->line != failedInPieces->line || failed->column != failedInPieces->column ||
        failed->message != failedInPieces->message)
      std::abort();
    return;
  }
  if (!(inPieces == profile) || !(macrosInPieces == macros)) std::abort();

  MacroLibrary library;
  library.AppendAll(std::move(macros));
  const QByteArray text = ProfileTextBytes(profile, library, syntax);
  KeyProfile again;
  std::vector<MacroEntry> macrosAgain;
  if (ParseProfileText(text, again, &macrosAgain, syntax)) std::abort();
  if (!(again == profile) || !(macrosAgain == library.Entries())) std::abort();
  MacroLibrary libraryAgain;
  libraryAgain.AppendAll(std::move(macrosAgain));
  if (ProfileTextBytes(again, libraryAgain, syntax) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(data, size, v72::TextSyntax::Yaml);
  Check(data, size, v72::TextSyntax::Json);
  return 0;
}
