/*
 * Builds the program's language state: the program folder, which pack file to read, the font its
 * language id calls for, and how texts are looked up by number. SystemLanguageSources gathers
 * paths and settings, FindPackFrom turns them into PackPlaces for FindLanguagePack, and
 * SetUpLanguage stores the result and the chosen font in a LanguageState. Later lookups read only
 * the pack held in memory. MessageText and TextOrBuiltIn read the MessageTexts slots for message
 * numbers, so those give pack texts only after FillMessageTexts has filled them.
 */
#include "lang/Language.h"

#include <QGuiApplication>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "platform/SystemPaths.h"

namespace v72 {

namespace {

// The font for any language id without an entry of its own, and for runs with no pack, since
// DefaultLanguageId also lands here.
constexpr LanguageFont ArialFont{u"Arial", DefaultCharset, 8};

// The same six characters that isspace accepts in the C locale.
bool IsLeadingBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

QString ToQString(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

LanguageFont LanguageFontFor(std::uint16_t languageId) {
  // Only these exact ids pick a CJK face; any other id, including other sublanguages of the same
  // languages, gets Arial 8.
  switch (languageId) {
    case 0x0404: case 0x0C04: case 0x1004: case 0x1404:
      // 新細明體 by its Unicode name; the 8-bit name only matched where the code page is Big5.
      return {u"\u65B0\u7D30\u660E\u9AD4", Big5Charset, 10};
    case 0x0804: return {u"SimSun-18030", Gb2312Charset, 9};
    case 0x0411: return {u"MS PGothic", ShiftJisCharset, 9};
    case 0x0412: return {u"Dotum", HangulCharset, 9};
    default: return ArialFont;
  }
}

QFontDatabase::WritingSystem WritingSystemOf(int charset) {
  switch (charset) {
    case Big5Charset: return QFontDatabase::TraditionalChinese;
    case Gb2312Charset: return QFontDatabase::SimplifiedChinese;
    case ShiftJisCharset: return QFontDatabase::Japanese;
    case HangulCharset: return QFontDatabase::Korean;
    default: return QFontDatabase::Any;
  }
}

QFont MakeLanguageFont(const LanguageFont& font) {
  const QString face = ToQString(font.face);
  QFont f(face, font.pointSize);
  // Lets font matching fall back to a plain sans face when the named one is missing.
  f.setStyleHint(QFont::SansSerif);
  // And when it is missing, a face that can show the pack's script comes next (the font
  // database needs the application's font system, so only when it is up).
  const QFontDatabase::WritingSystem script = WritingSystemOf(font.charset);
  // Example: id 0x0411 gives MS PGothic with ShiftJisCharset, hence Japanese; if MS PGothic is not
  // installed, the families become {"MS PGothic", first Japanese family}. DefaultCharset maps to
  // Any and skips this step.
  if (script != QFontDatabase::Any && QGuiApplication::instance() && !QFontDatabase::hasFamily(face)) {
    const QStringList able = QFontDatabase::families(script);
    if (!able.isEmpty()) f.setFamilies({face, able.first()});
  }
  return f;
}

std::uint16_t ParseLanguageId(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsLeadingBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // Only the low 16 bits are kept, so the digits are taken modulo 2^16 and never overflow.
  std::uint32_t value = 0;
  // The mask after each digit keeps the value in 16 bits: "70000" goes 7, 70, 700, 7000, then
  // 70000 & 0xFFFF = 4464. Text without digits leaves 0.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = (value * 10 + static_cast<std::uint32_t>(text[i] - u'0')) & 0xFFFF;
  }
  // Two's-complement negation in 16 bits: "-1" gives 0xFFFF = 65535, and "-0" stays 0.
  if (negative) value = (0x10000 - value) & 0xFFFF;
  return static_cast<std::uint16_t>(value);
}

std::u16string ProgramDirectoryFrom(const std::optional<std::u16string>& openCommand,
                                    std::u16string_view currentDirectory) {
  if (!openCommand) return std::u16string(currentDirectory);
  std::u16string_view program = *openCommand;
  const std::size_t open = program.find(u'"');
  if (open != std::u16string_view::npos) {
    const std::size_t close = program.find(u'"', open + 1);
    // `"/opt/app/bin/tool" %f` yields /opt/app/bin/tool and then /opt/app/bin; an opening quote
    // with no closing one leaves the program empty, so the folder is empty too.
    program = close == std::u16string_view::npos ? std::u16string_view()
                                                   : program.substr(open + 1, close - open - 1);
  }
  const std::size_t slash = program.rfind(u'/');
  return std::u16string(slash == std::u16string_view::npos ? std::u16string_view() : program.substr(0, slash));
}

LanguageSources SystemLanguageSources() {
  LanguageSources sources;
  if (const std::optional<QString> command = paths::ProfileOpenCommand()) {
    sources.OpenCommand = command->toStdU16String();
  }
  sources.CurrentDirectory = QDir::currentPath().toStdU16String();
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // An empty config location leaves UserDirectory empty, and FindPackFrom then sets no user file
  // at all.
  if (!config.isEmpty()) sources.UserDirectory = config + u'/' + QLatin1String(paths::DataFolderName);
  sources.PackDirectories = InstalledPackDirectories();
  sources.ChosenLanguage = ChosenLanguage();
  sources.LocaleCode = LocaleLanguageCode(SystemLocaleVariables());
  return sources;
}

QStringList InstalledPackDirectories() {
  QStringList folders;
  // Found from the program first, so an unpacked or moved tree uses its own packs.
  const QString data = paths::DataDirectory();
  if (!data.isEmpty()) folders << QDir::cleanPath(data + QStringLiteral("/lang"));
#ifdef V72_INSTALL_DATA_DIR
  const QString installed = QDir::cleanPath(QStringLiteral(V72_INSTALL_DATA_DIR "/lang"));
  // The check keeps a single entry when the program runs from the compiled-in prefix itself.
  if (!folders.contains(installed)) folders << installed;
#endif
  return folders;
}

namespace {
constexpr char ChosenLanguageKey[] = "Language/Id";

// The user's settings file: $XDG_CONFIG_HOME/veltrain712/KeyCfgTool.conf.
QSettings UserSettings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(paths::DataFolderName),
                   QStringLiteral("KeyCfgTool"));
}
}  // namespace

std::optional<std::uint16_t> ChosenLanguage() {
  const QVariant value = UserSettings().value(QLatin1String(ChosenLanguageKey));
  bool ok = false;
  const uint id = value.toUInt(&ok);
  // A non-number, 0 or a value above 16 bits all count as never chosen, so a damaged setting falls
  // back to the locale.
  if (!ok || id == 0 || id > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(id);
}

void KeepChosenLanguage(std::uint16_t languageId) {
  QSettings settings = UserSettings();
  settings.setValue(QLatin1String(ChosenLanguageKey), languageId);
}

std::u16string FindLanguageFile(const std::u16string& programDirectory) {
  const QString folder = ToQString(programDirectory);
  const QString name = QString::fromStdU16String(LanguageFileName);
  // The exact name wins whenever it exists.
  if (QFileInfo(folder + u'/' + name).isFile()) return programDirectory + u"/" + LanguageFileName;
  // A pack copied from another system often differs in case: "uilang.LNG", "UILang.lng".
  QStringList matches = QDir(folder).entryList({name}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  matches.removeIf([&](const QString& m) { return m.compare(name, Qt::CaseInsensitive) != 0; });
  // With no match at all the exact-case path is still returned, so callers always get a path and
  // find no file there.
  if (matches.isEmpty()) return programDirectory + u"/" + LanguageFileName;
  return programDirectory + u"/" + matches.first().toStdU16String();
}

PackFound FindPackFrom(const LanguageSources& sources) {
  PackPlaces places;
  if (!sources.UserDirectory.isEmpty())
    places.userFile = sources.UserDirectory + u'/' + QString::fromStdU16String(LanguageFileName);
  places.programFile =
      ToQString(FindLanguageFile(ProgramDirectoryFrom(sources.OpenCommand, sources.CurrentDirectory)));
  places.installedFolders = sources.PackDirectories;
  places.chosenId = sources.ChosenLanguage;
  places.localeCode = sources.LocaleCode;
  return FindLanguagePack(places);
}

bool SetUpLanguage(LanguageState& state, const LanguageSources& sources) {
  // The path and pack are reset before the search so nothing from an earlier set-up survives a
  // search that finds nothing.
  state.ProgramDirectory = ProgramDirectoryFrom(sources.OpenCommand, sources.CurrentDirectory);
  state.LanguageFilePath.clear();
  state.Pack = LanguagePack();

  PackFound found = FindPackFrom(sources);
  state.Origin = found.origin;
  state.PackProblems = std::move(found.problems);
  state.Pack = std::move(found.pack);
  state.InstalledPacks = std::move(found.installed);
  state.LanguageFilePath = found.path.toStdU16String();
  // Loaded means only that a path came back; an empty path marks that no pack was read.
  state.LanguageLoaded = !state.LanguageFilePath.empty();

  std::u16string idText;
  // Without a pack, or when the pack has no language-id text, the id is 1033, which takes the
  // Arial 8 font of the default case.
  const std::uint16_t id = LookupText(state, LanguageIdNumber, idText) ? ParseLanguageId(idText) : DefaultLanguageId;
  state.LanguageId = id;
  const LanguageFont font = LanguageFontFor(id);
  state.UiFont = MakeLanguageFont(font);
  // The tool-tip font starts equal to the UI font.
  state.HintFont = state.UiFont;
  state.UiCharset = font.charset;
  return state.LanguageLoaded;
}

bool LookupText(const LanguageState& state, int number, std::u16string& text) {
  const std::u16string* found = state.Pack.Find(number);
  if (!found) {
    // The buffer is cleared on a miss, so callers that reuse one string never see a previous
    // lookup's text.
    text.clear();
    return false;
  }
  text = *found;
  return true;
}

void FillMessageTexts(LanguageState& state) {
  // Clearing first stops slots whose number the new pack lacks from keeping an earlier pack's
  // text.
  for (std::u16string& text : state.MessageTexts) text.clear();
  for (std::size_t slot = 0; slot < MessageNumbers.size(); ++slot) {
    LookupText(state, MessageNumbers[slot], state.MessageTexts[slot]);
  }
}

std::u16string MessageText(const LanguageState& state, int number) {
  if (!state.LanguageLoaded) return std::u16string(BuiltInText(number));
  const int slot = MessageSlotOf(number);
  // With a pack loaded, a number that has no message slot yields an empty string rather than its
  // built-in text.
  return slot < 0 ? std::u16string() : state.MessageTexts[static_cast<std::size_t>(slot)];
}

std::u16string TextOrBuiltIn(const LanguageState& state, int number) {
  std::u16string text;
  if (state.LanguageLoaded) {
    if (const int slot = MessageSlotOf(number); slot >= 0)
      text = state.MessageTexts[static_cast<std::size_t>(slot)];
    else
      LookupText(state, number, text);
  }
  // An empty result, whether the pack lacks the number or holds it empty, falls back to the
  // built-in text.
  if (text.empty()) text = std::u16string(BuiltInText(number));
  return text;
}

void ForEachFormText(const LanguageState& state, std::string_view form,
                     const std::function<void(const FormText& entry, const std::u16string& text)>& apply) {
  if (!state.LanguageLoaded) return;
  std::u16string text;
  for (const std::span<const FormText> list : {FormTexts(form), OwnFormTexts(form)}) {
    for (const FormText& entry : list) {
      // Entries the pack lacks are skipped, so their controls keep whatever text they already
      // show.
      if (LookupText(state, entry.number, text)) apply(entry, text);
    }
  }
}

}  // namespace v72
