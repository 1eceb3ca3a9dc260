#pragma once
// The values of one skin section, each checked: a colour that is not a colour, or a radius out
// of range, is left unset and the control keeps its plain look for it.

#include <QColor>
#include <QMetaType>
#include <QString>

#include "platform/SkinData.h"

namespace v72 {

struct SkinLook {
  QColor background, background2;   // a second colour: a gradient towards the bottom
  QColor text, border;
  QColor hover, hover2, hoverText;
  QColor pressed, disabledText;
  QColor bar, bar2;                  // a gauge's bar; a radio box's mark
  QColor focus;                      // the ring around the control that has the keyboard focus
  int radius = -1;                   // pixels, 0..64; -1: none given
  QString image;                     // a picture file in the skin's folder; empty: none
};

SkinLook LookOf(const SkinData& skin, const QString& name);

// A skin data name: ASCII letters, digits and '_'; a picture's file name may also hold '.' and
// '-' after its first character. Nothing else reaches a style sheet selector or a path.
bool IsPlainSkinWord(QStringView word, bool fileName = false);

}  // namespace v72

Q_DECLARE_METATYPE(v72::SkinLook)
