#include "lang/PackReader.h"

#include <algorithm>
#include <string_view>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "lang/CodePage.h"
#include "lang/Language.h"

namespace v72 {

namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Blanks as the profile reader drops them; ^Z is the old end-of-file mark.
bool IsBlank(char16_t u) { return u == u' ' || u == u'\t' || u == u'\v' || u == u'\f' || u == 0x1A; }

// C0 and C1 controls and DEL, other than blanks and line breaks.
bool IsControl(char16_t u) {
  if (IsBlank(u) || u == u'\n' || u == u'\r') return false;
  return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// A value as the platform's reader gives it: a NUL ends it; other control characters are
// dropped from it (one stray byte must not cost the whole pack its texts).
std::u16string CleanValue(std::u16string_view raw) {
  std::u16string out;
  out.reserve(raw.size());
  for (char16_t u : raw) {
    if (u == 0) break;
    if (!IsControl(u)) out.push_back(u);
  }
  return out;
}

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool EqualsAsciiNoCase(std::u16string_view s, std::u16string_view upper) {
  if (s.size() != upper.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != upper[i]) return false;
  }
  return true;
}

// A key is found only when written exactly as a lookup writes it: decimal digits, no sign,
// no leading zero, at most 9 digits.
std::optional<std::uint32_t> TextNumberOfKey(std::u16string_view key) {
  if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == u'0')) return std::nullopt;
  std::uint32_t n = 0;
  for (char16_t c : key) {
    if (c < u'0' || c > u'9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - u'0');
  }
  return n;
}

std::u16string ValueOf(std::u16string_view raw) {
  const std::u16string clean = CleanValue(raw);
  std::u16string_view v = Trim(clean);
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  if (v.size() > MaxPackTextUnits) {
    std::size_t n = MaxPackTextUnits;
    // Never keep the first half of a pair without its second.
    if (IsHighSurrogate(v[n - 1])) --n;
    v = v.substr(0, n);
  }
  return std::u16string(v);
}

// Every surrogate in its pair.
bool IsWellFormedText(QStringView text) {
  const char16_t* u = text.utf16();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (IsHighSurrogate(u[i])) {
      if (i + 1 >= n || !IsLowSurrogate(u[i + 1])) return false;
      ++i;
    } else if (IsLowSurrogate(u[i])) {
      return false;
    }
  }
  return true;
}

std::optional<QString> Decode(QStringConverter::Encoding encoding, QByteArrayView bytes) {
  QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  QString text = decoder(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

std::optional<LanguagePack> ParseText(const QString& decoded) {
  std::u16string_view rest(QStringView(decoded).utf16(), static_cast<std::size_t>(decoded.size()));

  LanguagePack pack;
  bool inSection = false;
  bool sectionSeen = false;
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of(u"\r\n");
    const std::u16string_view raw = rest.substr(0, end);
    rest.remove_prefix(end == std::u16string_view::npos ? rest.size() : end + 1);
    // C0 control characters belong to nothing but a value: anywhere else the bytes are no
    // text (a picture or a program copied under the pack's name).
    const std::size_t eq = raw.find(u'=');
    const auto control = std::find_if(raw.begin(), raw.end(), [](char16_t u) { return u < 0x20 && IsControl(u); });
    if (control != raw.end() && (eq == std::u16string_view::npos || control < raw.begin() + eq)) return std::nullopt;

    const std::u16string_view line = Trim(raw);
    if (line.empty() || line.front() == u';') continue;

    if (line.front() == u'[') {
      const std::size_t close = line.rfind(u']');
      if (close != std::u16string_view::npos) {
        // Only the first section of that name is read, so nothing after it matters.
        if (sectionSeen) break;
        inSection = EqualsAsciiNoCase(Trim(line.substr(1, close - 1)), u"LNG");
        sectionSeen = inSection;
        continue;
      }
      // Without its bracket the line is an ordinary key line, as the platform reads it.
    }
    if (!inSection) continue;

    const std::size_t lineEq = line.find(u'=');
    const std::optional<std::uint32_t> number = TextNumberOfKey(Trim(line.substr(0, lineEq)));
    if (!number) continue;
    // A key without '=' has an empty value, which still hides later lines of the same key.
    pack.Add(*number, lineEq == std::u16string_view::npos ? std::u16string() : ValueOf(line.substr(lineEq + 1)));
  }
  return pack;
}

// An 8-bit pack that is not UTF-8 is in the code page of its language, named by its own
// text 0; the digits and the section are ASCII, so a Latin-1 reading finds them.
QString DecodeEightBit(QByteArrayView bytes) {
  std::uint16_t id = DefaultLanguageId;
  if (const std::optional<LanguagePack> latin = ParseText(QString::fromLatin1(bytes)))
    if (const std::u16string* text = latin->Find(0)) id = ParseLanguageId(*text);
  const QString text = DecodeCodePage(bytes, CodePageOf(id));
  return text.isEmpty() && !bytes.isEmpty() ? QString::fromLatin1(bytes) : text;
}

}  // namespace

const std::u16string* LanguagePack::Find(std::int64_t number) const {
  if (number < 0 || number > MaxTextNumber) return nullptr;
  const auto it = texts_.find(static_cast<std::uint32_t>(number));
  if (it == texts_.end() || it->second.empty()) return nullptr;
  return &it->second;
}

void LanguagePack::Add(std::uint32_t number, std::u16string text) {
  texts_.try_emplace(number, std::move(text));
}

std::optional<QString> DecodePackText(std::span<const std::uint8_t> bytes, QString* why) {
  const QByteArrayView all(bytes.data(), static_cast<qsizetype>(bytes.size()));
  const auto refuse = [why](const QString& reason) -> std::optional<QString> {
    if (why) *why = reason;
    return std::nullopt;
  };
  const PackReasonWords words;
  std::optional<QString> text;
  QByteArrayView utf16;
  QStringConverter::Encoding order = QStringConverter::Utf16LE;
  if (all.startsWith("\xFF\xFE")) {
    utf16 = all.sliced(2);
  } else if (all.startsWith("\xFE\xFF")) {
    utf16 = all.sliced(2);
    order = QStringConverter::Utf16BE;
  } else if (all.size() >= 2 && (all[0] == 0) != (all[1] == 0)) {
    // No mark, but the first character is ASCII with a zero byte beside it: UTF-16. UTF-8 and
    // code-page text never hold a zero there.
    utf16 = all;
    if (all[0] == 0) order = QStringConverter::Utf16BE;
  }
  if (!utf16.isNull()) {
    if (utf16.size() % 2 != 0) return refuse(words.halfUnit);
    text = Decode(order, utf16);
    if (!text || !IsWellFormedText(*text)) return refuse(words.halfPair);
    return text;
  }
  if (all.startsWith("\xEF\xBB\xBF")) {
    text = Decode(QStringConverter::Utf8, all.sliced(3));
    if (!text) return refuse(words.notUtf8);
  } else {
    text = Decode(QStringConverter::Utf8, all);
    if (!text) text = DecodeEightBit(all);
  }
  if (!text || !IsWellFormedText(*text)) return refuse(words.notText);
  return text;
}

std::optional<LanguagePack> ParseLanguagePack(std::span<const std::uint8_t> bytes, QString* why) {
  const std::optional<QString> decoded = DecodePackText(bytes, why);
  if (!decoded) return std::nullopt;
  std::optional<LanguagePack> pack = ParseText(*decoded);
  if (!pack && why) *why = PackReasonWords().notText;
  return pack;
}

std::optional<LanguagePack> ReadLanguagePack(const QString& path) {
  QString why;
  return ReadLanguagePack(path, why);
}

std::optional<LanguagePack> ReadLanguagePack(const QString& path, QString& why) {
  why.clear();
  // A regular file only: a folder, a pipe or a device under that name is no pack.
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return std::nullopt;
  if (!info.isFile()) {
    why = info.exists() ? PackReasonWords().notRegular : PackReasonWords().brokenLink;
    return std::nullopt;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    why = file.errorString();
    return std::nullopt;
  }
  // Checked before anything is read; the read is capped too, for a file that grows meanwhile.
  const auto tooLarge = [&why] {
    why = PackReasonWords().tooLarge.arg(MaxPackFileBytes / (1024 * 1024));
    return std::nullopt;
  };
  if (file.size() > MaxPackFileBytes) return tooLarge();
  const QByteArray bytes = file.read(MaxPackFileBytes + 1);
  if (file.error() != QFileDevice::NoError) {
    why = file.errorString();
    return std::nullopt;
  }
  if (bytes.size() > MaxPackFileBytes) return tooLarge();
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
  std::optional<LanguagePack> pack = ParseLanguagePack(std::span(data, static_cast<std::size_t>(bytes.size())), &why);
  return pack;
}

}  // namespace v72
