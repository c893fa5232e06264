// The Find box: its panel above the list, the opener of its results and the map's
// "Recordings here", wired to the window's load and messages.
#include "core/playback/playbacksession.h"
#include "gui/app/mainwindow.h"
#include "gui/panes/find/catalogueplace.h"
#include "gui/panes/find/findpanel.h"
#include "gui/panes/find/findresultopener.h"
#include "gui/panes/map/gpsmapcontrol.h"

// The Find panel gets a place picker: it asks the map pane for a point and hands the chosen
// latitude and longitude on as a catalogue::Place. A chosen result is opened by FindResultOpener,
// which loads its card through LoadSelection. The opener's failures are shown with ShowMessage,
// and the map's request for recordings near a point becomes a Find query.
void MainWindow::CreateFindBox() {
    findPanel_ = new FindPanel(
        findplace::DefaultCataloguePath(),
        [this](std::function<void(catalogue::Place)> answer) {
            return mapPane_->AskPlace(
                std::nullopt, [answer = std::move(answer)](double latitude, double longitude) {
                    answer({latitude, longitude});
                });
        },
        this);
    connect(findPanel_, &FindPanel::heightChanged, this, [this] {
        // Height changes that arrive before layoutReady_ is set cause no relayout.
        if (layoutReady_) {
            LayoutPanes();
        }
    });
    findOpener_ = new FindResultOpener(
        *session_, [this](const std::string& card) { return LoadSelection({}, {card}); }, this);
    connect(findPanel_, &FindPanel::resultChosen, findOpener_, &FindResultOpener::Open);
    connect(findOpener_, &FindResultOpener::failed, this, &MainWindow::ShowMessage);
    connect(mapPane_, &GPSMapControl::recordingsHereRequested, findPanel_,
            [this](double latitude, double longitude) {
                findPanel_->FindRecordingsNear({latitude, longitude});
            });
}
