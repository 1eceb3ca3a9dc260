/*
 * Builds the download dialog's gauge and target line as children of the dialog, stacks them in a
 * column and moves the gauge as progress arrives. The view's QObject parent is the dialog, so the
 * view, both widgets and the layout are all destroyed with it. Follow connects a session's
 * Progress signal to ShowProgress.
 */
#include "platform/DownloadProgressView.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "platform/SkinApply.h"

namespace v72 {

// Constructing the layout with the dialog as its parent installs it as the dialog's layout.
DownloadProgressView::DownloadProgressView(QWidget& dialog, int maximum)
    : QObject(&dialog), gauge_(new QProgressBar(&dialog)), target_(new QLabel(&dialog)), column_(new QVBoxLayout(&dialog)) {
  gauge_->setObjectName(QStringLiteral("bsSkinGauge1"));
  gauge_->setProperty(SkinDataNameProperty, QStringLiteral("gauge"));
  gauge_->setRange(0, maximum);
  gauge_->setValue(0);
  gauge_->setFormat(QStringLiteral("%p%"));
  gauge_->setTextVisible(true);

  target_->setObjectName(QStringLiteral("TargetLabel"));
  target_->setProperty(SkinDataNameProperty, QStringLiteral("label"));
  target_->setTextFormat(Qt::PlainText);
  target_->setWordWrap(true);

  column_->setContentsMargins(12, 14, 12, 8);
  column_->addWidget(gauge_);
  column_->addWidget(target_);
}

// The maximum is set first because QProgressBar ignores a value outside its current range. A value
// above the old maximum would otherwise be dropped.
void DownloadProgressView::ShowProgress(int value, int maximum) {
  gauge_->setMaximum(maximum);
  gauge_->setValue(value);
}

}  // namespace v72
