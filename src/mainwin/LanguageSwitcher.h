#pragma once
// The Language menu of the main window and what a choice in it does: the pack of the chosen
// language is read, and every form built so far, Qt's own texts and a fresh profile's key
// texts change at once.

#include <cstdint>
#include <functional>

#include <QObject>
#include <QSet>
#include <QString>

#include "lang/Language.h"

class QMenu;
class QTranslator;
class QWidget;

namespace v72 {

struct KeyCfgState;
class MainWindowService;
class Prompt;

class LanguageSwitcher : public QObject {
  Q_OBJECT

 public:
  // `menu` is the window's Language menu; `sources` are the window's and keep the choice for
  // this run; `keepLanguage` (may be empty) keeps it for the next start.
  LanguageSwitcher(QWidget& form, QMenu& menu, KeyCfgState& state, MainWindowService& window, Prompt& prompt,
                   LanguageSources& sources, std::function<void(std::uint16_t)> keepLanguage);

  // English and, once the menu has been opened, every installed pack; the current one checked.
  void BuildMenu();
  // The menu with every installed pack: each pack is read whole to learn its name, so they are
  // listed when the menu is first opened, not before the first frame.
  QMenu* Menu();
  // 1033 for the built-in English, else an installed pack's language id.
  void Choose(std::uint16_t languageId);
  // The packs the set-up passed over, said once.
  void ReportPackProblems();
  // The writings of the pack that no installed font shows, each said once a run.
  void ReportMissingFonts();
  // Qt's own buttons and shortcut names in the current language.
  void InstallQtTranslation();

 signals:
  // Every form has its texts again: the main window brings its own parts (fonts, the names
  // screen readers say) into the language.
  void LanguageApplied();

 private:
  // Every form built so far (the main window first) in the current language.
  void ApplyLanguage();

  QWidget& form_;
  QMenu& menu_;
  KeyCfgState& state_;
  MainWindowService& window_;
  Prompt& prompt_;
  LanguageSources& sources_;
  std::function<void(std::uint16_t)> keepLanguage_;
  bool packsListed_ = false;
  QTranslator* qtTranslator_ = nullptr;
  QSet<QString> fontsSaid_;
};

}  // namespace v72
