#include "FileIcon.h"

#include <optional>

#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>

namespace v72 {

namespace {

class FileIconEngine : public QIconEngine {
 public:
  explicit FileIconEngine(QString path) : path_(std::move(path)) {}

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
  QString key() const override { return QStringLiteral("v72file"); }
  // Once decoded, copies share the pictures.
  QIconEngine* clone() const override {
    auto* copy = new FileIconEngine(path_);
    copy->icon_ = icon_;
    return copy;
  }
  bool isNull() override { return false; }

 private:
  const QIcon& Icon() {
    if (!icon_) icon_ = QIcon(path_);
    return *icon_;
  }

  QString path_;
  std::optional<QIcon> icon_;
};

}  // namespace

QIcon FileIcon(const QString& path) {
  return QFileInfo(path).isFile() ? QIcon(new FileIconEngine(path)) : QIcon();
}

}  // namespace v72
