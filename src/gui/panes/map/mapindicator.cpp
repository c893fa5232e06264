/*
 * Draws a map state as its picture and text in one of two styles, with sizeHint and paintEvent
 * both choosing by style_. The card paints the whole picture at the origin over the background
 * with a word-wrapped caption in the room below its symbol; the badge paints a translucent rounded
 * plate with the card's symbol square scaled down at its left and one line of text beside it. The
 * constructor sets the 11-pixel font before taking the first size, because the badge's width is
 * measured with it. SetStyle resizes and repaints only when the style actually changes.
 */
#include "gui/panes/map/mapindicator.h"

#include "gui/skin/resourcemanager.h"
#include "gui/skin/skincolors.h"

#include <QPainter>

namespace {

constexpr int kTextPixels = 11;
// The card's picture: its symbol in the upper square, room for a caption below it.
constexpr QRect kCardSymbol{24, 26, 80, 80};
// The caption room begins just below the symbol square, which ends at 26 + 80 = 106.
constexpr QRect kCardTextRoom{6, 108, 116, 44};

}  // namespace

MapIndicator::MapIndicator(int pngNumber, const QString& text, QWidget* parent)
    : QWidget(parent), picture_(ResourceManager::Instance().LoadPng(pngNumber)), text_(text) {
    setToolTip(text_);
    setAccessibleName(text_);
    QFont small = font();
    small.setPixelSize(kTextPixels);
    setFont(small);
    resize(sizeHint());
}

void MapIndicator::SetStyle(Style style) {
    if (style_ != style) {
        style_ = style;
        resize(sizeHint());
        update();
    }
}

QSize MapIndicator::sizeHint() const {
    if (style_ == Style::Card) {
        return kCardSize;
    }
    // Width is a square for the symbol, the text's advance and 10 pixels spare: an advance of 70
    // gives 30 + 70 + 10 = 110 by 30.
    return {kBadgeHeight + fontMetrics().horizontalAdvance(text_) + 10, kBadgeHeight};
}

void MapIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (style_ == Style::Card) {
        PaintCard(painter);
    } else {
        PaintBadge(painter);
    }
}

void MapIndicator::PaintCard(QPainter& painter) const {
    painter.fillRect(rect(), skin::kBackground);
    painter.drawImage(QPoint(0, 0), picture_);
    painter.setPen(skin::kText);
    painter.drawText(kCardTextRoom, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text_);
}

void MapIndicator::PaintBadge(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    QColor plate = skin::kBackground;
    // Alpha 225 of 255 leaves the map faintly visible through the plate.
    plate.setAlpha(225);
    painter.setPen(skin::kRaised);
    painter.setBrush(plate);
    // The half-pixel inset keeps the one-pixel antialiased border inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // At the badge height of 30 the symbol is a 24-pixel square, scaled from the card's 80 by 80
    // symbol region.
    const QRect symbol(4, 3, height() - 6, height() - 6);
    painter.drawImage(symbol, picture_, kCardSymbol);
    painter.setPen(skin::kText);
    // The text starts 5 pixels right of the symbol and keeps 4 pixels from the right edge.
    painter.drawText(rect().adjusted(symbol.right() + 5, 0, -4, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}
