#pragma once
// The file-type filters of the Open and Save As dialogs: the language's words, our patterns.

#include <QString>

namespace v72 {

struct KeyCfgState;

// The filters' names; the patterns after them never change with the language.
struct FileFilterWords {
  QString profiles = QStringLiteral("Veltrain 712 profiles");
  QString textProfiles = QStringLiteral("Text profiles");
  QString configuration = QStringLiteral("Veltrain 712 Configuration");
  QString textProfile = QStringLiteral("Veltrain 712 text profile");
};

// The words in the state's language (its pack's texts, else the built-in English).
FileFilterWords FilterWordsOf(const KeyCfgState& state);

// Open's filter list: every kind of profile, then text profiles alone.
QString OpenFilterOf(const FileFilterWords& words);
// Save As's two filters: the binary profile, the text profile.
QString SaveFilterOf(const FileFilterWords& words);
QString SaveTextFilterOf(const FileFilterWords& words);

}  // namespace v72
