#pragma once

#include "report/reportdata.h"

#include <QColor>
#include <QImage>
#include <QPainter>

// A picture that is plainly not blank: a colour with a diagonal of another.
inline QImage StripedPicture(int width, int height, QColor colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawLine(0, 0, width, height);
    return picture;
}

// A report as the composer makes it for a two-channel recording, with a map.
inline ReportData SampleReport() {
    ReportData report;
    report.channel1Image = StripedPicture(1280, 720, QColor(200, 60, 40));
    report.channel2Image = StripedPicture(1280, 720, QColor(40, 60, 200));
    report.mapImage = StripedPicture(280, 300, QColor(60, 160, 60));
    report.twoChannels = true;
    report.gSensorLine = "Impulse G-Sensor : X= 0.01250000, Y= -0.50000000, Z= 0.98000000";
    report.latitudeLine = "Latitude : 37.56123456";
    report.longitudeLine = "Longitude : 126.97812345";
    report.fileName = "REC_20240502_081000_FR.mp4";
    report.momentText = "2024-05-02 08:10:03";
    return report;
}
