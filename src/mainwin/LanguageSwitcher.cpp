/*
 * Runs the language menu and applies a chosen language to the running window. The menu lists only
 * English until its first showing; Menu then lists the installed packs once, reusing the set-up's
 * listing when there is one. Choosing an item saves the choice and reloads the language state. It
 * then re-texts the built forms, refreshes the key labels and the macro menu, and rebuilds the
 * menu with the new check. Last, it reports pack problems, newly missing fonts and a pack file
 * that overrides the choice. Each time a language is applied, Qt's own translation is swapped to
 * match.
 */
#include "mainwin/LanguageSwitcher.h"

#include <algorithm>
#include <utility>

#include <QActionGroup>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QTranslator>
#include <QUndoStack>
#include <QWidget>

#include "forms/DialogScale.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/MainWindowService.h"
#include "lang/FontCoverage.h"
#include "lang/FormLanguage.h"
#include "platform/Prompt.h"
#include "platform/TextFit.h"

namespace v72 {

namespace {

// Text numbers looked up through state_: the title of every warning shown here, and the Normal key
// text given to a fresh profile.
constexpr int WarningTitle = 53;
constexpr int NormalTextNumber = 49;

// True when name is one of FormNames; only such widgets get their texts re-applied.
bool IsFormName(const QString& name) {
  const std::span<const std::string_view> forms = FormNames();
  return std::any_of(forms.begin(), forms.end(), [&name](std::string_view f) { return name == QLatin1String(f); });
}

}  // namespace

LanguageSwitcher::LanguageSwitcher(QWidget& form, QMenu& menu, KeyCfgState& state, MainWindowService& window,
                                   Prompt& prompt, LanguageSources& sources,
                                   std::function<void(std::uint16_t)> keepLanguage)
    : QObject(&form),
      form_(form),
      menu_(menu),
      state_(state),
      window_(window),
      prompt_(prompt),
      sources_(sources),
      keepLanguage_(std::move(keepLanguage)) {
  // The pack listing waits for the menu's first showing, which reaches Menu through this
  // connection.
  connect(&menu_, &QMenu::aboutToShow, this, &LanguageSwitcher::Menu);
}

void LanguageSwitcher::BuildMenu() {
  menu_.clear();
  // An exclusive action group, so a click leaves only one language checked.
  auto* group = new QActionGroup(&menu_);
  const auto add = [this, group](std::uint16_t id, const QString& name) {
    // Ampersands are doubled so Qt shows them rather than taking them as mnemonics; for example
    // "A&B" becomes "A&&B".
    QAction* a = menu_.addAction(QString(name).replace(u'&', QStringLiteral("&&")));
    a->setObjectName(QStringLiteral("LanguageItem") + QString::number(id));
    a->setCheckable(true);
    // Rebuilt from scratch each time, so the check always follows state_.Language.LanguageId.
    a->setChecked(state_.Language.LanguageId == id);
    group->addAction(a);
    connect(a, &QAction::triggered, this, [this, id] { Choose(id); });
  };
  // English always comes first, from built-in text; packs that declare the English id are skipped
  // below, so English appears once.
  add(EnglishLanguageId, QString::fromStdU16String(std::u16string(BuiltInText(LanguageNameText))));
  if (!packsListed_) return;   // English alone until the menu is opened
  // The set-up's listing when it made one; else listed here, once.
  std::optional<std::vector<InstalledPack>>& installed = state_.Language.InstalledPacks;
  if (!installed) {
    std::vector<PackProblem> ignored;   // said once, by the set-up
    // Stored in state_, so later rebuilds reuse it; the problems this listing finds are dropped.
    installed = ListInstalledPacks(sources_.PackDirectories, ignored);
  }
  for (const InstalledPack& pack : *installed) {
    if (pack.languageId != EnglishLanguageId) add(pack.languageId, pack.name);
  }
}

QMenu* LanguageSwitcher::Menu() {
  // packsListed_ stays true after the first call, so later showings return the menu as BuildMenu
  // last left it.
  if (!packsListed_) {
    packsListed_ = true;
    BuildMenu();
  }
  return &menu_;
}

void LanguageSwitcher::Choose(std::uint16_t languageId) {
  // keepLanguage_ may be empty; the choice is then only set in sources_ for SetUpLanguage.
  if (keepLanguage_) keepLanguage_(languageId);
  sources_.ChosenLanguage = languageId;
  // A fresh profile's key texts are the language's "Normal"; a profile's own texts are data.
  // A profile with steps, even all undone, keeps its texts: undo would bring back the old ones.
  const bool fresh = !state_.Profile.IsModified() && state_.SaveFileName.empty() && state_.OpenFileName.empty() &&
                     state_.History.Stack().count() == 0;
  // The language state loads first and everything after it reads the new texts: message texts,
  // form texts, a fresh profile's Normal text, step names, key labels, the macro menu and the
  // reports.
  SetUpLanguage(state_.Language, sources_);
  FillMessageTexts(state_.Language);
  ApplyLanguage();
  if (fresh) state_.Profile.Profile.Reset(state_.Text(NormalTextNumber));
  RenameSteps(state_);
  window_.RefreshKeyLabels();
  window_.RebuildMacroMenu();
  BuildMenu();
  ReportPackProblems();
  ReportMissingFonts();
  // An explicit UILANG.lng wins over the menu; say so rather than seem to ignore the click.
  const PackOrigin origin = state_.Language.Origin;
  // Only a pack file from the user or program folder raises this message; any other origin says
  // nothing.
  if (origin == PackOrigin::UserFolder || origin == PackOrigin::ProgramFolder)
    prompt_.Message(&form_, state_.QText(WarningTitle),
                    state_.QText(PackFileWinsText) + u'\n' + QString::fromStdU16String(state_.Language.LanguageFilePath));
}

// Re-texts the main window and those direct children whose names are form names, refits them, then
// emits LanguageApplied and swaps Qt's translation.
void LanguageSwitcher::ApplyLanguage() {
  const LanguageState& language = state_.Language;
  ApplyHintFont(PixelFont(language.HintFont));
  // The dialogs are built on first use, with the language of then: those not built yet
  // need nothing.
  QList<QWidget*> forms{&form_};
  // Only direct children are searched, so a form nested deeper is not re-texted.
  forms += form_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* form : forms) {
    if (!IsFormName(form->objectName())) continue;
    ReapplyFormTexts(*form, form->objectName().toStdString(), language);
    // The desktop-sized font is set before FitTexts, so fitting measures with the font the form
    // will show.
    if (form->property(FollowsDesktopFontProperty).toBool()) form->setFont(AtDesktopSize(form->font()));
    FitTexts(*form);
  }
  emit LanguageApplied();
  InstallQtTranslation();
}

void LanguageSwitcher::ReportPackProblems() {
  // std::exchange empties the stored list, so each problem is reported only once.
  const std::vector<PackProblem> problems = std::exchange(state_.Language.PackProblems, {});
  if (problems.empty()) return;
  const PackReasonWords words{state_.QText(PackNotRegularText), state_.QText(PackBrokenLinkText),
                              state_.QText(PackTooLargeText),    state_.QText(PackNotTextText),
                              state_.QText(PackNoLanguageIdText), state_.QText(PackHalfUnitText),
                              state_.QText(PackHalfPairText),    state_.QText(PackNotUtf8Text)};
  QStringList lines;
  for (const PackProblem& p : problems)
    lines << state_.QText(PackUnusableText) + u'\n' + p.path + QStringLiteral("\n(") + PackReasonText(p.why, words) + u')';
  prompt_.Message(&form_, state_.QText(WarningTitle), lines.join(QStringLiteral("\n\n")));
}

void LanguageSwitcher::ReportMissingFonts() {
  const LanguageState& language = state_.Language;
  // Nothing is checked while no language pack is loaded.
  if (!language.LanguageLoaded) return;
  QStringList unsaid;
  for (const QString& script : MissingWritingSystems(language.Pack, language.UiFont))
    if (!fontsSaid_.contains(script)) unsaid << script;
  if (unsaid.isEmpty()) return;
  for (const QString& script : unsaid) fontsSaid_.insert(script);
  prompt_.Message(&form_, state_.QText(WarningTitle), state_.QText(MissingFontText).arg(unsaid.join(QStringLiteral(", "))));
}

void LanguageSwitcher::InstallQtTranslation() {
  const LanguageState& language = state_.Language;
  // The previous translator is removed and deleted first, so at most one is installed; English, or
  // an id without a code, leaves none installed.
  if (qtTranslator_) {
    QCoreApplication::removeTranslator(qtTranslator_);
    delete qtTranslator_;
    qtTranslator_ = nullptr;
  }
  const QString code = LanguageCodeOfId(language.LanguageId);
  if (language.LanguageLoaded && !code.isEmpty() && code != QLatin1String("en")) {
    auto* translator = new QTranslator(this);
    // Loads qtbase_ plus the code from Qt's translations folder; a code such as de looks for
    // qtbase_de there. When the load fails, the translator is deleted and Qt's own texts stay
    // untranslated.
    if (translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(translator);
      qtTranslator_ = translator;
    } else {
      delete translator;
    }
  }
}

}  // namespace v72
