/*
 * Wraps an icon factory in a QIconEngine that calls it on the first paint or size query and keeps
 * the result. FileIcon uses it for picture files, which ReadPictureFile reads under a size limit.
 * That function decodes with the format named by the suffix first and falls back to detection.
 */
#include "platform/FileIcon.h"

#include <optional>

#include <QBuffer>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include "platform/SafeFile.h"

namespace v72 {

namespace {

class LazyIconEngine : public QIconEngine {
 public:
  explicit LazyIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Icon().pixmap(size, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  QString key() const override { return QStringLiteral("v72lazy"); }
  // Once decoded, copies share the pictures.
  QIconEngine* clone() const override {
    auto* copy = new LazyIconEngine(make_);
    copy->icon_ = icon_;
    return copy;
  }
  // Always false, so the QIcon is not null even when `make_` yields a null icon.
  bool isNull() override { return false; }

 private:
  const QIcon& Icon() {
    if (!icon_) icon_ = make_();
    return *icon_;
  }

  std::function<QIcon()> make_;
  std::optional<QIcon> icon_;
};

}  // namespace

QIcon LazyIcon(std::function<QIcon()> make) { return QIcon(new LazyIconEngine(std::move(make))); }

QIcon FileIcon(const QString& path) {
  // Only whether the path is a file is checked now. The path is copied into the factory and its
  // bytes are read at first draw.
  if (!QFileInfo(path).isFile()) return QIcon();
  return LazyIcon([path] {
    const QImage picture = ReadPictureFile(path);
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
  });
}

QImage ReadPictureFile(const QString& path) {
  // A picture file larger than any skin needs is not one; a FIFO is refused, never waited on.
  constexpr qint64 MaxPictureBytes = 64 << 20;
  QByteArray bytes;
  QString why;
  if (!ReadRegularFile(path, MaxPictureBytes, bytes, why)) return {};
  QBuffer data(&bytes);
  data.open(QIODevice::ReadOnly);
  // For example, "Skin.PNG" gives "png". A name without a suffix goes straight to detection.
  const QByteArray named = QFileInfo(path).suffix().toLower().toLatin1();
  if (!named.isEmpty()) {
    QImageReader reader(&data, named);
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    if (!picture.isNull()) return picture;
    // The failed read may have consumed bytes, so the buffer is rewound before the detecting
    // reader tries.
    data.seek(0);
  }
  return QImageReader(&data).read();
}

}  // namespace v72
