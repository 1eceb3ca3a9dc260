#include "forms/MacroTimelineView.h"

#include <algorithm>
#include <cmath>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "platform/SkinPaint.h"
#include "platform/SkinStyle.h"

namespace v72 {

namespace {

constexpr double EdgeGrip = 4.0;     // pixels either side of a bar's end that take a drag
constexpr double MinBarWidth = 3.0;
constexpr int MinShownTenths = 10;   // at least a second across, so a short tap is no wall

// The skin's colours, each falling back on the palette's role for it.
struct Colours {
  QColor background, grid, text, key, modifier, mouse, selected, playing, open, interval, focus;
};

Colours ColoursOf(const QWidget& w) {
  const SkinLook look = SkinLookOf(&w).value_or(SkinLook{});
  const QPalette& p = w.palette();
  auto pick = [](const QColor& c, const QColor& fallback) { return c.isValid() ? c : fallback; };
  Colours c;
  c.background = pick(look.background, p.color(QPalette::Base));
  c.grid = pick(look.border, p.color(QPalette::Mid));
  c.text = pick(look.text, p.color(QPalette::Text));
  c.key = pick(look.bar, p.color(QPalette::Highlight));
  c.modifier = pick(look.bar2, p.color(QPalette::Link));
  c.mouse = pick(look.hoverText, p.color(QPalette::LinkVisited));
  c.selected = pick(look.hover, p.color(QPalette::HighlightedText));
  c.playing = pick(look.pressed, p.color(QPalette::BrightText));
  c.open = pick(look.hover2, p.color(QPalette::BrightText));
  c.interval = pick(look.disabledText, p.color(QPalette::PlaceholderText));
  c.focus = SkinFocusColour(p, look);
  return c;
}

// A step between axis labels of 1, 2 or 5 times a power of ten tenths, wide enough for them.
int TickStep(double perTenth, double labelWidth) {
  for (int step : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000})
    if (step * perTenth >= labelWidth) return step;
  return 10000;
}

QString Seconds(int tenths) { return QString::fromStdU16String(TenthsText(tenths)); }

// A small mouse beside a mouse button's name.
void DrawMouse(QPainter& g, const QRectF& box, const QColor& colour) {
  const double h = std::min(box.height() - 2, 12.0);
  const QRectF body(box.left(), box.center().y() - h / 2, h * 0.7, h);
  g.save();
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(colour, 1));
  g.setBrush(Qt::NoBrush);
  g.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), body.width() / 2, body.width() / 2);
  g.drawLine(QPointF(body.center().x(), body.top() + 1), QPointF(body.center().x(), body.top() + h * 0.4));
  g.restore();
}

}  // namespace

MacroTimelineView::MacroTimelineView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TimelineView"));
  setProperty("skinDataName", QStringLiteral("timeline"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);   // the pointer shows where an end can be dragged
  // The list stays the keyboard's way to edit; the timeline is read by its description.
  setFocusPolicy(Qt::NoFocus);
}

void MacroTimelineView::SetTimeline(MacroTimeline timeline, const EventArea& events, const TimelineWords& words) {
  timeline_ = std::move(timeline);
  events_ = events;
  words_ = words;
  if (selected_ && *selected_ >= timeline_.bars.size()) selected_.reset();
  if (playing_ && *playing_ >= timeline_.bars.size()) playing_.reset();
  Describe();
  update();
}

void MacroTimelineView::SetSelectedBar(std::optional<std::size_t> bar) {
  if (bar && *bar >= timeline_.bars.size()) bar.reset();
  if (bar == selected_) return;
  selected_ = bar;
  update();
}

void MacroTimelineView::SetPlayingBar(std::optional<std::size_t> bar) {
  if (bar == playing_) return;
  playing_ = bar;
  update();
}

void MacroTimelineView::SetTexts(const QString& axis, const QString& hint) {
  axis_ = axis;
  hint_ = hint;
  update();
}

void MacroTimelineView::Describe() {
  setAccessibleDescription(QString::fromStdU16String(DescribeTimeline(timeline_, words_)));
}

double MacroTimelineView::PixelsPerTenth() const { return Layout().perTenth; }

MacroTimelineView::Geometry MacroTimelineView::Layout() const {
  Geometry g;
  const QFontMetricsF fm(font());
  const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
  // The names' column also holds the axis's caption, clear of the first second's label.
  double names = fm.horizontalAdvance(axis_);
  for (const TimelineRow& row : timeline_.rows)
    names = std::max(names, fm.horizontalAdvance(QString::fromStdU16String(row.name)) + (row.kind == BarKind::MouseButton ? 12 : 0));
  g.nameWidth = std::min(names + 8, inner.width() * 0.4);
  g.axisTop = inner.bottom() - fm.height() - 4;
  g.plot = QRectF(inner.left() + g.nameWidth, inner.top(), inner.width() - g.nameWidth - fm.horizontalAdvance(QStringLiteral("00.0")) / 2,
                  g.axisTop - inner.top());
  const double rows = std::max<std::size_t>(timeline_.rows.size(), 1);
  g.rowHeight = std::min(g.plot.height() / rows, fm.height() + 6);
  const int shown = std::max(MinShownTenths, timeline_.length + (timeline_.repeats ? timeline_.interval : 0));
  g.perTenth = drag_ ? drag_->perTenth : g.plot.width() / shown;
  return g;
}

QRectF MacroTimelineView::BarRect(std::size_t bar) const {
  if (bar >= timeline_.bars.size()) return {};
  return BarRect(bar, Layout());
}

QRectF MacroTimelineView::BarRect(std::size_t bar, const Geometry& g) const {
  const TimelineBar& b = timeline_.bars[bar];
  const double x = g.plot.left() + b.start * g.perTenth;
  const double w = std::max(MinBarWidth, b.length * g.perTenth);
  const double y = g.plot.top() + b.row * g.rowHeight;
  const double inset = std::min(2.0, g.rowHeight / 6);
  return QRectF(x, y + inset, w, g.rowHeight - 2 * inset);
}

void MacroTimelineView::paintEvent(QPaintEvent*) {
  QPainter g(this);
  const Colours c = ColoursOf(*this);
  const SkinLook look = SkinLookOf(this).value_or(SkinLook{});
  SkinLook frame;
  frame.background = c.background;
  frame.border = c.grid;
  frame.radius = look.radius;
  PaintSkinBox(g, rect(), frame, SkinState::Normal);

  const Geometry geo = Layout();
  const QFontMetricsF fm(font());
  // Labels go straight to their baselines: a laid-out text per label would cost more than the bars.
  const double labelBaseline = geo.axisTop + 2 + fm.ascent();
  auto centredBaseline = [&fm](double top, double height) { return top + (height - fm.height()) / 2 + fm.ascent(); };
  // Device pixels: lines and bar edges land on whole ones, sharp at any scale.
  const double dpr = devicePixelRatioF();
  auto snap = [dpr](double v) { return std::round(v * dpr) / dpr; };

  // Axis: a line, ticks and seconds; its caption under the names.
  const int step = TickStep(geo.perTenth, fm.horizontalAdvance(QStringLiteral("00.0")) + 8);
  const double right = geo.plot.right();
  g.setPen(QPen(c.grid, 1 / dpr));
  g.drawLine(QPointF(geo.plot.left(), snap(geo.axisTop)), QPointF(right, snap(geo.axisTop)));
  g.setFont(font());
  for (int t = 0; geo.plot.left() + t * geo.perTenth <= right + 0.5; t += step) {
    const double x = snap(geo.plot.left() + t * geo.perTenth);
    // Seconds after the first as fainter lines: the grid's colour at half strength.
    QColor line = c.grid;
    if (t != 0) line.setAlphaF(0.5);
    g.setPen(QPen(line, 1 / dpr));
    g.drawLine(QPointF(x, geo.plot.top()), QPointF(x, geo.axisTop + 3));
    g.setPen(c.text);
    const QString label = Seconds(t);
    const double w = fm.horizontalAdvance(label);
    // The first label starts at its line, so it never runs into the caption.
    const double left = t == 0 ? x : x - w / 2;
    g.drawText(QPointF(left, labelBaseline), label);
  }
  g.setPen(c.text);
  g.drawText(QPointF(4, labelBaseline), fm.elidedText(axis_, Qt::ElideRight, geo.nameWidth - 6));

  // The interval before the macro plays again.
  if (timeline_.repeats && !timeline_.bars.empty()) {
    const double x0 = snap(geo.plot.left() + timeline_.length * geo.perTenth);
    const double x1 = std::max(x0 + 2, snap(geo.plot.left() + (timeline_.length + timeline_.interval) * geo.perTenth));
    const QRectF band(x0, geo.plot.top(), x1 - x0, geo.axisTop - geo.plot.top());
    g.fillRect(band, QBrush(c.interval, Qt::BDiagPattern));
    g.setPen(QPen(c.interval, 1 / dpr, Qt::DashLine));
    g.drawLine(QPointF(x1, geo.plot.top()), QPointF(x1, geo.axisTop));
    // Its length where it fits, on a patch of the background so the hatching does not cross it.
    const QString again = QStringLiteral("+") + Seconds(timeline_.interval);
    const double w = fm.horizontalAdvance(again) + 4;
    if (w <= band.width()) {
      const QRectF label(band.center().x() - w / 2, geo.axisTop - fm.height() - 2, w, fm.height());
      g.fillRect(label, c.background);
      g.setPen(c.text);
      g.drawText(QPointF(label.left() + 2, centredBaseline(label.top(), label.height())), again);
    }
  }

  // Row names.
  for (std::size_t r = 0; r < timeline_.rows.size(); ++r) {
    const TimelineRow& row = timeline_.rows[r];
    QRectF box(4, geo.plot.top() + r * geo.rowHeight, geo.nameWidth - 8, geo.rowHeight);
    if (row.kind == BarKind::MouseButton) {
      DrawMouse(g, box, c.mouse);
      box.adjust(12, 0, 0, 0);
    }
    if (geo.rowHeight + 1 < fm.height()) continue;   // too many rows for their names; the tool tips say them
    g.setPen(c.text);
    const QString name = QString::fromStdU16String(row.name);
    g.drawText(QPointF(box.left(), centredBaseline(box.top(), box.height())),
               fm.horizontalAdvance(name) <= box.width() ? name : fm.elidedText(name, Qt::ElideRight, box.width()));
  }

  // Bars.
  for (std::size_t i = 0; i < timeline_.bars.size(); ++i) {
    const TimelineBar& b = timeline_.bars[i];
    QRectF r = BarRect(i, geo);
    r = QRectF(QPointF(snap(r.left()), snap(r.top())), QPointF(snap(r.right()), snap(r.bottom())));
    QColor fill = b.kind == BarKind::Modifier ? c.modifier : b.kind == BarKind::MouseButton ? c.mouse : c.key;
    if (playing_ == i) fill = c.playing;
    g.fillRect(r, fill);
    if (b.Open()) {
      // Open to the end, with the list's mark for a press never released.
      g.setPen(QPen(c.open, 1 / dpr * std::max(1.0, std::round(dpr))));
      g.drawRect(r.adjusted(0.5 / dpr, 0.5 / dpr, -0.5 / dpr, -0.5 / dpr));
      g.drawText(QPointF(r.right() + 3, centredBaseline(r.top(), r.height())), QStringLiteral("!"));
    }
    if (b.pressEvent < 0) {
      g.setPen(QPen(c.open, 1 / dpr));
      g.drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom()));
    }
    if (selected_ == i) {
      g.setPen(QPen(c.selected, 2));
      g.setBrush(Qt::NoBrush);
      g.drawRect(r.adjusted(-1, -1, 1, 1));
    }
  }
}

std::optional<MacroTimelineView::Hit> MacroTimelineView::HitAt(const QPointF& p) const {
  std::optional<Hit> body;
  const Geometry geo = Layout();
  // Ends first: a short bar's ends take the drag before its body takes a click.
  for (std::size_t i = timeline_.bars.size(); i-- > 0;) {
    const QRectF r = BarRect(i, geo);
    if (p.y() < r.top() - 1 || p.y() > r.bottom() + 1) continue;
    const TimelineBar& b = timeline_.bars[i];
    if (!b.Open() && std::abs(p.x() - r.right()) <= EdgeGrip) return Hit{i, BarEnd::End};
    if (b.pressEvent >= 0 && std::abs(p.x() - r.left()) <= EdgeGrip) return Hit{i, BarEnd::Start};
    if (!body && r.adjusted(-1, 0, 1, 0).contains(p)) body = Hit{i, std::nullopt};
  }
  return body;
}

void MacroTimelineView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  const std::optional<Hit> hit = HitAt(e->position());
  if (!hit) return;
  selected_ = hit->bar;
  update();
  emit BarSelected(timeline_.LineOfBar(hit->bar));
  if (hit->end) drag_ = Drag{*hit, e->position().x(), Layout().perTenth, timeline_, events_, std::nullopt};
}

void MacroTimelineView::mouseMoveEvent(QMouseEvent* e) {
  if (!drag_) {
    const std::optional<Hit> hit = HitAt(e->position());
    setCursor(hit && hit->end ? Qt::SizeHorCursor : Qt::ArrowCursor);
    return;
  }
  const int delta = static_cast<int>(std::lround((e->position().x() - drag_->pressX) / drag_->perTenth));
  const std::optional<DelayChange> change = DragChange(drag_->timeline, drag_->events, drag_->hit.bar, *drag_->hit.end, delta);
  if (!change || drag_->sent == change->tenths) return;
  // Unchanged from where it started: nothing to send on the first step.
  if (!drag_->sent && change->tenths == EventAt(drag_->events, static_cast<std::size_t>(change->line / 2)).DelayTenths()) return;
  drag_->sent = change->tenths;
  emit DelayDragged(change->line, change->tenths);
}

void MacroTimelineView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !drag_) return QWidget::mouseReleaseEvent(e);
  const bool changed = drag_->sent.has_value();
  drag_.reset();
  update();
  if (changed) emit DragFinished();
}

bool MacroTimelineView::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    if (const std::optional<Hit> hit = HitAt(help->pos())) {
      QString tip = QString::fromStdU16String(DescribeBar(timeline_, hit->bar, words_));
      if (hit->end) tip += QLatin1Char('\n') + hint_;
      QToolTip::showText(help->globalPos(), tip, this);
    } else if (!hint_.isEmpty()) {
      QToolTip::showText(help->globalPos(), hint_, this);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(e);
}

}  // namespace v72
