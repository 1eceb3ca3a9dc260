/*
 * Turns one section of a SkinData into a SkinLook, checking each value. Colours must be names
 * QColor accepts, the radius a number from 0 to 64, and the image a plain file name beside the
 * skin file. A value that fails gives an invalid colour, -1 or an empty path, the same as an
 * absent key. IsPlainSkinWord is the shared test for section names and image file names.
 */
#include "platform/SkinLook.h"

#include <QFileInfo>

namespace v72 {

namespace {

using Section = std::map<QString, QString>;

QString Value(const Section& section, const char* key) {
  // Matched as given; the callers' keys are lower case, as Parse stores them.
  const auto value = section.find(QLatin1String(key));
  return value == section.end() ? QString() : value->second;
}

QColor Colour(const Section& section, const char* key) {
  const QString v = Value(section, key);
  // E.g. "#2f8cff" or "red" give a colour; "#zz" gives an invalid one.
  return !v.isEmpty() && QColor::isValidColorName(v) ? QColor::fromString(v) : QColor();
}

int Pixels(const Section& section, const char* key) {
  bool ok = false;
  const int v = Value(section, key).toInt(&ok);
  // E.g. "8" gives 8; "80", "-2" or "4px" give -1.
  return ok && v >= 0 && v <= 64 ? v : -1;
}

// An image value names a file beside the skin description, never a path elsewhere.
QString ImagePath(const Section& section, const QString& folder) {
  const QString file = Value(section, "image");
  // A skin with no folder, such as a built-in one, has no images.
  if (folder.isEmpty() || !IsPlainSkinWord(file, true)) return {};
  const QString path = folder + QLatin1Char('/') + file;
  // A name with no regular file behind it gives an empty path.
  return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

bool IsPlainSkinWord(QStringView word, bool fileName) {
  if (word.isEmpty()) return false;
  for (qsizetype i = 0; i < word.size(); ++i) {
    const char16_t c = word[i].unicode();
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    // File names may also hold '.' and '-', but not first: "key.png" passes; ".hidden", "-x",
    // "../a" and "a/b" fail.
    if (!plain && !(fileName && i > 0 && (c == u'.' || c == u'-'))) return false;
  }
  return true;
}

SkinLook LookOf(const SkinData& skin, const QString& name) {
  SkinLook look;
  const Section* section = skin.Section(name);
  // An absent section gives a look with every value unset.
  if (!section) return look;
  look.background = Colour(*section, "background");
  look.background2 = Colour(*section, "background2");
  look.text = Colour(*section, "text");
  look.border = Colour(*section, "border");
  look.hover = Colour(*section, "hover");
  look.hover2 = Colour(*section, "hover2");
  look.hoverText = Colour(*section, "hovertext");
  look.pressed = Colour(*section, "pressed");
  look.disabledText = Colour(*section, "disabledtext");
  look.bar = Colour(*section, "bar");
  look.bar2 = Colour(*section, "bar2");
  look.focus = Colour(*section, "focus");
  look.radius = Pixels(*section, "radius");
  look.image = ImagePath(*section, skin.Folder());
  return look;
}

}  // namespace v72
