#pragma once
// Whether the installed fonts can draw a pack's texts: a pack in a script the system has no
// font for shows boxes, and the user should be told which script needs a font.

#include <QFont>
#include <QStringList>

#include "lang/PackReader.h"

namespace v72 {

// The names of the writing systems ("Thai") of the pack's characters that neither `font` nor
// any font it falls back to draws, in the order of their first character; empty when every
// character can be drawn. Characters of scripts Qt has no writing system for are not named.
// Needs the application's font system.
QStringList MissingWritingSystems(const LanguagePack& pack, const QFont& font);

}  // namespace v72
