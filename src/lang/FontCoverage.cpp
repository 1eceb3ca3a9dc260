/*
 * Finds which writing systems a language pack's texts use that a font, with its fallbacks, cannot
 * draw. CharactersOf collects every non-ASCII character once, ordered by text number.
 * MissingWritingSystems tests each one with QFontMetrics and maps the script of a missing
 * character to a Qt writing system through WritingSystemOf. Each system is named once, in the
 * order of its first missing character. Han characters have no single writing system, so they are
 * reported once under Qt's Han script name.
 */
#include "lang/FontCoverage.h"

#include <map>
#include <set>
#include <vector>

#include <QChar>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLocale>

namespace v72 {

namespace {

using WS = QFontDatabase::WritingSystem;

// The writing system that names a script; Any for a script of no particular language.
WS WritingSystemOf(QChar::Script script) {
  // Only the scripts listed here have a nameable writing system; every other script, including Han
  // and Common punctuation, yields Any, and the caller then drops it unless it is Han.
  switch (script) {
    case QChar::Script_Latin: return QFontDatabase::Latin;
    case QChar::Script_Greek: return QFontDatabase::Greek;
    case QChar::Script_Cyrillic: return QFontDatabase::Cyrillic;
    case QChar::Script_Armenian: return QFontDatabase::Armenian;
    case QChar::Script_Hebrew: return QFontDatabase::Hebrew;
    case QChar::Script_Arabic: return QFontDatabase::Arabic;
    case QChar::Script_Syriac: return QFontDatabase::Syriac;
    case QChar::Script_Thaana: return QFontDatabase::Thaana;
    case QChar::Script_Devanagari: return QFontDatabase::Devanagari;
    case QChar::Script_Bengali: return QFontDatabase::Bengali;
    case QChar::Script_Gurmukhi: return QFontDatabase::Gurmukhi;
    case QChar::Script_Gujarati: return QFontDatabase::Gujarati;
    case QChar::Script_Oriya: return QFontDatabase::Oriya;
    case QChar::Script_Tamil: return QFontDatabase::Tamil;
    case QChar::Script_Telugu: return QFontDatabase::Telugu;
    case QChar::Script_Kannada: return QFontDatabase::Kannada;
    case QChar::Script_Malayalam: return QFontDatabase::Malayalam;
    case QChar::Script_Sinhala: return QFontDatabase::Sinhala;
    case QChar::Script_Thai: return QFontDatabase::Thai;
    case QChar::Script_Lao: return QFontDatabase::Lao;
    case QChar::Script_Tibetan: return QFontDatabase::Tibetan;
    case QChar::Script_Myanmar: return QFontDatabase::Myanmar;
    case QChar::Script_Georgian: return QFontDatabase::Georgian;
    case QChar::Script_Khmer: return QFontDatabase::Khmer;
    case QChar::Script_Hangul: return QFontDatabase::Korean;
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana: return QFontDatabase::Japanese;
    // Han letters belong to Chinese, Japanese and Korean alike: named apart, below.
    case QChar::Script_Ogham: return QFontDatabase::Ogham;
    case QChar::Script_Runic: return QFontDatabase::Runic;
    case QChar::Script_Nko: return QFontDatabase::Nko;
    default: return QFontDatabase::Any;
  }
}

// The pack's characters beyond ASCII, each once, in the order of the texts' numbers.
std::vector<char32_t> CharactersOf(const LanguagePack& pack) {
  // Sorting by number ties the order of the returned names to text numbers rather than to however
  // Texts() iterates.
  std::map<std::uint32_t, const std::u16string*> ordered;
  for (const auto& [number, text] : pack.Texts()) ordered.emplace(number, &text);
  std::set<char32_t> seen;
  std::vector<char32_t> out;
  for (const auto& [number, text] : ordered) {
    // toUcs4 joins surrogate pairs, so characters beyond the BMP are tested whole. For example,
    // texts {2: "é", 1: "ñé"} give [ñ, é].
    for (const uint c : QString::fromStdU16String(*text).toUcs4())
      if (c >= 0x80 && seen.insert(c).second) out.push_back(c);
  }
  return out;
}

}  // namespace

QStringList MissingWritingSystems(const LanguagePack& pack, const QFont& font) {
  // The font's metrics ask its fallbacks too, as drawing does: a character none of them has
  // is drawn as a box.
  const QFontMetrics metrics(font);
  std::set<WS> said;
  bool hanSaid = false;
  QStringList missing;
  for (const char32_t c : CharactersOf(pack)) {
    // inFontUcs4 on metrics of the whole font also succeeds when a fallback face has the glyph, so
    // only characters that would really show as boxes go on.
    if (metrics.inFontUcs4(c)) continue;
    const QChar::Script script = QChar::script(c);
    const WS system = WritingSystemOf(script);
    if (system != QFontDatabase::Any) {
      // The set keeps each system to one entry: two missing Thai letters add "Thai" only once.
      if (said.insert(system).second) missing << QFontDatabase::writingSystemName(system);
    } else if (script == QChar::Script_Han && !hanSaid) {
      hanSaid = true;
      missing << QLocale::scriptToString(QLocale::HanScript);
    }
  }
  return missing;
}

}  // namespace v72
