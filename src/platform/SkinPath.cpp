/*
 * Picks the skin folder: the data directory's "skin" folder when it exists, else the built-in
 * default directory.
 */
#include "platform/SkinPath.h"

#include <QFileInfo>

#include "platform/SystemPaths.h"

namespace v72 {

QString LoadSkinPath() {
  const QString data = paths::DataDirectory();
  if (!data.isEmpty() && QFileInfo(data + QStringLiteral("/skin")).isDir()) return data + QStringLiteral("/skin/");
  return QString::fromLatin1(DefaultSkinDirectory);
}

}  // namespace v72
