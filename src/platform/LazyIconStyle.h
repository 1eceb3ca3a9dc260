#pragma once
// The application's style, but the icons of toolbar and menu bar overflow buttons are read when
// first drawn: a menu bar asks for its overflow button's icon when it is built, and that first
// picture costs start-up time for a button that a fixed-width window never shows.

#include <QProxyStyle>

namespace v72 {

class LazyIconStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
};

}  // namespace v72
