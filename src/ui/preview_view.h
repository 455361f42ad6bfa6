#pragma once

#include <QImage>
#include <QWidget>

#include "image/bitmap.h"

namespace vardelo {

// The preview box: shows the whole of its bitmap scaled to fit with its aspect
// ratio kept, small pictures enlarged too, centred.
class PreviewView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);

    void set_bitmap(Bitmap bitmap);
    const Bitmap& bitmap() const { return bitmap_; }
    void clear();

    bool has_picture() const { return !image_.isNull(); }
    QSize picture_size() const { return image_.size(); }
    // The picture as it is held, at full size.
    const QImage& picture() const { return image_; }

    // Where the picture lands inside a box of the given size.
    static QRect fitted_rect(QSize picture, QSize box);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The bitmap owns the pixels; the image only looks at them.
    Bitmap bitmap_;
    QImage image_;
    // The picture already scaled for the present box, so a repaint does not
    // scale a large photograph again.
    QImage scaled_;
};

}  // namespace vardelo
