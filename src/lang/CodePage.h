#pragma once
// 8-bit packs are written in the Windows code page of their language.

#include <cstdint>

#include <QByteArrayView>
#include <QString>

namespace v72 {

// The Windows ANSI code page of a language id: 932 Japanese, 936/950 Chinese (by region),
// 949 Korean, 1250 Central European, 1251 Cyrillic, 1253 Greek, 1254 Turkish, 1257 Baltic,
// 1252 for every other.
int CodePageOf(std::uint16_t languageId);

// The bytes in that code page, through glibc's iconv; a byte sequence the code page does not
// define becomes U+FFFD. Empty when iconv lacks the code page (never for the ones above).
QString DecodeCodePage(QByteArrayView bytes, int codePage);

}  // namespace v72
