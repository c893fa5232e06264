/*
 * Keeps the source image and the transparent colour, and Prepare rebuilds the shown pixmap from
 * both whenever either changes, so the order in which they are set does not matter; painting draws
 * it unscaled at the top-left.
 */
#include "gui/widgets/cpicture.h"

#include "gui/skin/resourcemanager.h"
#include "gui/skin/transparentcolor.h"

#include <QPainter>

CPicture::CPicture(QWidget* parent) : QWidget(parent) {}

bool CPicture::SetBitmap(int number) {
    const QImage image = ResourceManager::Instance().LoadBitmap(number);
    // A missing bitmap leaves image_, the shown pixmap and the size hint unchanged.
    if (image.isNull()) {
        return false;
    }
    SetBitmap(image);
    return true;
}

void CPicture::SetBitmap(const QImage& image) {
    image_ = image;
    Prepare();
}

void CPicture::SetTransparentColor(const QColor& colour) {
    transparent_ = colour;
    Prepare();
}

void CPicture::Prepare() {
    shown_ = QPixmap::fromImage(WithTransparentColor(image_, transparent_));
    updateGeometry();
    update();
}

QSize CPicture::sizeHint() const {
    return image_.isNull() ? QSize(16, 16) : image_.size();
}

void CPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, shown_);
}
