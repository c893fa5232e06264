/*
 * Paints a fixed-height horizontal table header from three skin bitmaps and a small caption font,
 * in place of the style's own section drawing. The constructor loads the pixmaps once through the
 * resource manager and fixes the height. paintEvent walks the sections in visual order and skips
 * hidden ones. It stretches the background across the viewport, puts the left edge on the first
 * visible column and a right edge on each column, then centres each model caption, elided to fit.
 * sizeHint keeps the base width but reports kHeight, so layouts agree with setFixedHeight.
 */
#include "gui/widgets/cskinheaderctrl.h"

#include "gui/skin/resourcemanager.h"
#include "gui/skin/skincolors.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QPixmap Library(int number) {
    return QPixmap::fromImage(ResourceManager::Instance().LoadBitmap(number));
}

// The header's small face; the design's bitmap font where it exists, else a condensed sans.
QFont CaptionFont() {
    QFont font(QStringLiteral("Sevenet 7"));
    font.setFamilies({QStringLiteral("Sevenet 7"), QStringLiteral("DejaVu Sans Condensed"),
                      QStringLiteral("NanumGothic"), QStringLiteral("Sans Serif")});
    font.setPixelSize(11);
    return font;
}

}  // namespace

CSkinHeaderCtrl::CSkinHeaderCtrl(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent),
      rightEdge_(Library(kRightEdgeBitmap)),
      background_(Library(kBackgroundBitmap)),
      leftEdge_(Library(kLeftEdgeBitmap)) {
    setFont(CaptionFont());
    setDefaultAlignment(Qt::AlignCenter);
    setFixedHeight(kHeight);
}

QSize CSkinHeaderCtrl::sizeHint() const {
    return QSize(QHeaderView::sizeHint().width(), kHeight);
}

void CSkinHeaderCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), skin::kBackground);
    // The background is stretched over the whole viewport width once, and the per-column edge
    // pieces are drawn over it.
    painter.drawPixmap(QRect(0, 0, viewport()->width(), kHeight), background_);
    painter.setFont(font());
    painter.setPen(skin::kText);
    const QFontMetrics metrics(font());
    bool first = true;
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical)) {
            continue;
        }
        // Sections are placed by viewport position, so a horizontally scrolled header paints its
        // columns where the table shows them.
        const QRect column(sectionViewportPosition(logical), 0, sectionSize(logical), kHeight);
        if (first) {
            painter.drawPixmap(QRect(column.left(), 0, 2, kHeight), leftEdge_);
            first = false;
        } else {
            painter.drawPixmap(QRect(column.left() + 2, 0, 1, kHeight), background_);
        }
        // QRect::right() is left + width - 1, so the edge covers a column's last two pixels; a
        // column at x 0 with width 50 gets its edge at x 48 and 49.
        painter.drawPixmap(QRect(column.right() - 1, 0, 2, kHeight), rightEdge_);
        // The caption is inset two pixels on every side; a 50-pixel column leaves a 46 by 14 text
        // box.
        const QRect captionRect = column.adjusted(2, 2, -2, -2);
        // With no model every caption is empty, but the bitmaps are still drawn.
        const QString caption =
            model() != nullptr
                ? model()->headerData(logical, orientation(), Qt::DisplayRole).toString()
                : QString();
        painter.drawText(captionRect, Qt::AlignCenter | Qt::TextSingleLine,
                         metrics.elidedText(caption, Qt::ElideRight, captionRect.width()));
    }
}
