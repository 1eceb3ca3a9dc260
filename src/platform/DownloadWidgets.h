#pragma once
// The gauge and the target line that both programs' download dialogs show, made one way.

class QLabel;
class QProgressBar;
class QWidget;

namespace v72 {

// `bsSkinGauge1`, skin data name "gauge", showing a percentage of `maximum` reports.
QProgressBar* MakeDownloadGauge(QWidget* parent, int maximum);

// `TargetLabel`: where the reports go, as plain text (a path is never markup), wrapped.
QLabel* MakeTargetLabel(QWidget* parent);

}  // namespace v72
