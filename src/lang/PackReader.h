#pragma once
// The language pack file, UILANG.lng: INI text whose section "LNG" maps text numbers (keys in
// decimal) to texts. Read the way the platform's private-profile reader reads it: section and
// key names case-insensitive, blanks around names and values dropped, ';' starts a comment
// line, one pair of matching quotes around a value dropped, the first section "LNG" and the
// first occurrence of a key count.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include <QString>

namespace v72 {

// The lookup buffer holds 512 units with its terminating zero.
inline constexpr std::size_t MaxPackTextUnits = 511;
// Keys are written with up to 9 digits.
inline constexpr std::int64_t MaxTextNumber = 999'999'999;
// Far above any real pack; keeps a stray huge file from being read into memory.
inline constexpr std::int64_t MaxPackFileBytes = 16 * 1024 * 1024;

// Packs are searched before any language is known, so their reasons are worded in English
// and put in the language's words when shown (PackReasonText).
struct PackReasonWords {
  QString notRegular = QStringLiteral("it is not a regular file");
  QString brokenLink = QStringLiteral("it is a broken link");
  QString tooLarge = QStringLiteral("it is larger than %1 MiB");
  QString notText = QStringLiteral("it is not text in UTF-16, UTF-8 or its language's code page");
  QString noLanguageId = QStringLiteral("it has no language id (key 0 of section LNG)");
  QString halfUnit = QStringLiteral("its UTF-16 text ends in the middle of a character (an odd number of bytes)");
  QString halfPair = QStringLiteral("its UTF-16 text holds half of a surrogate pair");
  QString notUtf8 = QStringLiteral("it begins with the UTF-8 mark but is not UTF-8");
};

class LanguagePack {
 public:
  // The text of `number`; null when the pack has none. An empty value counts as none.
  const std::u16string* Find(std::int64_t number) const;
  bool Empty() const { return texts_.empty(); }
  const std::unordered_map<std::uint32_t, std::u16string>& Texts() const { return texts_; }

  // Called by the reader for every key of the section, in file order: the first wins.
  void Add(std::uint32_t number, std::u16string text);

 private:
  std::unordered_map<std::uint32_t, std::u16string> texts_;
};

// The file's bytes as text: UTF-16 as its mark says (FF FE little-endian, FE FF big-endian),
// UTF-16 without a mark when the first character's other byte is zero (an ASCII section or
// comment, as every pack begins), UTF-8 after an EF BB BF mark or when the bytes are valid
// UTF-8, otherwise the Windows code page of the pack's language (its text 0; 1252 without
// one). Nothing when they are not text: an odd number of UTF-16 bytes, an unpaired surrogate,
// invalid UTF-8 after its mark; `why` (when given) then says which, in PackReasonWords' English.
std::optional<QString> DecodePackText(std::span<const std::uint8_t> bytes, QString* why = nullptr);

// The texts of the pack in `bytes`; nothing when the bytes are not text, or hold a control
// character outside a value. Inside a value a NUL ends it and other control characters are
// dropped.
std::optional<LanguagePack> ParseLanguagePack(std::span<const std::uint8_t> bytes, QString* why = nullptr);

// Reads and parses the regular file at `path`; nothing when it cannot be read, is larger than
// MaxPackFileBytes or is not text.
std::optional<LanguagePack> ReadLanguagePack(const QString& path);

// The same; when the pack cannot be used, `why` says so (empty when nothing is there at all).
std::optional<LanguagePack> ReadLanguagePack(const QString& path, QString& why);

}  // namespace v72
