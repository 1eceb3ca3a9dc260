#pragma once
// File names as the system has them: bytes, not always UTF-8. A path is carried in a QString
// with each byte that is not UTF-8 kept as a lone surrogate U+DC80..U+DCFF, so it goes back to
// exactly the bytes it came from (Qt's own conversions turn such bytes into U+FFFD and lose
// the file). Only PathBytes() may turn such a QString into a name for the system.

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace v72 {

// Bytes from the system (argv, a directory entry, a decoded URL) as a path.
QString PathFromBytes(QByteArrayView bytes);
// The bytes of the file a path names, for open(), rename() and the like.
QByteArray PathBytes(const QString& path);
// True when something (a file, a folder, a link even to nothing) has that name.
bool PathExists(const QString& path);
// The path for people (captions, boxes): each byte that is not UTF-8 shown as U+FFFD.
QString DisplayPath(const QString& path);

// The local path a file URL names: "file:///p", "file://localhost/p" or "file:/p", with
// %XX decoded byte for byte. Nothing for other hosts, other schemes, or a relative path.
std::optional<QString> LocalFileFromUrl(QByteArrayView url);
// A command-line argument or a chooser's answer that names a file: a file URL as above,
// anything else a path as it is.
QString PathFromArgument(QByteArrayView argument);

}  // namespace v72
