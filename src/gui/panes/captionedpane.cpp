/*
 * Sets up the shared captioned pane: the caption strip is loaded once, at construction, the
 * caption label is placed over it, and paintEvent draws the background and the strip every time.
 */
#include "gui/panes/captionedpane.h"

#include "gui/base/accessiblerole.h"
#include "gui/skin/resourcemanager.h"
#include "gui/skin/skincolors.h"

#include <QLabel>
#include <QPainter>

CaptionedPane::CaptionedPane(const QString& caption, QWidget* parent)
    : QWidget(parent),
      strip_(ResourceManager::Instance().LoadBitmap(kCaptionStripBitmap)),
      caption_(new QLabel(caption, this)) {
    SetAccessibleRole(this, QAccessible::Pane);
    setAccessibleName(caption);
    // Opaque painting holds because paintEvent fills the whole rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    caption_->setObjectName("caption");
    QPalette text = caption_->palette();
    text.setColor(QPalette::WindowText, skin::kText);
    caption_->setPalette(text);
    // adjustSize measures the text; the width is then kept at least 70 and the height fixed at 20,
    // so a 40-pixel caption gets 70.
    caption_->adjustSize();
    caption_->move(10, 11);
    caption_->resize(std::max(caption_->width(), 70), 20);
}

void CaptionedPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), skin::kBackground);
    // With a null strip, only the background is painted.
    if (!strip_.isNull()) {
        // The strip is stretched over the full width and kCaptionHeight rows.
        painter.drawImage(QRect(0, 0, width(), kCaptionHeight), strip_);
    }
}
