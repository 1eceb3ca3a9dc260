/*
 * Factory functions that give the gauge and the target label the same names, skin data names and
 * display settings that DownloadProgressView uses. They do no layout, so the caller places them.
 * The parent owns each returned widget.
 */
#include "platform/DownloadWidgets.h"

#include <QLabel>
#include <QProgressBar>

#include "platform/SkinApply.h"

namespace v72 {

QProgressBar* MakeDownloadGauge(QWidget* parent, int maximum) {
  auto* gauge = new QProgressBar(parent);
  gauge->setObjectName(QStringLiteral("bsSkinGauge1"));
  gauge->setProperty(SkinDataNameProperty, QStringLiteral("gauge"));
  // Starting at 0 of `maximum` shows an empty bar. With "%p%", 3 of 12 reports shows 25%.
  gauge->setRange(0, maximum);
  gauge->setValue(0);
  gauge->setFormat(QStringLiteral("%p%"));
  gauge->setTextVisible(true);
  return gauge;
}

QLabel* MakeTargetLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("TargetLabel"));
  label->setProperty(SkinDataNameProperty, QStringLiteral("label"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

}  // namespace v72
