/*
 * Builds the settings dialog's widgets and layout, and hands the pointers to its controls back in
 * a TarsenOptionControls; the lists start with nothing selected and the sliders at their field's
 * default. Each helper builds one group box or row and stores its controls into the struct it is
 * given. Build calls them, puts the groups in two equal columns between a drive row and a button
 * row, and installs the whole layout on the dialog. Two static tables pair setting ids with the
 * struct members that hold their controls; TimeGroup creates the clock lists by walking one of
 * them.
 */
#include "gui/dialogs/tarsenoptioncontrols.h"

#include "core/settings/timezonetable.h"
#include "gui/base/named.h"
#include "gui/base/uitext.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using uitext::Text;

// Auto-default is off, so pressing Enter in a field does not click whichever button last had
// focus; only the save button is made the default.
QPushButton* Button(const QString& text, const char* name) {
    auto* button = Named(new QPushButton(text), name);
    button->setAutoDefault(false);
    return button;
}

// A list of numbers from `first` to `last`, each with `width` digits, nothing selected.
QComboBox* NumberList(int first, int last, int width, const char* name) {
    auto* combo = Named(new QComboBox, name);
    for (int value = first; value <= last; ++value) {
        // Zero-padded to `width` digits: NumberList(1, 12, 2, ...) gives "01" to "12". A value
        // with more digits than `width` is shown in full.
        combo->addItem(QString("%1").arg(value, width, 10, QChar('0')));
    }
    // Index -1 leaves the field blank until a value is selected.
    combo->setCurrentIndex(-1);
    combo->setMaxVisibleItems(12);
    return combo;
}

// A slider over the field's range, at the field's default.
QSlider* Slider(SettingId id, const char* name) {
    const SettingField& field = FieldOf(id);
    auto* slider = Named(new QSlider(Qt::Horizontal), name);
    slider->setRange(field.low, field.high);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setSingleStep(1);
    // With single and page steps of 1, each key press or click on the groove moves the handle one
    // tick.
    slider->setPageStep(1);
    slider->setValue(field.defaultNumber);
    slider->setMinimumWidth(220);
    return slider;
}

// The labels under a slider's ticks, each centred on the tick of its value (kept inside the
// slider's width). Placed in the slider's layout column so that both share their x and width.
class SliderScale : public QWidget {
public:
    SliderScale(QSlider* slider, QStringList texts) : slider_(slider), texts_(std::move(texts)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        // Wide enough for every label side by side with 8 pixels between them, and used as the
        // minimum too, so the labels are never squeezed together.
        int width = 0;
        for (const QString& text : texts_) {
            width += fontMetrics().horizontalAdvance(text) + 8;
        }
        return {width, fontMetrics().height() + 2};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QStyleOptionSlider option;
        option.initFrom(slider_);
        option.orientation = Qt::Horizontal;
        // The handle's length comes from the slider's own style, with an option built from the
        // slider, because a value sits under the handle's centre and not at the groove's end.
        const int handle = slider_->style()->pixelMetric(QStyle::PM_SliderLength, &option, slider_);
        // The handle's centre travels from handle/2 to width() - handle/2; this matches the slider
        // only while both widgets have the same width, which the shared grid column gives them.
        const int span = width() - handle;
        // With no texts, last is -1 and nothing is drawn.
        const int last = static_cast<int>(texts_.size()) - 1;
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        for (int value = 0; value <= last; ++value) {
            // Labels are spread evenly over indexes 0 to last. With 11 texts, a width of 230 and a
            // handle of 20, span is 210, and index 5 lands at 105 + 10 = 115, the middle.
            const int centre = QStyle::sliderPositionFromValue(0, last, value, span) + handle / 2;
            const int textWidth = fontMetrics().horizontalAdvance(texts_[value]);
            // Keeps the end labels inside the widget: a 30-pixel label centred at 10 would start
            // at -5, and is moved to 0.
            const int left = std::clamp(centre - textWidth / 2, 0, width() - textWidth);
            painter.drawText(QRect(left, 0, textWidth, height()), Qt::AlignCenter, texts_[value]);
        }
    }

private:
    QSlider* slider_;
    QStringList texts_;
};

// A drop-down list whose list is as wide as its longest entry, wider than the field if need be.
class WideListCombo : public QComboBox {
public:
    void showPopup() override {
        QAbstractItemView* list = view();
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Recomputed on each opening, so it follows the current entries: the widest entry, plus
        // the frame on both sides, 8 pixels of margin and room for a scroll bar.
        list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 8 +
                              list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        QComboBox::showPopup();
    }
};

// A slider group: its label above, the slider between two end labels, the scale below.
QGroupBox* SliderGroup(const QString& title, const QString& caption, QSlider* slider,
                       const QString& lowEnd, const QString& highEnd,
                       const QStringList& scale = {}) {
    auto* group = new QGroupBox(title);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(caption), 0, 0, 1, 3);
    // Only lowEnd is checked; the two end labels appear together or not at all.
    if (!lowEnd.isEmpty()) {
        grid->addWidget(new QLabel(lowEnd), 1, 0, Qt::AlignRight);
        grid->addWidget(new QLabel(highEnd), 1, 2, Qt::AlignLeft);
    }
    grid->addWidget(slider, 1, 1);
    if (!scale.isEmpty()) {
        // The scale shares the slider's column, so its x and width follow the slider's.
        grid->addWidget(new SliderScale(slider, scale), 2, 1);
    }
    // Only the slider's column stretches; the end labels keep their natural width.
    grid->setColumnStretch(1, 1);
    return group;
}

QGroupBox* VoiceGroup(TarsenOptionControls& c) {
    auto* group = new QGroupBox(Text(TextId::VoiceSettingsGroup));
    // Both radio buttons have the group box as parent, so Qt keeps them mutually exclusive;
    // neither starts checked.
    auto* row = new QHBoxLayout(group);
    c.videoRadio = Named(new QRadioButton(Text(TextId::RecordVideo)), "videoRadio");
    c.voiceVideoRadio =
        Named(new QRadioButton(Text(TextId::RecordVoiceAndVideo)), "voiceVideoRadio");
    row->addWidget(c.videoRadio);
    row->addSpacing(24);
    row->addWidget(c.voiceVideoRadio);
    row->addStretch();
    return group;
}

QGroupBox* FolderGroup(TarsenOptionControls& c) {
    auto* group = new QGroupBox(Text(TextId::SavedFolderGroup));
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(Text(TextId::CaptureFolderHint)), 0, 0, 1, 3);
    c.folderEdit = Named(new QLineEdit, "folderEdit");
    c.folderEdit->setEnabled(false);  // shows the folder; "Search" changes it
    c.folderEdit->setMinimumWidth(260);
    c.searchBtn = Button(Text(TextId::SearchFolder), "searchBtn");
    grid->addWidget(new QLabel(Text(TextId::FolderPath)), 1, 0);
    grid->addWidget(c.folderEdit, 1, 1);
    grid->addWidget(c.searchBtn, 1, 2);
    grid->setColumnStretch(1, 1);
    return group;
}

QGroupBox* GmtGroup(TarsenOptionControls& c) {
    auto* group = new QGroupBox(Text(TextId::GmtGroup));
    auto* row = new QHBoxLayout(group);
    c.gmtCombo = Named(new WideListCombo, "gmtCombo");
    // Entries keep the order of TimeZoneTable::Names(), so a list index is a position in that
    // table.
    for (std::string_view name : TimeZoneTable::Names()) {
        c.gmtCombo->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    c.gmtCombo->setCurrentIndex(-1);
    c.gmtCombo->setMaxVisibleItems(16);
    // The field stays as wide as its group; the list shows the long names in full.
    c.gmtCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A fixed 30 characters sets the field's width hint whatever the longest name is.
    c.gmtCombo->setMinimumContentsLength(30);
    row->addWidget(new QLabel(Text(TextId::Gmt)));
    row->addWidget(c.gmtCombo, 1);
    return group;
}

QGroupBox* TimeGroup(TarsenOptionControls& c) {
    auto* group = new QGroupBox(Text(TextId::TimeSettingsGroup));
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(Text(TextId::SetClockHint)), 0, 0, 1, 4);
    // The member pointer picks which combo each entry fills; for the first entry, c.*list.list is
    // c.yearCombo. The digit count comes from the setting's field, the range from the table.
    for (const TarsenOptionControls::ListField& list : TarsenOptionControls::kClockLists) {
        const SettingField& field = FieldOf(list.field);
        c.*list.list = NumberList(list.first, list.last, field.width, list.objectName);
    }
    // The lists placed from here on were all created by the loop above.
    grid->addWidget(new QLabel(Text(TextId::Date)), 1, 0);
    grid->addWidget(c.yearCombo, 1, 1);
    grid->addWidget(c.monthCombo, 1, 2);
    grid->addWidget(c.dayCombo, 1, 3);
    grid->addWidget(new QLabel(Text(TextId::Time)), 2, 0);
    grid->addWidget(c.hourCombo, 2, 1);
    grid->addWidget(c.minuteCombo, 2, 2);
    grid->addWidget(c.secondCombo, 2, 3);
    // Column 0 holds the labels at their natural width; the three lists share the rest equally.
    for (int column = 1; column <= 3; ++column) {
        grid->setColumnStretch(column, 1);
    }
    return group;
}

QHBoxLayout* DriveRow(TarsenOptionControls& c) {
    auto* row = new QHBoxLayout;
    c.driveCombo = Named(new QComboBox, "driveCombo");
    c.driveCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Sized for 28 characters instead of the longest drive text, so a long mount path does not
    // widen the dialog.
    c.driveCombo->setMinimumContentsLength(28);
    c.formatBtn = Button(Text(TextId::FormatCard), "formatBtn");
    c.formatBtn->setEnabled(false);  // until a removable card is chosen
    c.defaultBtn = Button(Text(TextId::Default), "defaultBtn");
    row->addWidget(new QLabel(Text(TextId::Drive)));
    row->addWidget(c.driveCombo, 1);
    row->addWidget(c.formatBtn);
    // The stretch pushes the Default button to the row's right edge.
    row->addStretch();
    row->addWidget(c.defaultBtn);
    return row;
}

QHBoxLayout* ButtonRow(TarsenOptionControls& c) {
    auto* row = new QHBoxLayout;
    c.saveBtn = Button(Text(TextId::SaveSettings), "saveBtn");
    // Enter anywhere in the dialog clicks Save.
    c.saveBtn->setDefault(true);
    c.cancelBtn = Button(Text(TextId::LeaveSettings), "cancelBtn");
    row->addStretch();
    row->addWidget(c.saveBtn);
    row->addWidget(c.cancelBtn);
    return row;
}

}  // namespace

// Pairs each slider setting with its member of TarsenOptionControls, so that the three sliders can
// be visited by setting id.
const std::array<TarsenOptionControls::SliderField, 3> TarsenOptionControls::kSliderFields = {{
    {SettingId::ShockSensitivity, &TarsenOptionControls::shockSlider},
    {SettingId::SoundVolume, &TarsenOptionControls::volumeSlider},
    {SettingId::ParkingWatch, &TarsenOptionControls::parkingSlider},
}};

// Year runs from kFirstYear to kLastYear, not over its field's own limits; the five other lists
// use their field's low and high.
const std::array<TarsenOptionControls::ListField, 6> TarsenOptionControls::kClockLists = {{
    {SettingId::Year, &TarsenOptionControls::yearCombo, kFirstYear, kLastYear, "yearCombo"},
    {SettingId::Month, &TarsenOptionControls::monthCombo, FieldOf(SettingId::Month).low,
     FieldOf(SettingId::Month).high, "monthCombo"},
    {SettingId::Day, &TarsenOptionControls::dayCombo, FieldOf(SettingId::Day).low,
     FieldOf(SettingId::Day).high, "dayCombo"},
    {SettingId::Hour, &TarsenOptionControls::hourCombo, FieldOf(SettingId::Hour).low,
     FieldOf(SettingId::Hour).high, "hourCombo"},
    {SettingId::Minute, &TarsenOptionControls::minuteCombo, FieldOf(SettingId::Minute).low,
     FieldOf(SettingId::Minute).high, "minuteCombo"},
    {SettingId::Second, &TarsenOptionControls::secondCombo, FieldOf(SettingId::Second).low,
     FieldOf(SettingId::Second).high, "secondCombo"},
}};

// Returns the struct by value; it holds only pointers, since the widgets belong to the dialog once
// the root layout is installed on it.
TarsenOptionControls TarsenOptionControls::Build(QDialog& dialog) {
    TarsenOptionControls c;
    dialog.setWindowTitle(Text(TextId::SettingsTitle));
    // Lists drop down below their field with a scroll bar, instead of covering the screen.
    dialog.setStyleSheet("QComboBox { combobox-popup: 0; }");

    // The sliders are made here, ahead of their groups, because SliderGroup takes a slider already
    // built, unlike the helpers that create their own controls.
    c.shockSlider = Slider(SettingId::ShockSensitivity, "shockSlider");
    c.volumeSlider = Slider(SettingId::SoundVolume, "volumeSlider");
    c.parkingSlider = Slider(SettingId::ParkingWatch, "parkingSlider");

    auto* left = new QVBoxLayout;
    left->addWidget(VoiceGroup(c));
    left->addWidget(FolderGroup(c));
    left->addWidget(GmtGroup(c));
    left->addWidget(TimeGroup(c));
    left->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(SliderGroup(Text(TextId::ShockSensitivityGroup), Text(TextId::ShockAxes),
                                 c.shockSlider, Text(TextId::Insensitive), Text(TextId::Sensitive),
                                 {"0", "", "", "", "", "", "", "", "", "", "10"}));
    right->addWidget(SliderGroup(Text(TextId::AudioSettingsGroup), Text(TextId::SpeakerVolume),
                                 c.volumeSlider, Text(TextId::Quieter), Text(TextId::Louder)));
    // No end labels: the six delay texts under the ticks, from zero to thirty minutes, take their
    // place.
    right->addWidget(SliderGroup(
        Text(TextId::ParkingModeGroup), Text(TextId::ParkingModeDelay), c.parkingSlider, QString(),
        QString(),
        {Text(TextId::ZeroMinutes), Text(TextId::FiveMinutes), Text(TextId::TenMinutes),
         Text(TextId::FifteenMinutes), Text(TextId::TwentyMinutes), Text(TextId::ThirtyMinutes)}));
    right->addStretch();

    auto* columns = new QHBoxLayout;
    // Equal stretch on both columns splits any extra width evenly.
    columns->addLayout(left, 1);
    columns->addSpacing(8);
    columns->addLayout(right, 1);

    // Passing the dialog makes this its layout, which gives the dialog every widget added above.
    auto* root = new QVBoxLayout(&dialog);
    root->addLayout(DriveRow(c));
    root->addLayout(columns);
    root->addLayout(ButtonRow(c));
    return c;
}
