#pragma once

#include "core/bus/listener.h"
#include "core/model/recordinginfo.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class CGraphStatic;
class PlaybackSession;
class QLabel;

// The G-sensor graph below the video: the current recording's X, Y and Z acceleration as three
// curves over the whole recording, and beneath them the values of the sample at the playback
// position. The curves are rebuilt for every newly opened recording, removed on stop and on a
// missing file, and kept at the end. A click on the curves seeks playback to that time.
//
// update() runs on the dispatcher: it hands the recording's samples, or the moment's values, to
// the GUI thread, where all drawing happens. The values follow every position shown, a seek while
// paused included.
class GSensorGraphPane : public QWidget, public IListener {
    Q_OBJECT

public:
    // The g at the plot's top edge above its middle: ±4.5 g fill the plot.
    static constexpr double kYRange = 9.0;

    // Registers on the session's bus; the graph starts empty (grid and scale only). A click seeks
    // through `session`.
    explicit GSensorGraphPane(PlaybackSession& session, QWidget* parent = nullptr);
    ~GSensorGraphPane() override;

    using QWidget::update;
    // Dispatcher thread only.
    void update(const bus::Notification& notification) override;

    // Removes the curves, leaving grid and scale. GUI thread.
    void ResetGraph();

    // GUI thread.
    CGraphStatic* graph() const { return graph_; }
    // The value labels of X, Y and Z.
    QLabel* valueLabel(int axis) const { return values_[static_cast<std::size_t>(axis)]; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A recording's samples as the curves need them, one vector per axis.
    struct Curves {
        std::array<std::vector<double>, 3> axes;
        bool empty() const { return axes[0].empty(); }
    };

    static Curves CurvesOf(const CRecordingInfo& recording);
    void ShowCurves(const Curves& curves);
    void ShowValues(const std::array<double, 3>& values);
    void ClearValues();
    void SeekTo(double fraction) const;

    PlaybackSession& session_;
    CGraphStatic* graph_;
    std::array<QLabel*, 3> names_{};
    std::array<QLabel*, 3> values_{};
    QLabel* speedName_ = nullptr;   // hidden
    QLabel* speedValue_ = nullptr;  // hidden; "- km/h" after a stop, an end and a new recording
    bool curvesShown_ = false;      // GUI thread
};
