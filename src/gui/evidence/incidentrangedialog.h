#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

class QDateTimeEdit;
class QLineEdit;

// Asks for an incident package's range (on the recorder's clock, to the second) and the folder
// to save it in. OK stays disabled while the range ends before it starts or no folder is given.
// GUI thread only.
class IncidentRangeDialog : public QDialog {
    Q_OBJECT

public:
    IncidentRangeDialog(const QDateTime& from, const QDateTime& to, const QString& folder,
                        QWidget* parent);

    QDateTime from() const;
    QDateTime to() const;
    QString folder() const;

private:
    void UpdateAcceptable();

    QDateTimeEdit* from_;
    QDateTimeEdit* to_;
    QLineEdit* folder_;
    class QPushButton* ok_;
};
