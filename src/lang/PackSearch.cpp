/*
 * Decides which language pack to load and reports the ones that cannot be used. The locale
 * variables are reduced to an ordered list of ISO 639 codes. Windows language ids are mapped to
 * codes through their primary language. FindLanguagePack walks the user file and the program file,
 * then the installed packs, which ListInstalledPacks reads once and which are matched first by the
 * chosen id and then by each locale code. Failed reads that come with a reason are kept as
 * PackProblems in English, and PackReasonText turns them into a pack's own words.
 */
#include "lang/PackSearch.h"

#include <algorithm>
#include <iterator>

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "lang/Language.h"

namespace v72 {

namespace {

// Windows primary language ids (the low 10 bits of a language id) and their ISO 639 codes.
struct PrimaryLanguage {
  std::uint16_t primary;
  char code[3];
};
// Searched linearly by LanguageCodeOfId. A primary language absent here gets no code, so its
// installed pack can be found only when chosen by id, never through the locale.
constexpr PrimaryLanguage PrimaryLanguages[] = {
    {0x01, "ar"}, {0x02, "bg"}, {0x03, "ca"}, {0x04, "zh"}, {0x05, "cs"}, {0x06, "da"}, {0x07, "de"},
    {0x08, "el"}, {0x09, "en"}, {0x0A, "es"}, {0x0B, "fi"}, {0x0C, "fr"}, {0x0D, "he"}, {0x0E, "hu"},
    {0x0F, "is"}, {0x10, "it"}, {0x11, "ja"}, {0x12, "ko"}, {0x13, "nl"}, {0x14, "nb"}, {0x15, "pl"},
    {0x16, "pt"}, {0x18, "ro"}, {0x19, "ru"}, {0x1A, "hr"}, {0x1B, "sk"}, {0x1D, "sv"}, {0x1E, "th"},
    {0x1F, "tr"}, {0x21, "id"}, {0x22, "uk"}, {0x24, "sl"}, {0x25, "et"}, {0x26, "lv"}, {0x27, "lt"},
    {0x2A, "vi"},
};

constexpr int LanguageNameNumber = 200;

// "de_AT.UTF-8@euro" -> "de"; "C", "POSIX" and "C.UTF-8" -> "".
QString CodeOf(QString value) {
  // Cuts at the first of '_', '.', '@' or '-': "pt_BR" keeps "pt", "C.UTF-8" keeps "C".
  const auto cut = std::find_if(value.cbegin(), value.cend(), [](QChar c) { return QStringView(u"_.@-").contains(c); });
  value.truncate(cut - value.cbegin());
  value = value.toLower();
  // Compared after lower-casing, so "POSIX", "posix" and what is left of "C.UTF-8" all give no
  // code.
  if (value == QLatin1String("c") || value == QLatin1String("posix")) return {};
  // Norwegian Bokmål is "nb" in packs; older locales say "no".
  if (value == QLatin1String("no")) return QStringLiteral("nb");
  return value;
}

}  // namespace

LocaleVariables SystemLocaleVariables() {
  return {qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"),
          qEnvironmentVariable("LANG")};
}

QString LocaleLanguageCode(const LocaleVariables& locale) {
  // LANGUAGE is a list walked in order, as gettext walks it, and counts only where the
  // locale is not "C".
  QStringList codes;
  // Each entry is reduced to its code; empty entries from "::" are skipped and a repeated code is
  // kept once, so "pt_BR:pt_PT:fr" gives "pt:fr".
  for (const QString& entry : locale.language.split(u':', Qt::SkipEmptyParts)) {
    const QString code = CodeOf(entry);
    if (!code.isEmpty() && !codes.contains(code)) codes << code;
  }
  // The first of the locale's variables that is set decides, as for the C library's messages.
  // "C.UTF-8" gives no language of its own but, unlike plain "C", lets LANGUAGE count.
  if (!LanguageIgnoringLocale(locale).isEmpty()) return {};
  // Only the first variable that is set is looked at. With LANGUAGE=fr and LC_ALL=C.UTF-8 its code
  // is empty and "fr" is returned. With LANGUAGE unset and LANG=de_AT.UTF-8@euro the result is
  // "de". When LANGUAGE gave codes, they win over the variable's own.
  for (const QString& v : {locale.lcAll, locale.lcMessages, locale.lang}) {
    if (v.isEmpty()) continue;
    const QString code = CodeOf(v);
    if (code.isEmpty() || !codes.isEmpty()) return codes.join(u':');
    return code;
  }
  return codes.join(u':');
}

QString LanguageIgnoringLocale(const LocaleVariables& locale) {
  const std::pair<const QString*, const char*> variables[] = {
      {&locale.lcAll, "LC_ALL"}, {&locale.lcMessages, "LC_MESSAGES"}, {&locale.lang, "LANG"}};
  for (const auto& [value, name] : variables) {
    if (value->isEmpty()) continue;
    // Exact, case-sensitive match: "C.UTF-8" or a lower-case "c" is not the plain locale here, so
    // LANGUAGE still counts under them.
    if (*value == QLatin1String("C") || *value == QLatin1String("POSIX")) return QLatin1String(name);
    return {};
  }
  return {};
}

QString LanguageIgnoredReason(const LocaleVariables& locale) {
  const QString variable = LanguageIgnoringLocale(locale);
  // A LANGUAGE made only of colons counts as not set, so no reason is given for it.
  if (variable.isEmpty() || locale.language.split(u':', Qt::SkipEmptyParts).isEmpty()) return {};
  const QString value = variable == QLatin1String("LC_ALL")        ? locale.lcAll
                        : variable == QLatin1String("LC_MESSAGES") ? locale.lcMessages
                                                                   : locale.lang;
  return QStringLiteral("LANGUAGE=%1 is ignored: %2=%3 is the plain C locale, in which programs show English "
                        "(as gettext does); a UTF-8 locale such as %2=C.UTF-8 lets LANGUAGE choose the language")
      .arg(locale.language, variable, value);
}

QString LanguageCodeOfId(std::uint16_t languageId) {
  // The low 10 bits are the primary language: 1033 is 0x0409, whose primary 0x09 gives "en". Every
  // regional id of a language shares its code.
  const std::uint16_t primary = languageId & 0x3FF;
  for (const PrimaryLanguage& p : PrimaryLanguages) {
    if (p.primary == primary) return QLatin1String(p.code);
  }
  return {};
}

QString CatalogueLocaleOfId(std::uint16_t languageId) {
  switch (languageId) {
    // Only these ids get a region; any other id with primary 0x04 falls through to plain "zh".
    case 0x0804: case 0x1004: return QStringLiteral("zh_CN");   // Simplified: PRC, Singapore
    case 0x0404: case 0x0C04: case 0x1404: return QStringLiteral("zh_TW");   // Traditional
  }
  return LanguageCodeOfId(languageId);
}

QString NativeLanguageName(std::uint16_t languageId, const LanguagePack* pack) {
  // An empty text 200 counts as none, since Find returns null for an empty value.
  if (pack) {
    if (const std::u16string* own = pack->Find(LanguageNameNumber)) return QString::fromStdU16String(*own);
  }
  const QString code = LanguageCodeOfId(languageId);
  if (code.isEmpty()) return QString::number(languageId);
  const QString name = QLocale(code).nativeLanguageName();
  if (name.isEmpty()) return code;
  return name.left(1).toUpper() + name.mid(1);
}

QString PackReasonText(const QString& why, const PackReasonWords& words) {
  // Reasons are recognised by exact equality with PackReasonWords' English. The system's error
  // strings match none of them and come back unchanged.
  const PackReasonWords english;
  // The size reason is compared in its filled-in form, "16 MiB", from MaxPackFileBytes divided by
  // 1024 * 1024.
  const QString tooLarge = english.tooLarge.arg(MaxPackFileBytes / (1024 * 1024));
  const std::pair<const QString*, QString> known[] = {{&english.notRegular, words.notRegular},
                                                      {&english.brokenLink, words.brokenLink},
                                                      {&tooLarge, words.tooLarge.arg(MaxPackFileBytes / (1024 * 1024))},
                                                      {&english.notText, words.notText},
                                                      {&english.noLanguageId, words.noLanguageId},
                                                      {&english.halfUnit, words.halfUnit},
                                                      {&english.halfPair, words.halfPair},
                                                      {&english.notUtf8, words.notUtf8}};
  for (const auto& [from, to] : known)
    if (why == *from) return to;
  return why;
}

std::vector<InstalledPack> ListInstalledPacks(const QStringList& folders, std::vector<PackProblem>& problems) {
  std::vector<InstalledPack> packs;
  for (const QString& folder : folders) {
    const QDir dir(folder);
    // Hidden and system entries are included and the list is sorted by name. So, per language, the
    // pack kept is the first by name within the earliest folder that has one.
    const QStringList names =
        dir.entryList({QStringLiteral("*.lng")}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
      const QString path = dir.filePath(name);
      QString why;
      const std::optional<LanguagePack> pack = ReadLanguagePack(path, why);
      if (!pack) {
        problems.push_back({path, why});
        continue;
      }
      const std::u16string* idText = pack->Find(LanguageIdNumber);
      const std::uint16_t id = idText ? ParseLanguageId(*idText) : 0;
      if (id == 0) {
        problems.push_back({path, PackReasonWords().noLanguageId});
        continue;
      }
      // A language already listed from an earlier file keeps that file; this one is dropped
      // without recording a problem.
      if (std::any_of(packs.begin(), packs.end(), [id](const InstalledPack& p) { return p.languageId == id; }))
        continue;
      packs.push_back({path, id, NativeLanguageName(id, &*pack)});
    }
  }
  return packs;
}

PackFound FindLanguagePack(const PackPlaces& places) {
  PackFound found;
  // Shared by every step. An empty path is no place, a read without a reason (nothing there) adds
  // no problem, and success fills origin, path and pack.
  const auto tryFile = [&found](const QString& path, PackOrigin origin) {
    if (path.isEmpty()) return false;
    QString why;
    std::optional<LanguagePack> pack = ReadLanguagePack(path, why);
    if (!pack) {
      if (!why.isEmpty()) found.problems.push_back({path, why});
      return false;
    }
    found.origin = origin;
    found.path = path;
    found.pack = std::move(*pack);
    return true;
  };
  if (tryFile(places.userFile, PackOrigin::UserFolder)) return found;
  if (tryFile(places.programFile, PackOrigin::ProgramFolder)) return found;

  // Reading every installed pack costs start-up time: only when one is asked for.
  const bool wanted = places.chosenId ? *places.chosenId != EnglishLanguageId : !places.localeCode.isEmpty();
  // Wanted means a chosen id other than English, or no choice and a locale that names some code.
  // Otherwise the built-in English stands and no installed pack is listed.
  if (!wanted) return found;
  // Problems from listing follow those of the two files; the list is kept even when nothing in it
  // matches.
  found.installed = ListInstalledPacks(places.installedFolders, found.problems);
  const std::vector<InstalledPack>& installed = *found.installed;
  // Only the first matching entry is tried. If it fails to read again, the search goes on with the
  // next code or, for a choice, with the locale's codes.
  const auto tryInstalled = [&](auto matches, PackOrigin origin) {
    const auto it = std::find_if(installed.begin(), installed.end(), matches);
    return it != installed.end() && tryFile(it->path, origin);
  };
  if (places.chosenId) {
    if (*places.chosenId == EnglishLanguageId) return found;
    const std::uint16_t chosen = *places.chosenId;
    // A chosen language with no installed pack falls back to the locale's codes.
    if (tryInstalled([chosen](const InstalledPack& p) { return p.languageId == chosen; }, PackOrigin::Chosen))
      return found;
  }
  // Codes are tried in the locale's order: for "pt:fr" a Portuguese pack wins over a French one.
  for (const QString& code : places.localeCode.split(u':', Qt::SkipEmptyParts)) {
    if (tryInstalled([&code](const InstalledPack& p) { return LanguageCodeOfId(p.languageId) == code; },
                     PackOrigin::Locale))
      return found;
  }
  return found;
}

}  // namespace v72
