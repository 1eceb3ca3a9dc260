#pragma once
// Where KeyCfgTool's language pack comes from, in order: the user's own UILANG.lng in the
// configuration folder, the UILANG.lng beside the program, the installed pack of the language
// chosen in the Language menu, the installed pack of the user's locale, the built-in English.
// A file that is there but cannot be used is named with its reason and the search goes on.

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "lang/PackReader.h"

namespace v72 {

inline constexpr std::uint16_t EnglishLanguageId = 1033;

// A pack file that is there but cannot be used, and why.
struct PackProblem {
  QString path;
  QString why;
  bool operator==(const PackProblem&) const = default;
};

// A reason of the search or the reader in `words`; the system's own words stay as they are.
QString PackReasonText(const QString& why, const PackReasonWords& words);

// The user's locale variables, in the order they are consulted.
struct LocaleVariables {
  QString language;      // LANGUAGE: a colon list, its first entry counts
  QString lcAll;
  QString lcMessages;
  QString lang;
};
LocaleVariables SystemLocaleVariables();

// The ISO 639 language codes the locale asks for, lower case, in order and joined by ':':
// every entry of LANGUAGE ("pt:fr" from "pt_BR:fr"), else the locale's ("de" from
// "de_AT.UTF-8@euro"); empty for "C", "POSIX" or no setting, which mean English. LANGUAGE
// counts unless the locale is the plain "C" or "POSIX" ("C.UTF-8" lets it count).
QString LocaleLanguageCode(const LocaleVariables& locale);
// The variable ("LC_ALL", "LC_MESSAGES", "LANG") that sets the plain "C" or "POSIX" locale,
// in which LANGUAGE does not count; empty when LANGUAGE counts.
QString LanguageIgnoringLocale(const LocaleVariables& locale);
// Why a LANGUAGE that is set goes unused (the plain C locale), for standard error; empty
// when it is used or not set.
QString LanguageIgnoredReason(const LocaleVariables& locale);

// The ISO 639 code of a Windows language id (by its primary language); empty when unknown.
QString LanguageCodeOfId(std::uint16_t languageId);
// The locale a message catalogue of the language is kept under: the code with its region
// where the written language depends on it ("zh_CN" for 2052, "zh_TW" for 1028, 3076, 5124).
QString CatalogueLocaleOfId(std::uint16_t languageId);

// A pack in an installation's language folder.
struct InstalledPack {
  QString path;
  std::uint16_t languageId = 0;
  QString name;   // the language's own name ("Deutsch")
};

// The *.lng files of `folders` with a language id, by file name; the first folder that has a
// language wins. Files that cannot be used are added to `problems`.
std::vector<InstalledPack> ListInstalledPacks(const QStringList& folders, std::vector<PackProblem>& problems);

// The language's own name, for the Language menu: text 200 of its pack when it has one, else
// what the locale database calls the language in itself.
QString NativeLanguageName(std::uint16_t languageId, const LanguagePack* pack = nullptr);

enum class PackOrigin { UserFolder, ProgramFolder, Chosen, Locale, BuiltIn };

struct PackPlaces {
  QString userFile;                         // <config>/veltrain712/UILANG.lng; empty: none
  QString programFile;                      // the program folder's UILANG.lng (its case match)
  QStringList installedFolders;             // share/veltrain712/lang folders, first wins
  std::optional<std::uint16_t> chosenId;    // the Language menu's choice; 1033: English
  QString localeCode;                       // LocaleLanguageCode of the user's locale: tried in order
};

struct PackFound {
  PackOrigin origin = PackOrigin::BuiltIn;
  QString path;                             // empty for the built-in texts
  LanguagePack pack;
  std::vector<PackProblem> problems;        // in search order
  // The installed packs, when the search came as far as listing them.
  std::optional<std::vector<InstalledPack>> installed;
};

// Walks the places in order; the first usable pack wins.
PackFound FindLanguagePack(const PackPlaces& places);

}  // namespace v72
