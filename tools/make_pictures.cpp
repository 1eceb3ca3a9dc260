// Draws the pictures of the skin folder:
//   make_pictures DIR  ->  DIR/keypad.bmp (no key lit), DIR/P1.bmp .. DIR/P15.bmp (key k lit),
//                          DIR/about.png (the About box's background), DIR/tool-*.png (tool bar),
//                          DIR/key-1.png .. DIR/key-15.png (numbers on the key buttons)
// 246 x 279, 8-bit colour-mapped BMPs sharing one palette. The keys sit at the heights of the
// main window's key buttons (the picture's top is 80 pixels below the window's), keys 1-8 in
// the left column, 9-15 in the right one, so a key in the picture lines up with its label.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// The housing, name plate and status light below are placed by absolute coordinates that assume
// this size.
constexpr int Width = 246;
constexpr int Height = 279;
constexpr int Keys = 15;
constexpr int PictureTop = 80;   // the picture's top in the main window

// Top edge of each key button in the main window; the buttons are 31 high.
constexpr std::array<int, 8> ButtonRows = {83, 119, 153, 187, 221, 255, 289, 323};
constexpr int ButtonHeight = 31;

// The left column spans x 27 to 103 and the right one 143 to 219, which leaves a gap for the light
// bar.
constexpr int CapWidth = 76;
constexpr int CapHeight = 27;
constexpr std::array<int, 2> ColumnLeft = {27, 143};

const QColor Backdrop(0x14, 0x17, 0x1d);   // the main window's background around the keypad
const QColor Accent(0x22, 0xc8, 0xff);
const QColor AccentDeep(0x0a, 0x5a, 0x86);

// Keys 1-8 fill rows 0-7 of the left column and keys 9-15 fill rows 0-6 of the right one. Each cap
// is centred on its button: key 9's centre is 83 - 80 + 15.5 = 18.5, so its rect is (143, 5, 76,
// 27); key 8's centre is 258.5.
QRectF CapRect(int key) {   // key 1..15
  const int column = key <= 8 ? 0 : 1;
  const int row = key <= 8 ? key - 1 : key - 9;
  const double centre = ButtonRows[static_cast<std::size_t>(row)] - PictureTop + ButtonHeight / 2.0;
  return QRectF(ColumnLeft[static_cast<std::size_t>(column)], centre - CapHeight / 2.0, CapWidth, CapHeight);
}

// Wraps a rounded rectangle in a path so fillPath can fill it with a gradient.
QPainterPath Rounded(const QRectF& r, double radius) {
  QPainterPath p;
  p.addRoundedRect(r, radius, radius);
  return p;
}

// A cheap blur: three box passes over a premultiplied image.
QImage Blurred(QImage image, int radius) {
  // Averaging premultiplied values keeps transparent pixels from adding their colour to the glow.
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = image.width(), h = image.height();
  // Holds one row or column, copied out before it is overwritten, because each average must read
  // the values from before the pass. It is sized by the longer side so it serves both directions.
  std::vector<std::array<int, 4>> line(static_cast<std::size_t>(std::max(w, h)));
  // Three box passes in each direction approach a Gaussian blur.
  for (int pass = 0; pass < 3; ++pass) {
    for (int dir = 0; dir < 2; ++dir) {
      // Direction 0 walks each row along x; direction 1 walks each column along y.
      const int outer = dir == 0 ? h : w, inner = dir == 0 ? w : h;
      for (int o = 0; o < outer; ++o) {
        auto pixel = [&](int i) -> QRgb& {
          const int x = dir == 0 ? i : o, y = dir == 0 ? o : i;
          return reinterpret_cast<QRgb*>(image.scanLine(y))[x];
        };
        for (int i = 0; i < inner; ++i) {
          const QRgb c = pixel(i);
          line[static_cast<std::size_t>(i)] = {qAlpha(c), qRed(c), qGreen(c), qBlue(c)};
        }
        for (int i = 0; i < inner; ++i) {
          std::array<int, 4> sum{};
          int n = 0;
          // The window is clipped at the edges, and n counts only the pixels it covers. With
          // radius 4, pixel 0 averages 5 values and an inner pixel averages 9.
          for (int j = std::max(0, i - radius); j <= std::min(inner - 1, i + radius); ++j, ++n)
            for (int c = 0; c < 4; ++c) sum[static_cast<std::size_t>(c)] += line[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)];
          // The sums are stored alpha first, so they are reordered into qRgba's red, green, blue,
          // alpha order; integer division rounds down.
          pixel(i) = qRgba(sum[1] / n, sum[2] / n, sum[3] / n, sum[0] / n);
        }
      }
    }
  }
  return image;
}

// The housing's outline: a plate with cut corners.
QPainterPath Housing(const QRectF& r, double cut) {
  QPainterPath path;
  path.moveTo(r.left() + cut, r.top());
  path.lineTo(r.right() - cut, r.top());
  path.lineTo(r.right(), r.top() + cut);
  path.lineTo(r.right(), r.bottom() - cut);
  path.lineTo(r.right() - cut, r.bottom());
  path.lineTo(r.left() + cut, r.bottom());
  path.lineTo(r.left(), r.bottom() - cut);
  path.lineTo(r.left(), r.top() + cut);
  path.closeSubpath();
  return path;
}

// Layers paint over each other in this order: backdrop, rim, face, texture, corner lights, light
// bar, screws, name plate, status light. DrawKey then paints the keys on top.
void DrawBody(QPainter& p) {
  p.fillRect(QRect(0, 0, Width, Height), Backdrop);

  // Spans x 4 to 242 and y 0.5 to 278.5, which leaves 4 pixels of backdrop on each side.
  const QRectF housing(4, 0.5, 238, 278);
  QLinearGradient rim(housing.topLeft(), housing.bottomLeft());
  rim.setColorAt(0, QColor(0x55, 0x5d, 0x6b));
  rim.setColorAt(0.5, QColor(0x32, 0x38, 0x43));
  rim.setColorAt(1, QColor(0x1c, 0x1f, 0x26));
  p.setPen(Qt::NoPen);
  p.fillPath(Housing(housing, 16), rim);

  // The 2.5-pixel inset lets the rim's gradient show as a band around the face.
  const QRectF plate = housing.adjusted(2.5, 2.5, -2.5, -2.5);
  QLinearGradient face(plate.topLeft(), plate.bottomRight());
  face.setColorAt(0, QColor(0x2b, 0x30, 0x3a));
  face.setColorAt(0.55, QColor(0x1f, 0x23, 0x2b));
  face.setColorAt(1, QColor(0x16, 0x19, 0x1f));
  p.fillPath(Housing(plate, 14.5), face);

  // Brushed texture: faint diagonal lines clipped to the plate.
  p.save();
  p.setClipPath(Housing(plate, 14.5));
  p.setPen(QPen(QColor(255, 255, 255, 6), 1));
  // Draws lines of slope 1 every 3 pixels. Starting at x = -Height lets lines that begin left of
  // the picture still cover its lower-left part.
  for (int x = -Height; x < Width; x += 3) p.drawLine(x, 0, x + Height, Height);
  // Restoring drops the clip, so later layers can reach past the plate.
  p.restore();

  // Accent light along the cut corners.
  QColor edge = Accent;
  edge.setAlpha(150);
  p.setPen(QPen(edge, 1.2));
  // Each line runs parallel to its corner's cut, spans 14 pixels on each axis and sits just inside
  // the face.
  p.drawLine(QPointF(plate.left() + 1, plate.top() + 18), QPointF(plate.left() + 15, plate.top() + 4));
  p.drawLine(QPointF(plate.right() - 1, plate.top() + 18), QPointF(plate.right() - 15, plate.top() + 4));
  p.drawLine(QPointF(plate.left() + 1, plate.bottom() - 18), QPointF(plate.left() + 15, plate.bottom() - 4));
  p.drawLine(QPointF(plate.right() - 1, plate.bottom() - 18), QPointF(plate.right() - 15, plate.bottom() - 4));

  // Light bar between the columns.
  const QRectF spine(116, 10, 14, 226);
  p.setPen(Qt::NoPen);
  p.fillPath(Rounded(spine, 7), QColor(0x0c, 0x0e, 0x12));
  QLinearGradient strip(spine.topLeft(), spine.bottomLeft());
  QColor dim = Accent;
  dim.setAlpha(90);
  strip.setColorAt(0, QColor(0x22, 0xc8, 0xff, 0));
  strip.setColorAt(0.5, dim);
  strip.setColorAt(1, QColor(0x22, 0xc8, 0xff, 0));
  // The inner strip, 4 wide and 210 high, fades from transparent at both ends to the accent colour
  // at its middle.
  p.fillPath(Rounded(spine.adjusted(5, 8, -5, -8), 2), strip);

  // Screws beside the light bar's ends.
  for (const QPointF c : {QPointF(123, 4.5 + 0), QPointF(16, 139), QPointF(230, 139)}) {
    if (c.y() < 6) continue;
    // Putting the gradient's centre up and to the left of the head lights it from that side; the
    // line drawn at 247 is the slot.
    QRadialGradient g(c + QPointF(-1, -1), 4);
    g.setColorAt(0, QColor(0x6a, 0x72, 0x80));
    g.setColorAt(1, QColor(0x24, 0x28, 0x30));
    p.setPen(QPen(QColor(0x0d, 0x0f, 0x13), 1));
    p.setBrush(g);
    p.drawEllipse(c, 3, 3);
    p.setPen(QPen(QColor(0x14, 0x17, 0x1d), 1));
    p.drawLine(c + QPointF(-1.6, 1.6), c + QPointF(1.6, -1.6));
  }

  // Name plate where the right column has no eighth key.
  const QRectF badge(ColumnLeft[1] - 2, CapRect(8).top() - 3, CapWidth + 4, CapHeight + 6);
  QLinearGradient bg(badge.topLeft(), badge.bottomLeft());
  bg.setColorAt(0, QColor(0x12, 0x14, 0x19));
  bg.setColorAt(1, QColor(0x1c, 0x20, 0x27));
  p.setPen(QPen(QColor(0x3a, 0x41, 0x4e), 1));
  p.setBrush(bg);
  p.drawRoundedRect(badge, 5, 5);
  // Qt substitutes another family when this one is not installed, so the text can render
  // differently from machine to machine.
  QFont brand(QStringLiteral("DejaVu Sans"));
  brand.setPixelSize(13);
  brand.setBold(true);
  brand.setItalic(true);
  brand.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  p.setFont(brand);
  p.setPen(QColor(0xd8, 0xde, 0xe8));
  // The name is centred in y 243 to 262, and the small line at 272 is centred in y 260 to 273, so
  // the two overlap slightly.
  p.drawText(badge.adjusted(0, 1, 0, -13), Qt::AlignCenter, QStringLiteral("V712"));
  QFont small(QStringLiteral("DejaVu Sans"));
  small.setPixelSize(7);
  small.setBold(true);
  small.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
  p.setFont(small);
  p.setPen(Accent);
  p.drawText(badge.adjusted(0, 18, 0, -2), Qt::AlignCenter, QStringLiteral("VELTRAIN"));

  // Status light at the light bar's foot.
  QRadialGradient led(QPointF(123, 252), 6);
  led.setColorAt(0, QColor(0x9c, 0xf0, 0xff));
  led.setColorAt(0.35, Accent);
  led.setColorAt(1, QColor(0x22, 0xc8, 0xff, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(led);
  p.drawEllipse(QPointF(123, 252), 6, 6);
}

// Paints the socket, then the glow when lit, then the cap's skirt, top face and legend. The glow
// has to come before the cap so that it shows only around the cap.
void DrawKey(QPainter& p, int key, bool lit) {
  const QRectF cap = CapRect(key);

  // The socket the key sits in.
  const QRectF socket = cap.adjusted(-3, -2.5, 3, 3.5);
  QLinearGradient hole(socket.topLeft(), socket.bottomLeft());
  hole.setColorAt(0, QColor(0x07, 0x08, 0x0b));
  hole.setColorAt(1, QColor(0x10, 0x12, 0x16));
  p.setPen(Qt::NoPen);
  p.fillPath(Rounded(socket, 7), hole);
  p.setPen(QPen(QColor(0x3c, 0x43, 0x50), 1));
  // A light line half a pixel below the socket, inset 6 pixels at each end.
  p.drawLine(QPointF(socket.left() + 6, socket.bottom() + 0.5), QPointF(socket.right() - 6, socket.bottom() + 0.5));

  if (lit) {
    // The glow is drawn on its own transparent full-size layer so the blur can spread past the cap
    // before the layer is laid over the keypad.
    QImage glow(Width, Height, QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    {
      QPainter g(&glow);
      g.setRenderHint(QPainter::Antialiasing);
      g.fillPath(Rounded(cap.adjusted(-4, -3, 4, 4), 8), Accent);
    }
    p.drawImage(0, 0, Blurred(glow, 4));
  }

  // Skirt: the cap's sides, seen a little from above, darker towards the bottom.
  QLinearGradient side(cap.topLeft(), cap.bottomLeft());
  side.setColorAt(0, lit ? QColor(0x14, 0x7c, 0xb4) : QColor(0x30, 0x35, 0x3f));
  side.setColorAt(1, lit ? QColor(0x05, 0x30, 0x4c) : QColor(0x0e, 0x10, 0x14));
  p.setPen(Qt::NoPen);
  p.fillPath(Rounded(cap, 6), side);

  // Top face, slightly dished: lighter at the top edge.
  const QRectF top = cap.adjusted(3.5, 1.5, -3.5, -5);
  QLinearGradient face(top.topLeft(), top.bottomLeft());
  if (lit) {
    face.setColorAt(0, QColor(0x7a, 0xe6, 0xff));
    face.setColorAt(0.4, QColor(0x26, 0xa8, 0xe4));
    face.setColorAt(1, QColor(0x10, 0x70, 0xa8));
  } else {
    face.setColorAt(0, QColor(0x55, 0x5c, 0x6a));
    face.setColorAt(0.4, QColor(0x3a, 0x40, 0x4b));
    face.setColorAt(1, QColor(0x2e, 0x33, 0x3d));
  }
  p.fillPath(Rounded(top, 4.5), face);
  p.setPen(QPen(lit ? QColor(0xd8, 0xf8, 0xff) : QColor(0x74, 0x7c, 0x8a), 1));
  // Highlight along the face's top edge.
  p.drawLine(QPointF(top.left() + 4, top.top() + 0.5), QPointF(top.right() - 4, top.top() + 0.5));
  if (lit) {
    p.setPen(QPen(QColor(0xa8, 0xf0, 0xff), 1.2));
    p.setBrush(Qt::NoBrush);
    // Only lit keys get this outline, drawn just inside the cap's edge.
    p.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }

  // Legend: the key number, and a small light under it.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  font.setBold(true);
  p.setFont(font);
  const QRectF legend = top.adjusted(0, -1, 0, -2);
  // Unlit keys first get a dark copy of the number one pixel lower, as a shadow; lit keys skip it.
  if (!lit) {
    p.setPen(QColor(0x12, 0x14, 0x18));
    p.drawText(legend.translated(0, 1), Qt::AlignCenter, QString::number(key));
  }
  p.setPen(lit ? QColor(0xff, 0xff, 0xff) : QColor(0xc4, 0xcb, 0xd6));
  p.drawText(legend, Qt::AlignCenter, QString::number(key));
  p.setPen(QPen(lit ? QColor(0xf0, 0xfc, 0xff) : QColor(0x1a, 0x78, 0x9c), 1.4, Qt::SolidLine, Qt::RoundCap));
  const double mid = top.center().x();
  // A 10-pixel bar, 2 pixels above the face's bottom and centred on it.
  p.drawLine(QPointF(mid - 5, top.bottom() - 2), QPointF(mid + 5, top.bottom() - 2));
}

// A litKey of 0 lights no key, because DrawKey compares against keys 1 to 15.
QImage DrawKeypad(int litKey) {
  QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  DrawBody(p);
  for (int k = 1; k <= Keys; ++k) DrawKey(p, k, k == litKey);
  // Painting has to end before the image is converted.
  p.end();
  // The backdrop covers every pixel, so dropping alpha here loses nothing.
  return image.convertToFormat(QImage::Format_RGB32);
}

// One palette of at most 256 colours for all pictures, by median cut over their pixels: the
// hover swaps pictures, so the unlit parts must not shift colour from one to the next.
QList<QRgb> SharedPalette(const std::vector<QImage>& images) {
  // Counts each colour's pixels across all pictures. Alpha is forced to 0xff, so entries that
  // differ only in their alpha byte merge.
  std::unordered_map<QRgb, long> counts;
  for (const QImage& im : images)
    for (int y = 0; y < im.height(); ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(im.constScanLine(y));
      for (int x = 0; x < im.width(); ++x) ++counts[line[x] | 0xff000000u];
    }
  struct Entry {
    QRgb colour;
    long count;
  };
  std::vector<Entry> colours;
  // Each entry keeps its pixel count, so boxes are weighed by pixels rather than by distinct
  // colours.
  for (const auto& [c, n] : counts) colours.push_back({c, n});
  struct Box {
    std::size_t begin, end;
  };
  // Channel 0 is red, 1 is green and 2 is blue.
  auto channel = [](QRgb c, int ch) { return ch == 0 ? qRed(c) : ch == 1 ? qGreen(c) : qBlue(c); };
  // Returns the channel with the widest spread in the box and writes that spread to range; on a
  // tie the earlier channel wins.
  auto widest = [&](const Box& b, int& range) {
    int best = 0;
    range = -1;
    for (int ch = 0; ch < 3; ++ch) {
      int lo = 255, hi = 0;
      for (std::size_t i = b.begin; i < b.end; ++i) {
        lo = std::min(lo, channel(colours[i].colour, ch));
        hi = std::max(hi, channel(colours[i].colour, ch));
      }
      if (hi - lo > range) range = hi - lo, best = ch;
    }
    return best;
  };
  // Boxes are index ranges into colours, and each split sorts its range in place. The first box
  // holds every colour.
  std::vector<Box> boxes{{0, colours.size()}};
  // Each pass splits one box in two, so the palette never exceeds 256 entries and fits an 8-bit
  // index.
  while (boxes.size() < 256) {
    double bestScore = 0;
    std::size_t pick = boxes.size();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      // A single colour cannot be split. Any two distinct colours differ in some channel, so any
      // larger box scores above zero.
      if (boxes[i].end - boxes[i].begin < 2) continue;
      int range = 0;
      widest(boxes[i], range);
      long pixels = 0;
      for (std::size_t j = boxes[i].begin; j < boxes[i].end; ++j) pixels += colours[j].count;
      // Favours wide boxes with many pixels. A range of 100 over 400 pixels scores 2000, while a
      // range of 40 over 10000 pixels scores 4000, so the second box splits first.
      const double score = range * std::sqrt(static_cast<double>(pixels));
      if (score > bestScore) bestScore = score, pick = i;
    }
    // No box could be split, which means each holds a single colour; the palette is then exact and
    // shorter than 256.
    if (pick == boxes.size()) break;
    Box b = boxes[pick];
    int range = 0;
    const int ch = widest(b, range);
    std::sort(colours.begin() + static_cast<long>(b.begin), colours.begin() + static_cast<long>(b.end),
              [&](const Entry& x, const Entry& y) { return channel(x.colour, ch) < channel(y.colour, ch); });
    long total = 0, half = 0;
    for (std::size_t j = b.begin; j < b.end; ++j) total += colours[j].count;
    // Cuts after the first colour at which the running count reaches half the box's pixels. The
    // loop stops before the last entry, so both halves are non-empty. With counts 1, 1, 10, the
    // running total reaches only 2 of 12 by the second entry, so the cut falls at the third,
    // giving boxes of two colours and one.
    std::size_t cut = b.begin + 1;
    for (std::size_t j = b.begin; j < b.end - 1; ++j) {
      half += colours[j].count;
      cut = j + 1;
      if (half * 2 >= total) break;
    }
    // The first half replaces the box in place, and the second half is appended.
    boxes[pick] = {b.begin, cut};
    boxes.push_back({cut, b.end});
  }
  QList<QRgb> palette;
  // Each entry is the pixel-weighted mean of its box's colours, rounded to the nearest integer.
  for (const Box& b : boxes) {
    double r = 0, g = 0, bl = 0, n = 0;
    for (std::size_t j = b.begin; j < b.end; ++j) {
      const double w = static_cast<double>(colours[j].count);
      r += qRed(colours[j].colour) * w, g += qGreen(colours[j].colour) * w, bl += qBlue(colours[j].colour) * w, n += w;
    }
    palette.push_back(qRgb(static_cast<int>(std::lround(r / n)), static_cast<int>(std::lround(g / n)),
                           static_cast<int>(std::lround(bl / n))));
  }
  return palette;
}

// Maps each pixel to the palette entry with the smallest squared distance, weighted 3, 4 and 2 for
// red, green and blue; ties keep the lower index.
QImage Mapped(const QImage& image, const QList<QRgb>& palette) {
  QImage out(image.size(), QImage::Format_Indexed8);
  out.setColorTable(palette);
  // Caches the index for each distinct colour, so the palette is searched once per colour rather
  // than once per pixel.
  std::unordered_map<QRgb, uchar> nearest;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uchar* line = out.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      // Alpha is forced to 0xff as in SharedPalette, so the colours match the ones counted there.
      const QRgb c = in[x] | 0xff000000u;
      auto found = nearest.find(c);
      if (found == nearest.end()) {
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < palette.size(); ++i) {
          const long dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]), db = qBlue(c) - qBlue(palette[i]);
          const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
          if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = i;
        }
        found = nearest.emplace(c, static_cast<uchar>(best)).first;
      }
      line[x] = found->second;
    }
  }
  return out;
}

// The About box's background, 444 x 286: a dark plate with an accent line at the top and a
// faint outline of the keypad on the right; the middle stays calm for the texts.
QImage DrawAbout() {
  // The background gradient at 474 covers every pixel, so the image needs no fill first.
  QImage image(444, 286, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bg(0, 0, 0, 286);
  bg.setColorAt(0, QColor(0x1c, 0x21, 0x2a));
  bg.setColorAt(1, QColor(0x0c, 0x0e, 0x12));
  p.fillRect(image.rect(), bg);
  // The halo is centred horizontally (444 / 2 = 222) near the top and fades out over 260 pixels.
  QRadialGradient halo(QPointF(222, 40), 260);
  halo.setColorAt(0, QColor(0x22, 0xc8, 0xff, 40));
  halo.setColorAt(1, QColor(0x22, 0xc8, 0xff, 0));
  p.fillRect(image.rect(), halo);

  p.setPen(QPen(QColor(255, 255, 255, 6), 1));
  for (int x = -286; x < 444; x += 5) p.drawLine(x, 0, x + 286, 286);

  // Accent line with a glow under the top edge, and a thin one above the bottom.
  QLinearGradient line(0, 0, 444, 0);
  line.setColorAt(0, QColor(0x22, 0xc8, 0xff, 0));
  line.setColorAt(0.5, Accent);
  line.setColorAt(1, QColor(0x22, 0xc8, 0xff, 0));
  // The accent line is blurred on its own layer with radius 5 to form the glow, then drawn again
  // sharp at 495 inside that band.
  QImage glow(image.size(), QImage::Format_ARGB32_Premultiplied);
  glow.fill(Qt::transparent);
  {
    QPainter g(&glow);
    g.fillRect(QRectF(40, 30, 364, 4), line);
  }
  p.drawImage(0, 0, Blurred(glow, 5));
  p.fillRect(QRectF(40, 31, 364, 1.5), line);
  // The bottom line is shorter, running from x 90 to 354.
  p.fillRect(QRectF(90, 262, 264, 1), line);

  // Key caps fading out towards the middle, on both sides.
  for (int side = 0; side < 2; ++side)
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 2; ++col) {
        // Two columns of caps on each side, at x 12 and 38 on the left and x 384 and 410 on the
        // right, in five rows starting at y 64 and 34 apart.
        const double x = side == 0 ? 12 + col * 26 : 384 + col * 26;
        const QRectF cap(x, 64 + row * 34, 22, 24);
        // Outer columns get alpha 28 and inner columns 14; the pen adds 10 to this and the brush
        // doubles it.
        const int alpha = (side == 0 ? 2 - col : col + 1) * 14;
        p.setPen(QPen(QColor(0x5c, 0xdc, 0xff, alpha + 10), 1));
        p.setBrush(QColor(0x30, 0x36, 0x41, alpha * 2));
        p.drawRoundedRect(cap, 4, 4);
      }
  p.end();
  // main drops the alpha before saving.
  return image;
}

// Tool bar icons, 24 x 24, light strokes that read on the dark tool bar.
QImage DrawToolIcon(const QString& which) {
  QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0xdd, 0xe3, 0xec);
  const QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  if (which == QLatin1String("new")) {
    QPainterPath sheet;
    sheet.moveTo(6, 3);
    sheet.lineTo(14, 3);
    sheet.lineTo(19, 8);
    sheet.lineTo(19, 21);
    sheet.lineTo(6, 21);
    sheet.closeSubpath();
    p.setBrush(QColor(0x2a, 0x30, 0x3b));
    p.drawPath(sheet);
    p.drawPolyline(QPolygonF({QPointF(14, 3), QPointF(14, 8), QPointF(19, 8)}));
    p.setPen(QPen(Accent, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12.5, 11.5), QPointF(12.5, 18));
    p.drawLine(QPointF(9.25, 14.75), QPointF(15.75, 14.75));
  } else if (which == QLatin1String("open")) {
    p.setBrush(QColor(0x2a, 0x30, 0x3b));
    QPainterPath back;
    back.moveTo(3, 19);
    back.lineTo(3, 5);
    back.lineTo(9, 5);
    back.lineTo(11, 7);
    back.lineTo(19, 7);
    back.lineTo(19, 10);
    // The back is an open path; when filling, Qt closes it implicitly, and the front drawn at 554
    // covers its lower part.
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(3, 19);
    front.lineTo(6.5, 10);
    front.lineTo(22, 10);
    front.lineTo(18.5, 19);
    front.closeSubpath();
    p.setBrush(QColor(0x1d, 0x6f, 0x9a));
    p.setPen(QPen(Accent, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(front);
  } else if (which == QLatin1String("save")) {
    p.setBrush(QColor(0x2a, 0x30, 0x3b));
    p.drawRoundedRect(QRectF(4, 4, 16, 16), 2.5, 2.5);
    p.setBrush(QColor(0x1d, 0x6f, 0x9a));
    p.setPen(QPen(Accent, 1.4));
    p.drawRect(QRectF(8, 4, 8, 5));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(7.5, 12.5, 9, 7.5), 1, 1);
  } else {
    p.setBrush(QColor(0x2a, 0x30, 0x3b));
    p.drawEllipse(QPointF(12, 12), 9, 9);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Accent);
    p.drawText(QRectF(3, 3, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
  }
  p.end();
  return image;
}

// The key number on the small key buttons beside the labels, 16 x 16.
QImage DrawKeyNumber(int key) {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont font(QStringLiteral("DejaVu Sans Condensed"));
  // Two-digit numbers use 11 pixels so they fit within the 16-pixel width.
  font.setPixelSize(key < 10 ? 12 : 11);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(0x0a, 0x0c, 0x10));
  // A dark copy one pixel lower is drawn first, as a shadow under the light number.
  p.drawText(QRectF(0, 1, 16, 16), Qt::AlignCenter, QString::number(key));
  p.setPen(QColor(0xd8, 0xf6, 0xff));
  p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString::number(key));
  p.end();
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  // Falls back to the offscreen platform so the tool runs without a display; a platform that is
  // already set is left alone.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application object must exist before QPainter draws text with fonts.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pictures DIR\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  // mkpath(".") creates the folder itself, along with any missing parents.
  if (!dir.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  std::vector<QImage> images;
  // Index k holds the keypad with key k lit; index 0 has no key lit.
  for (int k = 0; k <= Keys; ++k) images.push_back(DrawKeypad(k));
  // Building one palette over all 16 pictures makes each unlit part map to the same entries in
  // every file.
  const QList<QRgb> palette = SharedPalette(images);
  for (int k = 0; k <= Keys; ++k) {
    const QString name = k == 0 ? QStringLiteral("keypad.bmp") : QStringLiteral("P%1.bmp").arg(k);
    if (!Mapped(images[static_cast<std::size_t>(k)], palette).save(dir.filePath(name), "BMP")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(dir.filePath(name)));
      return 1;
    }
  }
  // The && chain stops at the first failed save, so the remaining pictures are not written.
  const bool wrote = DrawAbout().convertToFormat(QImage::Format_RGB32).save(dir.filePath(QStringLiteral("about.png")), "PNG") &&
                     DrawToolIcon(QStringLiteral("new")).save(dir.filePath(QStringLiteral("tool-new.png")), "PNG") &&
                     DrawToolIcon(QStringLiteral("open")).save(dir.filePath(QStringLiteral("tool-open.png")), "PNG") &&
                     DrawToolIcon(QStringLiteral("save")).save(dir.filePath(QStringLiteral("tool-save.png")), "PNG") &&
                     DrawToolIcon(QStringLiteral("help")).save(dir.filePath(QStringLiteral("tool-help.png")), "PNG");
  bool numbers = true;
  for (int k = 1; k <= Keys; ++k)
    numbers = numbers && DrawKeyNumber(k).save(dir.filePath(QStringLiteral("key-%1.png").arg(k)), "PNG");
  if (!wrote || !numbers) {
    std::fprintf(stderr, "cannot write the pictures into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
