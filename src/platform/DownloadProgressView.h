#pragma once
// What both programs' download dialogs show, made and laid out one way: the gauge
// (`bsSkinGauge1`, skin data name "gauge", a percentage) and under it the line that says
// where the reports go (`TargetLabel`), following a download's progress.

#include <QObject>

class QLabel;
class QProgressBar;
class QVBoxLayout;
class QWidget;

namespace v72 {

class DownloadProgressView : public QObject {
 public:
  // Builds both on `dialog` in a column (its layout) that further rows may join; the gauge
  // counts `maximum` reports and is empty.
  DownloadProgressView(QWidget& dialog, int maximum);

  QProgressBar* Gauge() const { return gauge_; }
  // Plain text (a path is never markup), wrapped.
  QLabel* Target() const { return target_; }
  QVBoxLayout* Column() const { return column_; }

  // Follows `session`'s Progress(int value, int maximum) signal.
  template <typename Session>
  void Follow(const Session& session) {
    connect(&session, &Session::Progress, this, &DownloadProgressView::ShowProgress);
  }
  void ShowProgress(int value, int maximum);

 private:
  QProgressBar* gauge_;
  QLabel* target_;
  QVBoxLayout* column_;
};

}  // namespace v72
