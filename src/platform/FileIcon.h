#pragma once
// An icon read from a picture file when it is first drawn, not when it is set: a form sets the
// icons of all its buttons at start-up, most of them on dialogs that may never be shown.

#include <QIcon>
#include <QString>

namespace v72 {

// Null when `path` is not a file; otherwise not null, even before it is decoded.
QIcon FileIcon(const QString& path);

}  // namespace v72
