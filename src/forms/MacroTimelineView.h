#pragma once
// The macro editor's timeline: time left to right, each key a bar on a row of its own. A click
// selects a bar's event in the list; dragging a bar's start or end asks for the delay that
// places it. Painted from the skin look "timeline":
//   background, border (frame and grid), text (names, axis), bar (keys), bar2 (modifiers),
//   hovertext (mouse buttons), hover (the selected bar), pressed (the bar being tried),
//   hover2 (a key never released), disabledtext (the interval before a repeat), focus.

#include <optional>

#include <QWidget>

#include "macro/MacroTimeline.h"

namespace v72 {

class MacroTimelineView : public QWidget {
  Q_OBJECT

 public:
  explicit MacroTimelineView(QWidget* parent = nullptr);

  void SetTimeline(MacroTimeline timeline, const EventArea& events, const TimelineWords& words);
  const MacroTimeline& Timeline() const { return timeline_; }
  void SetSelectedBar(std::optional<std::size_t> bar);
  std::optional<std::size_t> SelectedBar() const { return selected_; }
  void SetPlayingBar(std::optional<std::size_t> bar);
  std::optional<std::size_t> PlayingBar() const { return playing_; }
  // The axis's caption ("Time (s)") and what the empty timeline tells by its tool tip.
  void SetTexts(const QString& axis, const QString& hint);

  // Where a bar is drawn now; empty for no such bar.
  QRectF BarRect(std::size_t bar) const;
  // Pixels per tenth of a second at the current size.
  double PixelsPerTenth() const;

 signals:
  // A bar was clicked: the list line of its event.
  void BarSelected(int line);
  // A drag asks delay line `line` to hold `tenths`; each step of a drag sends one.
  void DelayDragged(int line, int tenths);
  void DragFinished();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  struct Geometry {
    QRectF plot;        // where the bars go
    double nameWidth = 0;
    double rowHeight = 0;
    double perTenth = 0;
    double axisTop = 0;
  };
  Geometry Layout() const;
  QRectF BarRect(std::size_t bar, const Geometry& g) const;
  struct Hit {
    std::size_t bar = 0;
    std::optional<BarEnd> end;   // none: the bar's body
  };
  std::optional<Hit> HitAt(const QPointF& p) const;
  void Describe();

  MacroTimeline timeline_;
  EventArea events_{};
  TimelineWords words_;
  QString axis_ = QStringLiteral("s");
  QString hint_;
  std::optional<std::size_t> selected_;
  std::optional<std::size_t> playing_;

  // A drag works on the macro as it was when the button went down, at that scale.
  struct Drag {
    Hit hit;
    double pressX = 0;
    double perTenth = 1;
    MacroTimeline timeline;
    EventArea events{};
    std::optional<int> sent;
  };
  std::optional<Drag> drag_;
};

}  // namespace v72
