/*
 * Shows one picture in a widget, scaled to fit and centred. set_bitmap keeps an RGB copy of the
 * bitmap and wraps its pixels in a QImage without copying them. paintEvent scales that image to
 * the rectangle from fitted_rect and keeps the result in scaled_, so it scales again only when the
 * size changes. set_bitmap and clear reset the cache so the next paint starts from the new
 * picture.
 */
#include "ui/preview_view.h"

#include <QPainter>
#include <utility>

namespace vardelo {

namespace {

// Palette images are expanded once, so the preview holds one kind of pixels.
QImage view_of(const Bitmap& bitmap) {
    // A null QImage has size 0 x 0, so fitted_rect returns an empty rectangle and paintEvent draws
    // nothing.
    if (bitmap.empty()) return {};
    return QImage(bitmap.pixels.data(), bitmap.width, bitmap.height, static_cast<qsizetype>(bitmap.stride()),
                  QImage::Format_RGB888);
}

}  // namespace

PreviewView::PreviewView(QWidget* parent) : QWidget(parent) {}

void PreviewView::set_bitmap(Bitmap bitmap) {
    // bitmap_ must hold its final pixels before view_of runs, because the QImage points into
    // bitmap_'s buffer.
    bitmap_ = bitmap.format == Bitmap::Format::Rgb24 ? std::move(bitmap) : to_rgb24(bitmap);
    image_ = view_of(bitmap_);
    // Without this reset, a new picture whose fitted size matched the old one would be drawn from
    // the old scaled copy.
    scaled_ = QImage();
    update();
}

void PreviewView::clear() {
    // The image is released before the bitmap, so it never points at freed pixels.
    image_ = QImage();
    bitmap_ = Bitmap();
    scaled_ = QImage();
    update();
}

QRect PreviewView::fitted_rect(QSize picture, QSize box) {
    if (picture.isEmpty() || box.isEmpty()) return {};
    // Worked example: a 400 x 200 picture in a 300 x 300 box fits as 300 x 150 at (0, 75). A 100 x
    // 50 picture in the same box is enlarged to the same 300 x 150.
    const QSize fitted = picture.scaled(box, Qt::KeepAspectRatio);
    return QRect(QPoint((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2), fitted);
}

void PreviewView::paintEvent(QPaintEvent*) {
    const QRect target = fitted_rect(image_.size(), size());
    if (target.isEmpty()) return;
    // A resize of the widget changes the target size, and only then is the full picture scaled
    // again.
    if (scaled_.size() != target.size()) {
        scaled_ = image_.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPainter painter(this);
    painter.drawImage(target.topLeft(), scaled_);
}

}  // namespace vardelo
