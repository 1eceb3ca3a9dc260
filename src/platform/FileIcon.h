#pragma once
// Pictures read from files, and icons decoded when first drawn, not when they are set: a form
// sets the icons of all its buttons at start-up, most of them on dialogs that may never be shown.

#include <functional>

#include <QIcon>
#include <QImage>
#include <QString>

namespace v72 {

// Null when `path` is not a file; otherwise not null, even before it is decoded.
QIcon FileIcon(const QString& path);

// An icon that `make` gives the first time it is drawn or measured; never null.
QIcon LazyIcon(std::function<QIcon()> make);

// A picture read as its name says (".png", ".bmp"): the first picture whose format Qt has to
// find out loads every image plugin of the system to ask each. A misnamed file is still read.
QImage ReadPictureFile(const QString& path);

}  // namespace v72
