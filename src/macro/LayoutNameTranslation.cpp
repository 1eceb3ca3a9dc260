#include "macro/LayoutNameTranslation.h"

#include <QFile>

#include <cstdint>

namespace v72 {

namespace {

constexpr std::uint32_t MoMagic = 0x950412DEu;

// Reads the catalogue's 32-bit words in its own byte order; every read is bounds-checked.
class MoReader {
 public:
  explicit MoReader(QByteArrayView bytes) : bytes_(bytes) {}

  bool Open() {
    const std::optional<std::uint32_t> magic = Word(0);
    if (!magic) return false;
    if (*magic == MoMagic) return true;
    bigEndian_ = true;
    return Word(0) == MoMagic;
  }

  std::optional<std::uint32_t> Word(std::uint64_t at) const {
    if (at + 4 > static_cast<std::uint64_t>(bytes_.size())) return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data()) + at;
    return bigEndian_ ? std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]
                      : std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  }

  // String `index` of the table at `table`: its length and offset entry, the bytes inside.
  std::optional<QByteArrayView> String(std::uint32_t table, std::uint32_t index) const {
    const std::uint64_t entry = std::uint64_t{table} + 8 * std::uint64_t{index};
    const std::optional<std::uint32_t> length = Word(entry), offset = Word(entry + 4);
    if (!length || !offset || std::uint64_t{*offset} + *length > static_cast<std::uint64_t>(bytes_.size()))
      return std::nullopt;
    return bytes_.sliced(*offset, *length);
  }

 private:
  QByteArrayView bytes_;
  bool bigEndian_ = false;
};

}  // namespace

std::optional<QByteArray> CatalogueTranslation(QByteArrayView catalogue, QByteArrayView msgid) {
  MoReader mo(catalogue);
  if (!mo.Open()) return std::nullopt;
  const std::optional<std::uint32_t> count = mo.Word(8), originals = mo.Word(12), translations = mo.Word(16);
  if (!count || !originals || !translations) return std::nullopt;
  // Both tables whole inside the bytes, or the count is not to be believed.
  const auto size = static_cast<std::uint64_t>(catalogue.size());
  if (std::uint64_t{*originals} + 8 * std::uint64_t{*count} > size ||
      std::uint64_t{*translations} + 8 * std::uint64_t{*count} > size)
    return std::nullopt;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::optional<QByteArrayView> original = mo.String(*originals, i);
    if (!original) return std::nullopt;   // a damaged table: nothing after it can be trusted
    if (*original != msgid) continue;
    const std::optional<QByteArrayView> translation = mo.String(*translations, i);
    if (!translation) return std::nullopt;
    const qsizetype nul = translation->indexOf('\0');
    const QByteArrayView text = nul < 0 ? *translation : translation->first(nul);
    if (text.isEmpty()) return std::nullopt;
    return text.toByteArray();
  }
  return std::nullopt;
}

std::u16string TranslatedLayoutName(const std::u16string& name, const QString& code, const QString& localeDir) {
  // English is the catalogue's own language; a code with a path in it is no language.
  if (name.empty() || code.isEmpty() || code == QLatin1String("en") || code.contains(QLatin1Char('/')) ||
      code.startsWith(QLatin1Char('.')))
    return name;
  QStringList codes{code};
  if (code.contains(QLatin1Char('_'))) codes << code.section(QLatin1Char('_'), 0, 0);
  for (const QString& c : codes) {
    QFile file(localeDir + QLatin1Char('/') + c + QStringLiteral("/LC_MESSAGES/xkeyboard-config.mo"));
    // Real catalogues are a few hundred kilobytes.
    constexpr qint64 MaxCatalogueSize = 16 << 20;
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxCatalogueSize) continue;
    const QByteArray bytes = file.read(MaxCatalogueSize);
    const std::optional<QByteArray> translated = CatalogueTranslation(bytes, QString::fromStdU16String(name).toUtf8());
    if (translated) return QString::fromUtf8(*translated).toStdU16String();
  }
  return name;
}

}  // namespace v72
