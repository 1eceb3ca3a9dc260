#pragma once
// The one way the programs skin their controls: the application's style (the user's or the
// desktop's) wrapped so that a control carrying a skin look is painted from that look, and
// every other control as the style paints it. ApplySkin hands controls their looks from a skin
// file. No style sheets: each would be parsed and matched per control before the first frame.
//
// The style also draws the keyboard's place as a ring in the look's colours, fits menu bar
// titles to the bar, and reads the icons of tool bar and menu bar overflow buttons when they
// are first drawn (a menu bar asks for that icon when it is built, for a button a fixed-width
// window never shows).

#include <optional>

#include <QProxyStyle>

#include "platform/SkinLook.h"

namespace v72 {

class SkinStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                         const QWidget* widget = nullptr) const override;
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
};

// The look `w` is painted with; none when it paints as its class does.
std::optional<SkinLook> SkinLookOf(const QWidget* w);
void SetSkinLook(QWidget* w, const SkinLook& look);

// Makes the application's style a SkinStyle over the style in use, unless it is one already.
void UseSkinStyle();

}  // namespace v72
