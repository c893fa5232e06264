#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// A state of the map shown as a picture with its text ("No GPS Data", "Internet not connect").
// As a card it is the picture (128 x 158) with the text written below its symbol and stands in
// for the map; as a badge it is a small strip of the picture and the text laid over a corner of
// the map, which stays usable. The text is also its accessible name and its tool tip.
// GUI thread only.
class MapIndicator : public QWidget {
    Q_OBJECT

public:
    enum class Style { Card, Badge };
    static constexpr QSize kCardSize{128, 158};
    static constexpr int kBadgeHeight = 30;

    // `pngNumber` names the picture in the resource library.
    MapIndicator(int pngNumber, const QString& text, QWidget* parent = nullptr);

    void SetStyle(Style style);
    Style style() const { return style_; }
    const QString& text() const { return text_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintCard(QPainter& painter) const;
    void PaintBadge(QPainter& painter) const;

    QImage picture_;  // null when the resource library lacks it
    QString text_;
    Style style_ = Style::Card;
};
