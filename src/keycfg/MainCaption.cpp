#include "keycfg/MainCaption.h"

#include "keycfg/KeyCfgState.h"
#include "platform/LocalPath.h"
#include "profile/ProfileState.h"

namespace v72 {

QString StripDirectory(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString MainCaption(const ProfileState& state) {
  QString caption = QString::fromStdU16String(CaptionPrefix) +
                    StripDirectory(DisplayPath(QString::fromStdU16String(state.ProfileFileName)));
  if (state.ModifiedMarkShown) caption += u'*';
  return caption;
}

bool MarkModified(ProfileState& state) {
  if (state.ModifiedLevel < MacroDeletedLevel || state.ModifiedMarkShown) return false;
  state.ModifiedMarkShown = true;
  return true;
}

}  // namespace v72
