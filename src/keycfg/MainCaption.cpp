/*
 * Builds the main caption and the profile's shown name from the file name, passed through
 * DisplayPath and then StripDirectory. MarkModified sets the mark only once the level reaches
 * MacroDeletedLevel.
 */
#include "keycfg/MainCaption.h"

#include "keycfg/KeyCfgState.h"
#include "platform/LocalPath.h"
#include "profile/ProfileState.h"

namespace v72 {

// With no '/', lastIndexOf gives -1 and mid(0) keeps the whole text; "dir/a.V72" gives "a.V72".
QString StripDirectory(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString MainCaption(const ProfileState& state, const QString& untitledName) {
  QString caption = QString::fromStdU16String(CaptionPrefix) +
                    (state.ProfileFileName.empty()
                         ? untitledName
                         : StripDirectory(DisplayPath(QString::fromStdU16String(state.ProfileFileName))));
  if (state.ModifiedMarkShown) caption += u'*';
  return caption;
}

QString MainCaption(const KeyCfgState& state) {
  return MainCaption(state.Profile, QString::fromStdU16String(state.UntitledName));
}

QString ProfileName(const KeyCfgState& state) {
  if (!state.Profile.ProfileFileName.empty())
    return StripDirectory(DisplayPath(QString::fromStdU16String(state.Profile.ProfileFileName)));
  if (!state.UntitledName.empty()) return QString::fromStdU16String(state.UntitledName);
  return state.QText(UntitledText);
}

bool MarkModified(ProfileState& state) {
  // Levels below MacroDeletedLevel do not mark. A mark already shown returns false, so a caller
  // adds "*" only once.
  if (state.ModifiedLevel < MacroDeletedLevel || state.ModifiedMarkShown) return false;
  state.ModifiedMarkShown = true;
  return true;
}

}  // namespace v72
