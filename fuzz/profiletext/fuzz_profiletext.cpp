// Text profile reader: no crash, leak or undefined behaviour on any bytes, and whatever it
// accepts is written in the canonical form, which reads back to the same profile and the
// same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "profile/ProfileFile.h"
#include "profiletext/TextProfileReader.h"
#include "profiletext/TextProfileWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace v72;
  KeyProfile profile;
  std::vector<MacroEntry> macros;
  const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (ParseProfileText(input, profile, &macros)) return 0;

  MacroLibrary library;
  library.AppendAll(std::move(macros));
  const QByteArray text = ProfileTextBytes(profile, library);
  KeyProfile again;
  std::vector<MacroEntry> macrosAgain;
  if (ParseProfileText(text, again, &macrosAgain)) std::abort();
  if (!(again == profile) || !(macrosAgain == library.Entries())) std::abort();
  MacroLibrary libraryAgain;
  libraryAgain.AppendAll(std::move(macrosAgain));
  if (ProfileTextBytes(again, libraryAgain) != text) std::abort();
  return 0;
}
