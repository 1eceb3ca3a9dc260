#include "platform/LazyIconStyle.h"

#include <QPointer>

#include "platform/FileIcon.h"

namespace v72 {

QIcon LazyIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
  if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton)
    return QProxyStyle::standardIcon(which, option, widget);
  // The base style goes with this one; an icon that outlives both stays empty.
  return LazyIcon([base = QPointer<QStyle>(baseStyle()), which] { return base ? base->standardIcon(which) : QIcon(); });
}

}  // namespace v72
