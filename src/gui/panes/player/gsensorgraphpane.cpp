/*
 * Holds the graph, a name and value label per axis and two hidden speed labels. Setup ends by
 * joining the bus. update() runs on the dispatcher and posts each reaction to the GUI thread.
 * MetadataReady brings curves copied from the recording's samples, and PositionChanged brings the
 * sample's values and a cursor position. Stopped and FileNotFound clear both values and curves,
 * while EndReached clears only the values. A click on the graph arrives as clickedAt, and SeekTo
 * forwards it to the session only while curves are drawn.
 */
#include "gui/panes/player/gsensorgraphpane.h"

#include "core/base/logtexts.h"
#include "core/base/overloaded.h"
#include "core/bus/viewercontext.h"
#include "core/model/recordinginfo.h"
#include "core/playback/playbacksession.h"
#include "gui/base/accessiblerole.h"
#include "gui/base/guithread.h"
#include "gui/base/uitext.h"
#include "gui/skin/skincolors.h"
#include "gui/widgets/cgraphstatic.h"

#include <QLabel>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int kLabelFontPixels = 11;
constexpr const char* kNoValue = "-";
constexpr const char* kNoSpeed = "- km/h";
// Index 0, 1 and 2 are X, Y and Z here, in the label arrays and in Curves::axes alike.
const QColor kAxisColours[] = {skin::kSeriesX, skin::kSeriesY, skin::kSeriesZ};
constexpr const char* kAxisNames[] = {"X :", "Y :", "Z :"};

QLabel* MakeLabel(QWidget* parent, const QString& text, const QColor& colour,
                  Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(kLabelFontPixels);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

// Three leading spaces and six decimals: 0.5 gives "   0.500000".
QString ValueText(double value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "   %.6f", value);
    return QString::fromLatin1(buffer);
}

}  // namespace

GSensorGraphPane::GSensorGraphPane(PlaybackSession& session, QWidget* parent)
    : QWidget(parent), session_(session), graph_(new CGraphStatic(this)) {
    WriteLog(logline::kListCreate);
    SetAccessibleRole(this, QAccessible::Pane);
    setAccessibleName(uitext::Text(TextId::ImpulseGSensor));
    setAttribute(Qt::WA_OpaquePaintEvent);
    graph_->setObjectName("gSensorGraph");
    graph_->SetYRange(kYRange);
    for (std::size_t i = 0; i < 3; ++i) {
        names_[i] = MakeLabel(this, kAxisNames[i], kAxisColours[i], Qt::AlignLeft);
        values_[i] = MakeLabel(this, kNoValue, kAxisColours[i], Qt::AlignRight);
        // 'X' plus the index names the labels gSensorValueX, gSensorValueY and gSensorValueZ.
        values_[i]->setObjectName(QString("gSensorValue") + QChar('X' + static_cast<int>(i)));
        values_[i]->setAccessibleDescription(QString("G-sensor ") +
                                             QChar('X' + static_cast<int>(i)));
    }
    // The pane's own speed readout is kept up to date but never shown: the player pane's speed
    // display shows the vehicle speed.
    speedName_ =
        MakeLabel(this, uitext::Text(TextId::GraphSpeedCaption), skin::kText, Qt::AlignLeft);
    speedName_->setObjectName("gSensorSpeedName");
    speedName_->hide();
    speedValue_ = MakeLabel(this, kNoSpeed, skin::kText, Qt::AlignRight);
    speedValue_->setObjectName("gSensorSpeedValue");
    speedValue_->hide();
    connect(graph_, &CGraphStatic::clickedAt, this, &GSensorGraphPane::SeekTo);
    WriteLog(logline::kGraphInit);
    session_.bus().AddListener(*this);
}

GSensorGraphPane::~GSensorGraphPane() {
    session_.bus().RemoveListener(*this);
}

void GSensorGraphPane::update(const bus::Notification& notification) {
    const auto reset = [this] {
        guithread::Post(this, [this] {
            ClearValues();
            ResetGraph();
        });
    };
    std::visit(
        Overloaded{
            [&](const bus::MetadataReady& ready) {
                if (ready.recording != nullptr) {
                    // The curves are copied out on the dispatcher, so the posted task carries its
                    // own vectors rather than the recording.
                    guithread::Post(
                        this, [this, curves = CurvesOf(*ready.recording)] { ShowCurves(curves); });
                }
            },
            [&](const bus::PositionChanged& moved) {
                // A moment without a G-sensor sample leaves the last shown values in place.
                if (const auto& sample = moved.moment.gSensor) {
                    const std::array<double, 3> values{sample->x, sample->y, sample->z};
                    const double position = moved.moment.position;
                    guithread::Post(this, [this, values, position] {
                        ShowValues(values);
                        // The cursor moves only over drawn curves, so an empty graph keeps its
                        // reset cursor.
                        if (curvesShown_) {
                            graph_->SetCursor(position);
                        }
                    });
                }
            },
            [&](const bus::Stopped&) { reset(); },
            [&](const bus::FileNotFound&) { reset(); },
            [&](const bus::EndReached&) { guithread::Post(this, [this] { ClearValues(); }); },
            [](const auto&) {},
        },
        notification);
}

// Splits the samples into one vector per axis, reserving each vector's full size first so the
// pushes never reallocate.
GSensorGraphPane::Curves GSensorGraphPane::CurvesOf(const CRecordingInfo& recording) {
    Curves curves;
    for (auto& axis : curves.axes) {
        axis.reserve(recording.gSensorSamples.size());
    }
    for (const GSensorSample& sample : recording.gSensorSamples) {
        curves.axes[0].push_back(sample.x);
        curves.axes[1].push_back(sample.y);
        curves.axes[2].push_back(sample.z);
    }
    return curves;
}

void GSensorGraphPane::ShowCurves(const Curves& curves) {
    speedValue_->setText(kNoSpeed);
    graph_->RemoveAllSeries();
    graph_->SetCursor(-1.0);
    // A recording without samples draws no curves and clears the values, so the previous
    // recording's numbers do not stay.
    curvesShown_ = !curves.empty();
    if (curvesShown_) {
        for (std::size_t i = 0; i < 3; ++i) {
            graph_->SetPoints(graph_->AddSeries(kAxisColours[i], 1), curves.axes[i]);
        }
    } else {
        ClearValues();
    }
    graph_->Redraw();
}

void GSensorGraphPane::ResetGraph() {
    graph_->RemoveAllSeries();
    graph_->SetCursor(-1.0);
    curvesShown_ = false;
    graph_->Redraw();
}

void GSensorGraphPane::ShowValues(const std::array<double, 3>& values) {
    for (std::size_t i = 0; i < 3; ++i) {
        values_[i]->setText(ValueText(values[i]));
    }
}

void GSensorGraphPane::ClearValues() {
    for (QLabel* label : values_) {
        label->setText(kNoValue);
    }
    speedValue_->setText(kNoSpeed);
}

// Clicks on an empty graph are ignored, so no seek is sent before curves exist.
void GSensorGraphPane::SeekTo(double fraction) const {
    if (!curvesShown_) {
        return;
    }
    WriteLog(logline::kGraphSeekClick);
    session_.Seek(static_cast<float>(fraction));  // supersedes any seek still waiting
}

void GSensorGraphPane::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::black);
}

void GSensorGraphPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The graph fills the pane except an 11 px right margin and a 40 px bottom strip for the
    // labels. The max keeps the sizes from going negative on a tiny pane.
    graph_->setGeometry(0, 0, std::max(0, width() - 11), std::max(0, height() - 40));
    for (int i = 0; i < 3; ++i) {
        // The axes sit 150 px apart on a row 30 px above the bottom, each value 30 px right of its
        // name. For Y (i = 1), the name starts at x 170 and the value at x 200.
        names_[static_cast<std::size_t>(i)]->setGeometry(150 * i + 20, height() - 30, 60, 15);
        values_[static_cast<std::size_t>(i)]->setGeometry(150 * i + 50, height() - 30, 60, 15);
    }
}
