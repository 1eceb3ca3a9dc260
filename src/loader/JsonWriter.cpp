/*
 * Builds compact JSON directly into a QByteArray. first_ says whether the next item opens its
 * container, so Separate writes a comma only between siblings; Key resets it so its value gets no
 * comma. Keys are copied raw without escaping. Strings go from UTF-16 to UTF-8, escaping quotes,
 * backslashes, control characters and unpaired surrogates.
 */
#include "loader/JsonWriter.h"

#include "platform/EscapeText.h"

namespace v72 {

namespace {

void Escape4(QByteArray& out, unsigned u) {
  static const char digits[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(u >> shift) & 0xF];
}

}  // namespace

void JsonWriter::Separate() {
  if (!first_) out_ += ',';
  first_ = false;
}

void JsonWriter::Key(std::string_view key) {
  Separate();
  out_ += '"';
  out_.append(key.data(), static_cast<qsizetype>(key.size()));
  out_ += "\":";
  first_ = true;
}

void JsonWriter::Int(std::int64_t v) {
  Separate();
  out_ += QByteArray::number(static_cast<qlonglong>(v));
}

void JsonWriter::Bool(bool v) {
  Separate();
  out_ += v ? "true" : "false";
}

void JsonWriter::Null() {
  Separate();
  out_ += "null";
}

void JsonWriter::String(std::u16string_view text) {
  Separate();
  out_ += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u == u'"' || u == u'\\') {
      out_ += '\\';
      out_ += static_cast<char>(u);
    } else if (u < 0x20) {
      Escape4(out_, u);
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
               text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair into one code point, e.g. D83D DE00 gives 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600.
      AppendUtf8(out_, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      Escape4(out_, u);
    } else {
      AppendUtf8(out_, u);
    }
  }
  out_ += '"';
}

// Two lowercase hex digits per byte, e.g. {0x0a, 0xff} gives "0aff".
void JsonWriter::Hex(std::span<const std::uint8_t> bytes) {
  Separate();
  static const char digits[] = "0123456789abcdef";
  out_ += '"';
  for (std::uint8_t b : bytes) {
    out_ += digits[b >> 4];
    out_ += digits[b & 0xF];
  }
  out_ += '"';
}

}  // namespace v72
