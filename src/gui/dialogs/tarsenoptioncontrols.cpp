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

using uitext::Pick;

QPushButton* Button(const QString& text, const char* name) {
    auto* button = Named(new QPushButton(text), name);
    button->setAutoDefault(false);
    return button;
}

// A list of numbers from `first` to `last`, each with `width` digits, nothing selected.
QComboBox* NumberList(int first, int last, int width, const char* name) {
    auto* combo = Named(new QComboBox, name);
    for (int value = first; value <= last; ++value) {
        combo->addItem(QString("%1").arg(value, width, 10, QChar('0')));
    }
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
        const int handle = slider_->style()->pixelMetric(QStyle::PM_SliderLength, &option, slider_);
        const int span = width() - handle;
        const int last = static_cast<int>(texts_.size()) - 1;
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        for (int value = 0; value <= last; ++value) {
            const int centre = QStyle::sliderPositionFromValue(0, last, value, span) + handle / 2;
            const int textWidth = fontMetrics().horizontalAdvance(texts_[value]);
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
    if (!lowEnd.isEmpty()) {
        grid->addWidget(new QLabel(lowEnd), 1, 0, Qt::AlignRight);
        grid->addWidget(new QLabel(highEnd), 1, 2, Qt::AlignLeft);
    }
    grid->addWidget(slider, 1, 1);
    if (!scale.isEmpty()) {
        grid->addWidget(new SliderScale(slider, scale), 2, 1);
    }
    grid->setColumnStretch(1, 1);
    return group;
}

QGroupBox* VoiceGroup(TarsenOptionControls& c) {
    auto* group = new QGroupBox(Pick("Voice Settings", "기록모드 설정"));
    auto* row = new QHBoxLayout(group);
    c.videoRadio = Named(new QRadioButton(Pick("Video", "영상")), "videoRadio");
    c.voiceVideoRadio =
        Named(new QRadioButton(Pick("Voice + Video", "음성 + 영상")), "voiceVideoRadio");
    row->addWidget(c.videoRadio);
    row->addSpacing(24);
    row->addWidget(c.voiceVideoRadio);
    row->addStretch();
    return group;
}

QGroupBox* FolderGroup(TarsenOptionControls& c) {
    auto* group = new QGroupBox(Pick("Saved Folder Settings", "저장 폴더 위치 설정"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(Pick("Set the folder for saving capated images",
                                    "캡쳐 이미지 저장 폴더를 설정합니다.")),
                    0, 0, 1, 3);
    c.folderEdit = Named(new QLineEdit, "folderEdit");
    c.folderEdit->setEnabled(false);  // shows the folder; "Search" changes it
    c.folderEdit->setMinimumWidth(260);
    c.searchBtn = Button(Pick("Search", "찾기"), "searchBtn");
    grid->addWidget(new QLabel(Pick("Folder Path", "폴더")), 1, 0);
    grid->addWidget(c.folderEdit, 1, 1);
    grid->addWidget(c.searchBtn, 1, 2);
    grid->setColumnStretch(1, 1);
    return group;
}

QGroupBox* GmtGroup(TarsenOptionControls& c) {
    auto* group = new QGroupBox(Pick("GMT Setting", "시간 설정"));
    auto* row = new QHBoxLayout(group);
    c.gmtCombo = Named(new WideListCombo, "gmtCombo");
    for (std::string_view name : TimeZoneTable::Names()) {
        c.gmtCombo->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    c.gmtCombo->setCurrentIndex(-1);
    c.gmtCombo->setMaxVisibleItems(16);
    // The field stays as wide as its group; the list shows the long names in full.
    c.gmtCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c.gmtCombo->setMinimumContentsLength(30);
    row->addWidget(new QLabel(Pick("GMT", "표준시")));
    row->addWidget(c.gmtCombo, 1);
    return group;
}

QGroupBox* TimeGroup(TarsenOptionControls& c) {
    auto* group = new QGroupBox(Pick("Time Settings", "Korvane 시간 설정"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(
        new QLabel(Pick("Set the current time of Korvane.", "Korvane의 시간을 설정합니다.")), 0, 0,
        1, 4);
    for (const TarsenOptionControls::ListField& list : TarsenOptionControls::kClockLists) {
        const SettingField& field = FieldOf(list.field);
        c.*list.list = NumberList(list.first, list.last, field.width, list.objectName);
    }
    grid->addWidget(new QLabel(Pick("Date", "날짜")), 1, 0);
    grid->addWidget(c.yearCombo, 1, 1);
    grid->addWidget(c.monthCombo, 1, 2);
    grid->addWidget(c.dayCombo, 1, 3);
    grid->addWidget(new QLabel(Pick("Time", "시간")), 2, 0);
    grid->addWidget(c.hourCombo, 2, 1);
    grid->addWidget(c.minuteCombo, 2, 2);
    grid->addWidget(c.secondCombo, 2, 3);
    for (int column = 1; column <= 3; ++column) {
        grid->setColumnStretch(column, 1);
    }
    return group;
}

QHBoxLayout* DriveRow(TarsenOptionControls& c) {
    auto* row = new QHBoxLayout;
    c.driveCombo = Named(new QComboBox, "driveCombo");
    c.driveCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c.driveCombo->setMinimumContentsLength(28);
    c.formatBtn = Button(Pick("Format", "포맷"), "formatBtn");
    c.formatBtn->setEnabled(false);  // until a removable card is chosen
    c.defaultBtn = Button(Pick("Default", "기본값"), "defaultBtn");
    row->addWidget(new QLabel(Pick("Drive", "드라이브")));
    row->addWidget(c.driveCombo, 1);
    row->addWidget(c.formatBtn);
    row->addStretch();
    row->addWidget(c.defaultBtn);
    return row;
}

QHBoxLayout* ButtonRow(TarsenOptionControls& c) {
    auto* row = new QHBoxLayout;
    c.saveBtn = Button(Pick("Save", "저장"), "saveBtn");
    c.saveBtn->setDefault(true);
    c.cancelBtn = Button(Pick("Cancel", "나가기"), "cancelBtn");
    row->addStretch();
    row->addWidget(c.saveBtn);
    row->addWidget(c.cancelBtn);
    return row;
}

}  // namespace

const std::array<TarsenOptionControls::SliderField, 3> TarsenOptionControls::kSliderFields = {{
    {SettingId::ShockSensitivity, &TarsenOptionControls::shockSlider},
    {SettingId::SoundVolume, &TarsenOptionControls::volumeSlider},
    {SettingId::ParkingWatch, &TarsenOptionControls::parkingSlider},
}};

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

TarsenOptionControls TarsenOptionControls::Build(QDialog& dialog) {
    TarsenOptionControls c;
    dialog.setWindowTitle(Pick("Setting", "환경설정"));
    // Lists drop down below their field with a scroll bar, instead of covering the screen.
    dialog.setStyleSheet("QComboBox { combobox-popup: 0; }");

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
    right->addWidget(SliderGroup(Pick("Shock Sensitivity Settings", "민감도 설정"),
                                 Pick("X, Y, Z", "X, Y, Z"), c.shockSlider,
                                 Pick("Insensitive", "둔감"), Pick("Sensitive", "민감"),
                                 {"0", "", "", "", "", "", "", "", "", "", "10"}));
    right->addWidget(SliderGroup(Pick("Audio Settings", "소리 설정"),
                                 Pick("Sound Setting", "스피커 조절"), c.volumeSlider,
                                 Pick("Down", "작게"), Pick("Up", "크게")));
    right->addWidget(SliderGroup(
        Pick("Parking Mode Settings", "주차모드 설정"), Pick("Parking Mode", "주차모드 진입시간"),
        c.parkingSlider, QString(), QString(),
        {Pick("0Min", "0분"), Pick("5Min", "5분"), Pick("10Min", "10분"), Pick("15Min", "15분"),
         Pick("20Min", "20분"), Pick("30Min", "30분")}));
    right->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(8);
    columns->addLayout(right, 1);

    auto* root = new QVBoxLayout(&dialog);
    root->addLayout(DriveRow(c));
    root->addLayout(columns);
    root->addLayout(ButtonRow(c));
    return c;
}
