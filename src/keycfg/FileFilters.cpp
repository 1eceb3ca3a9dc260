/*
 * Builds the file-type filter strings of the Open and Save As dialogs. FilterWordsOf reads the
 * four filter names from the state's texts. Each builder passes one name through Filter, which
 * pairs it with a fixed pattern list and keeps the name from breaking the ";;"-separated list.
 */
#include "keycfg/FileFilters.h"

#include <QRegularExpression>

#include "keycfg/KeyCfgState.h"
#include "lang/TextTable.h"

namespace v72 {

namespace {

// A name from a pack that held ";;" would split the list into filters of its own.
QString Filter(const QString& name, QLatin1StringView patterns) {
  // Any run of two or more semicolons matches as one, so ";;;" becomes a single space.
  static const QRegularExpression separators(QStringLiteral(";{2,}"));
  QString clean = name;
  clean.replace(separators, QStringLiteral(" "));
  // The replace can leave runs of spaces; simplified trims and collapses them, so "A ;; B" ends as
  // "A B".
  clean = clean.simplified();
  const QString list = u'(' + patterns + u')';
  // A name that is empty after cleaning, such as ";;", gives the bare list "(*.V72)" with no
  // leading space.
  return clean.isEmpty() ? list : clean + u' ' + list;
}

}  // namespace

FileFilterWords FilterWordsOf(const KeyCfgState& state) {
  return {state.QText(OpenProfilesFilterText), state.QText(OpenTextProfilesFilterText),
          state.QText(SaveProfileFilterText), state.QText(SaveTextProfileFilterText)};
}

QString OpenFilterOf(const FileFilterWords& words) {
  // The two filters are joined by a literal ";;", which Filter has kept out of the names
  // themselves.
  return Filter(words.profiles, QLatin1StringView("*.V72 *.v72 *.v72.yaml *.v72.yml *.v72.json")) +
         QStringLiteral(";;") + Filter(words.textProfiles, QLatin1StringView("*.yaml *.yml *.json"));
}

QString SaveFilterOf(const FileFilterWords& words) { return Filter(words.configuration, QLatin1StringView("*.V72")); }

QString SaveTextFilterOf(const FileFilterWords& words) {
  return Filter(words.textProfile, QLatin1StringView("*.v72.yaml"));
}

}  // namespace v72
