/*
 * Sets up a skinned, checkable filter button, exclusive among its siblings, and draws its text
 * over the bitmap itself. FitText picks a font size at construction and on every resize;
 * paintEvent elides whatever still does not fit.
 */
#include "gui/panes/list/listfilterbutton.h"

#include "gui/skin/skincolors.h"

#include <QPainter>

ListFilterButton::ListFilterButton(const QString& text, int normal, int selected, int disabled,
                                   QWidget* parent)
    : SkinButton(parent) {
    LoadBitmaps(normal, selected, 0, disabled);
    SizeToContent();
    // One filter of four is chosen: exclusive among its siblings, a radio button to assistive
    // technology.
    setCheckable(true);
    setAutoExclusive(true);
    setText(text);
    FitText();
}

void ListFilterButton::FitText() {
    QFont fitting = font();
    // Sizes 11 down to 8 pixels are tried, and the first that fits within the button's width less
    // 4 wins. If none fits, 8 pixels stays set because the loop leaves the last size in place.
    for (int pixels = 11; pixels >= 8; --pixels) {
        fitting.setPixelSize(pixels);
        if (QFontMetrics(fitting).horizontalAdvance(text()) <= width() - 4) {
            break;
        }
    }
    setFont(fitting);
}

void ListFilterButton::resizeEvent(QResizeEvent* event) {
    SkinButton::resizeEvent(event);
    FitText();
}

void ListFilterButton::paintEvent(QPaintEvent* event) {
    SkinButton::paintEvent(event);
    QPainter painter(this);
    QColor colour = skin::kText;
    // Disabled takes precedence over checked or pressed, which takes precedence over the normal
    // colour.
    if (!isEnabled()) {
        colour = skin::kDisabledText;
    } else if (isChecked() || isDown()) {
        colour = skin::kSelectionText;
    }
    painter.setPen(colour);
    // A 2-pixel margin on each side matches the 4 pixels FitText allows. Text too wide even at 8
    // pixels is cut with an ellipsis.
    const QRect room = rect().adjusted(2, 0, -2, -1);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    painter.drawText(room, Qt::AlignCenter | Qt::TextSingleLine, shown);
}
