#pragma once
// Keyboard layout names in the user's language: xkeyboard-config ships them as GNU gettext
// catalogues. The process locale is usually C, so gettext itself would not pick the program's
// language; the catalogue is read here.

#include <optional>
#include <string>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace v72 {

// The translation of `msgid` in a .mo catalogue held in `catalogue` (either byte order), up to
// its first NUL (a plural's singular). None when the bytes are not a catalogue, an offset or
// length read on the way leads outside them, or the message is missing or untranslated.
std::optional<QByteArray> CatalogueTranslation(QByteArrayView catalogue, QByteArrayView msgid);

// `name` as xkeyboard-config translates it into the language `code` ("de", "zh_TW"), read from
// <localeDir>/<code>/LC_MESSAGES/xkeyboard-config.mo, else, as gettext does, from the code
// without its region; `name` itself when there is none.
std::u16string TranslatedLayoutName(const std::u16string& name, const QString& code,
                                    const QString& localeDir = QStringLiteral("/usr/share/locale"));

}  // namespace v72
