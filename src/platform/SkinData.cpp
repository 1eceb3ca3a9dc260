/*
 * Holds a skin file as sections of key=value pairs, with section names and keys kept lower case so
 * lookups ignore case while values keep theirs. Parse decodes UTF-8 and reads it line by line;
 * Load reads a bounded regular file and records its folder for image values; Over merges one skin
 * over another.
 */
#include "platform/SkinData.h"

#include <QFileInfo>
#include <QStringDecoder>

#include "platform/SafeFile.h"

namespace v72 {

// `key` is lowered here because Parse stores keys lower case.
QString SkinData::Value(const QString& name, const QString& key) const {
  const auto* section = Section(name);
  if (!section) return {};
  const auto value = section->find(key.toLower());
  return value == section->end() ? QString() : value->second;
}

const std::map<QString, QString>* SkinData::Section(const QString& name) const {
  const auto section = sections_.find(name.toLower());
  return section == sections_.end() ? nullptr : &section->second;
}

SkinData SkinData::Over(const SkinData& defaults) const {
  SkinData merged = defaults;
  // The merged skin takes this skin's folder, so image values from `defaults` resolve against it
  // too.
  merged.folder_ = folder_;
  for (const auto& [name, keys] : sections_)
    for (const auto& [key, value] : keys) merged.sections_[name][key] = value;
  return merged;
}

SkinData SkinData::Parse(std::span<const std::uint8_t> bytes, const QString& folder) {
  SkinData skin;
  skin.folder_ = folder;
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // Any invalid UTF-8 gives an empty skin, the plain look.
  if (utf8.hasError()) return skin;

  std::map<QString, QString>* section = nullptr;
  for (QStringView line : QStringView(text).split(u'\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      const qsizetype close = line.indexOf(u']');
      // "[]" or a line with no ']' gives null, dropping the keys after it until the next good
      // header; a repeated header reopens the same section.
      section = close > 1 ? &skin.sections_[line.mid(1, close - 1).trimmed().toString().toLower()] : nullptr;
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    // Lines before any section, and lines with nothing before '=', are ignored.
    if (!section || eq <= 0) continue;
    // Split at the first '=', so a value may hold more; emplace keeps the first value of a
    // repeated key: bar=#111 then bar=#222 keeps #111.
    section->emplace(line.left(eq).trimmed().toString().toLower(), line.mid(eq + 1).trimmed().toString());
  }
  return skin;
}

SkinData SkinData::Load(const QString& path) {
  QByteArray bytes;
  QString why;
  // A missing, non-regular or over-limit file gives an empty skin, not an error.
  if (!ReadRegularFile(path, MaxSkinFileBytes, bytes, why)) return {};
  return Parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())),
               QFileInfo(path).absolutePath());
}

}  // namespace v72
