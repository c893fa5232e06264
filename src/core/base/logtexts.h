/*
 * Holds the class name, method name and text of each fixed diagnostic log line as a compile-time
 * LogLine constant, grouped by the part of the viewer that writes it, so a writer names a constant
 * instead of spelling the strings again. Because each constant is inline constexpr in a header,
 * every file that includes it shares one object and no definition file is needed. Some lines pass
 * LogWriter::kLevelVerbose as a fourth value; the rest give only three and take the level LogLine
 * uses when none is given. kClickEnd is a bare text, not a LogLine, for the end of the player's
 * button actions.
 */
#pragma once

#include "core/base/logwriter.h"

#include <string_view>

// Every fixed line of the diagnostic log: the class and method names it carries and its text.
// Support staff and older tools read these logs, so the texts stay exactly as they are, their
// spelling and trailing spaces included; the names are those of the viewer's original design,
// not necessarily those of the code that writes them today. A line with an empty text gets its
// text when it is written (a path, a system report, an error).
namespace logline {

// The main window (the original design's dialog class).
inline constexpr LogLine kLogStart{"CKorvaneViewerNewDlg", "OnInitDialog", "Log Start!"};
// Shares class and method with kLogStart and kMainWindowSystem, so in the log these three lines
// differ only in their texts.
inline constexpr LogLine kMainWindowInit{"CKorvaneViewerNewDlg", "OnInitDialog",
                                         "KorvaneViewerDlg Init"};
// The third OnInitDialog line; with an empty text it carries only these names until the writer
// supplies the system report.
inline constexpr LogLine kMainWindowSystem{"CKorvaneViewerNewDlg", "OnInitDialog", ""};
// The text holds its own newline after "Log End"; it belongs to the fixed bytes of the line, and
// dropping it changes what the log file holds.
inline constexpr LogLine kLogEnd{"CKorvaneViewerNewDlg", "OnClose", "Log End\n"};
// Filed under the class name Common and method GetFileNames rather than a window class; the text
// is empty.
inline constexpr LogLine kCardFile{"Common", "GetFileNames", ""};
// This and kOpenChosen share class and method and differ only in text: "Video Open Button Click"
// against "Video Data".
inline constexpr LogLine kOpenClick{"CKorvaneViewerNewDlg", "OnBnClickedOpenVideoBtn",
                                    "Video Open Button Click"};
inline constexpr LogLine kOpenChosen{"CKorvaneViewerNewDlg", "OnBnClickedOpenVideoBtn",
                                     "Video Data"};
// The drop's start and end lines share class and method, so only the texts "start" and "end" mark
// the two edges of one drop.
inline constexpr LogLine kDropStart{"CKorvaneViewerNewDlg", "OnDropFiles", "Drop Files start"};
inline constexpr LogLine kDropEnd{"CKorvaneViewerNewDlg", "OnDropFiles", "Drop Files end"};
// From here to kMinimizeEnd each main-window button has a Click line and an end line with the same
// class and method.
inline constexpr LogLine kSettingsClick{"CKorvaneViewerNewDlg", "OnBnClickedOptionBtn",
                                        "Video Option Button Click"};
inline constexpr LogLine kSettingsEnd{"CKorvaneViewerNewDlg", "OnBnClickedOptionBtn",
                                      "Video Option end"};
inline constexpr LogLine kSaveRangeClick{"CKorvaneViewerNewDlg", "OnBnClickedVideoRecordBtn",
                                         "Video Record Button Click"};
inline constexpr LogLine kSaveRangeEnd{"CKorvaneViewerNewDlg", "OnBnClickedVideoRecordBtn",
                                       "Video Record end"};
inline constexpr LogLine kAboutClick{"CKorvaneViewerNewDlg", "OnBnClickedHelpBtn",
                                     "Video Help Button Click"};
inline constexpr LogLine kAboutEnd{"CKorvaneViewerNewDlg", "OnBnClickedHelpBtn", "Video Help end"};
inline constexpr LogLine kCaptureStillsClick{"CKorvaneViewerNewDlg", "OnBnClickedVideoCaptureBtn",
                                             "Video Capture Button Click"};
inline constexpr LogLine kCaptureStillsEnd{"CKorvaneViewerNewDlg", "OnBnClickedVideoCaptureBtn",
                                           "Video Capture end"};
inline constexpr LogLine kPrintClick{"CKorvaneViewerNewDlg", "OnBnClickedPrintBtn",
                                     "Video Print Button Click"};
// Its "print" is lower case, unlike the "Print" of kPrintClick; the text is kept exactly in that
// form.
inline constexpr LogLine kPrintEnd{"CKorvaneViewerNewDlg", "OnBnClickedPrintBtn",
                                   "Video print end"};
inline constexpr LogLine kMaximizeClick{"CKorvaneViewerNewDlg", "OnBnClickedVideoMaximizeBtn",
                                        "Video Maximize Button Click"};
inline constexpr LogLine kMaximizeEnd{"CKorvaneViewerNewDlg", "OnBnClickedVideoMaximizeBtn",
                                      "Video Maximize end"};
inline constexpr LogLine kMinimizeClick{"CKorvaneViewerNewDlg", "OnBnClickedVideoMinimizeBtn",
                                        "Video Minimize Button Click"};
inline constexpr LogLine kMinimizeEnd{"CKorvaneViewerNewDlg", "OnBnClickedVideoMinimizeBtn",
                                      "Video Minimize end"};

// The recording list and its GPS export.
inline constexpr LogLine kListCreate{"VideoListControl", "VideoListControl", "create"};
// The double click and its end line share class and method; the end line's text is just "end".
inline constexpr LogLine kListDoubleClick{"VideoListControl", "OnNMDblclkVideolist",
                                          "List Item Duble Click"};
inline constexpr LogLine kListDoubleClickEnd{"VideoListControl", "OnNMDblclkVideolist", "end"};
// Logged by the list under VideoListControl, while the export itself writes its lines under
// GpsTrackExporter.
inline constexpr LogLine kListGpsExport{"VideoListControl", "OnExportGpsTrack", "GPS Track Export"};
inline constexpr LogLine kGpsExportStart{"GpsTrackExporter", "Start", "GPS track export start"};
// The end and failure lines share class GpsTrackExporter and method Report and differ only in
// text.
inline constexpr LogLine kGpsExportEnd{"GpsTrackExporter", "Report", "GPS track export end"};
inline constexpr LogLine kGpsExportFailed{"GpsTrackExporter", "Report", "GPS track export failed"};

// The map pane and its page.
inline constexpr LogLine kMapCreate{"GPSMapControl", "GPSMapControl", "GPSMapControl Create"};
// Same text as kMapCreate; the two are told apart only by method, OnInitDialog against
// GPSMapControl.
inline constexpr LogLine kMapInit{"GPSMapControl", "OnInitDialog", "GPSMapControl Create"};
inline constexpr LogLine kMapPopupClick{"GPSMapControl", "OnBnClickedPopup", "Popup Click"};
inline constexpr LogLine kMapPopupEnd{"GPSMapControl", "OnBnClickedPopup", "Popup end"};
// Empty text under method MapPage, filled with the page's message when written.
inline constexpr LogLine kMapPageMessage{"GPSMapControl", "MapPage", ""};

// The player pane. Its buttons log "Click" when their action starts and kClickEnd when it ends.
inline constexpr LogLine kPlayerCreate{"CVideoPlayerPane", "OnInitDialog", "create"};
// The pane's set-up lines from here to kPlayerLabelInit give no level, unlike most update and
// label lines below.
inline constexpr LogLine kPlayerSliderInit{"CVideoPlayerPane", "initSliderUi", "Slider Ui Init"};
inline constexpr LogLine kPlayerButtonInit{"CVideoPlayerPane", "initButtonUi", "Button Ui Init"};
inline constexpr LogLine kPlayerAdjustButtonInit{"CVideoPlayerPane",
                                                 "initSpeedAndBrightnessAndVolumeButtonUi",
                                                 "Speed Birghtness Volume Button Ui Init"};
inline constexpr LogLine kPlayerLabelInit{"CVideoPlayerPane", "initLabelUi", "Label Ui Init"};
// The first player line given LogWriter::kLevelVerbose explicitly.
inline constexpr LogLine kPlayerMinimizeClick{
    "CVideoPlayerPane", "OnBnClickedVideoMinimizeImageBtn", "Click", LogWriter::kLevelVerbose};
// The update lines that follow all use method update, and their texts name the message the pane
// received.
inline constexpr LogLine kPlayerHeardOpened{"CVideoPlayerPane", "update", "VIDEO_FILES_OPENED Msg",
                                            LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerHeardPause{"CVideoPlayerPane", "update", "VIDEO_PAUSE Msg",
                                           LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerHeardStop{"CVideoPlayerPane", "update", "VIDEO_STOP Msg",
                                          LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerHeardEnd{"CVideoPlayerPane", "update", "VIDEO_END_REACHED Msg",
                                         LogWriter::kLevelVerbose};
// One line stands for three messages: previous, new play and next all log this same text.
inline constexpr LogLine kPlayerHeardStart{"CVideoPlayerPane", "update",
                                           "VIDEO_PREVIOUS NEW_VIDEO_PLAY VIDEO_NEXT Msg",
                                           LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerHeardMetadata{
    "CVideoPlayerPane", "update", "VIDEO_METADATA_CREATED Msg", LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerHeardPosition{
    "CVideoPlayerPane", "update", "VIDEO_FRAME_POSITION_CHANGED Msg", LogWriter::kLevelVerbose};
// Verbose like the other update lines; its text carries the full message name.
inline constexpr LogLine kPlayerHeardScanInterval{
    "CVideoPlayerPane", "update", "VIDEO_FRAME_POSITION_SLIDER_INTERVAL_VALUE_CHANGED Msg",
    LogWriter::kLevelVerbose};
// The four label lines are verbose and each names its own setter as method.
inline constexpr LogLine kPlayerTotalTime{"CVideoPlayerPane", "SetVideoTotalTimeLabel",
                                          "Video Total Time Label", LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerCreatedDate{"CVideoPlayerPane", "SetVideoCreatedDateLabel",
                                            "Video Create Date Label", LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerCreatedTime{"CVideoPlayerPane", "SetVideoCreatedTimeLabel",
                                            "Video Create Time Label", LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerCurrentTime{"CVideoPlayerPane", "SetVideoCurrentTimeLabel",
                                            "Video Current Time Label", LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerChannelButtonsShown{
    "CVideoPlayerPane", "ShowOrHideChannelBtn", "Channel Button Ui Show", LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerSpeedImage{"CVideoPlayerPane", "SetSpeedImage", "Speed Image",
                                           LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerChannelButtonInit{
    "CVideoPlayerPane", "InitChannelBtnUI", "Channel Button UI Init", LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerChannelButtonImages{"CVideoPlayerPane", "SetChannelBtnBitmaps",
                                                    "Channel Button UI", LogWriter::kLevelVerbose};
// Between verbose lines, this and kPlayerButtonImages give no level and so take LogLine's own.
inline constexpr LogLine kPlayerEnableButtons{"CVideoPlayerPane", "EnableVideoButtonUi",
                                              "Enable Video Button Ui"};
inline constexpr LogLine kPlayerButtonImages{"CVideoPlayerPane", "SetVideoButtonUiImage",
                                             "Video Button Ui Enable Setting"};
inline constexpr LogLine kPlayerEnableSlider{"CVideoPlayerPane", "EnablePlayerSliderUi",
                                             "Player Slider Enable", LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerSpeedDisplayInit{"CVideoPlayerPane", "InitImage", "Speed Ui Init",
                                                 LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerSpeedDisplayUpdate{"CVideoPlayerPane", "UpdateSpeedImage",
                                                   "Speed Ui Update", LogWriter::kLevelVerbose};
// The text ends with a space, kept as part of the fixed text; the brightness and volume slider
// lines end the same way.
inline constexpr LogLine kPlayerRateSlider{"CVideoPlayerPane",
                                           "ChangeVideoPlaySpeedFromSpeedSlider", "Speed Slider ",
                                           LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerBrightnessSlider{"CVideoPlayerPane",
                                                 "ChangeVideoBrightnessFromBrightnessSlider",
                                                 "Brightness Slider ", LogWriter::kLevelVerbose};
inline constexpr LogLine kPlayerVolumeSlider{"CVideoPlayerPane",
                                             "ChangeVideoVolumeFromVolumeSlider", "Volume Slider ",
                                             LogWriter::kLevelVerbose};
// The button lines from here to kMuteClick all have the text "Click", so only the method names
// which button was pressed.
inline constexpr LogLine kPlayClick{"CVideoPlayerPane", "OnBnClickedPlayBtn", "Click"};
inline constexpr LogLine kPreviousClick{"CVideoPlayerPane", "OnBnClickedPreviousBtn", "Click"};
inline constexpr LogLine kNextClick{"CVideoPlayerPane", "OnBnClickedNextBtn", "Click"};
inline constexpr LogLine kRewindClick{"CVideoPlayerPane", "OnBnClickedRewindBtn", "Click"};
inline constexpr LogLine kForwardClick{"CVideoPlayerPane", "OnBnClickedForwardBtn", "Click"};
inline constexpr LogLine kFirstChannelClick{"CVideoPlayerPane", "OnBnClickedFirstChannelVideoBtn",
                                            "Click"};
// Same class as kFirstChannelClick, told apart by method only.
inline constexpr LogLine kSecondChannelClick{"CVideoPlayerPane", "OnBnClickedSecondChannelVideoBtn",
                                             "Click"};
inline constexpr LogLine kAllChannelsClick{"CVideoPlayerPane", "OnBnClickedAllChannelVideoBtn",
                                           "Click"};
inline constexpr LogLine kRateDefaultClick{"CVideoPlayerPane", "OnBnClickedSpeedDefaultBtn",
                                           "Click"};
inline constexpr LogLine kBrightnessDefaultClick{"CVideoPlayerPane",
                                                 "OnBnClickedBrightnessDefaultBtn", "Click"};
// The last of the player's "Click" lines.
inline constexpr LogLine kMuteClick{"CVideoPlayerPane", "OnBnClickedMuteBtn", "Click"};

// The G-sensor graph (the original design's class name).
inline constexpr LogLine kGraphCreate{"GyroscopeGraphControl", "GyroscopeGraphControl", "create"};
// Create and Init share the method name GyroscopeGraphControl, equal to the class name, and differ
// only in text.
inline constexpr LogLine kGraphInit{"GyroscopeGraphControl", "GyroscopeGraphControl", "Init"};
// A click on the graph logs under method SeekTo with the same "Click" text the player buttons use.
inline constexpr LogLine kGraphSeekClick{"GyroscopeGraphControl", "SeekTo", "Click"};

// The channel panes, and what the playback session writes in their names.
inline constexpr LogLine kFirstChannelInit{"CFirstChannelVideoPane", "OnInitDialog",
                                           "CFirstChannelVideoPane Init"};
// The text repeats the method name, PlayVideo.
inline constexpr LogLine kFirstChannelPlay{"CFirstChannelVideoPane", "PlayVideo", "PlayVideo"};
inline constexpr LogLine kSecondChannelCreate{"CSecondChannelVideoPane", "CSecondChannelVideoPane",
                                              "create"};
// Same class as kSecondChannelCreate; method and text both differ.
inline constexpr LogLine kSecondChannelInit{"CSecondChannelVideoPane", "OnInitDialog", "init"};
inline constexpr LogLine kSecondChannelPlayerInit{"CSecondChannelVideoPane", "initVideoPlayer",
                                                  "init Video player"};
// This and the update lines after it end their texts with a space after "msg", kept as part of the
// fixed text.
inline constexpr LogLine kSecondChannelStart{"CSecondChannelVideoPane", "update",
                                             "NEW_VIDEO_PLAY VIDEO_PREVIOUS VIDEO_NEXT msg "};
inline constexpr LogLine kSecondChannelStop{"CSecondChannelVideoPane", "update", "VIDEO_STOP msg "};
inline constexpr LogLine kSecondChannelPlay{"CSecondChannelVideoPane", "update", "VIDEO_PLAY msg "};
// Method "UPDATE" is in upper case, unlike the other second-channel lines' "update"; it stays as
// written, so searching the log by method must match case.
inline constexpr LogLine kSecondChannelPlayActive{"CSecondChannelVideoPane", "UPDATE",
                                                  "VIDEO_PLAY msg Second Video Channel play true"};
inline constexpr LogLine kSecondChannelPause{"CSecondChannelVideoPane", "update",
                                             "VIDEO_PAUSE msg "};
inline constexpr LogLine kSecondChannelSeek{"CSecondChannelVideoPane", "update",
                                            "CHANGE_VIDEO_FRAME_POSITION msg "};
inline constexpr LogLine kSecondChannelRate{"CSecondChannelVideoPane", "update",
                                            "CHANGE_VIDEO_SPEED msg "};
inline constexpr LogLine kSecondChannelBrightness{"CSecondChannelVideoPane", "update",
                                                  "CHANGE_VIDEO_BRIGHTNESS msg "};
inline constexpr LogLine kSecondChannelSnapshot{"CSecondChannelVideoPane", "update",
                                                "CAPTURE_VIDEO_SNAPSHOT msg "};
inline constexpr LogLine kSecondChannelMetadata{"CSecondChannelVideoPane", "update",
                                                "VIDEO_METADATA_CREATED msg "};
// Logged under method SetCurrentVideoMedia rather than update.
inline constexpr LogLine kSecondChannelMedia{"CSecondChannelVideoPane", "SetCurrentVideoMedia",
                                             "Current Video Media"};

// The save dialog.
inline constexpr LogLine kSaveDialogPreviews{"CSaveVideoDialog", "InitVideoPanel",
                                             "video Panel Init"};
// Save dialog lines each carry a different method, so no two of them share a text or method.
inline constexpr LogLine kSaveDialogSaveClick{"CSaveVideoDialog", "OnBnClickedokbtn",
                                              "Save Button Click"};
// Logged under setOutputFileName when the dialog forms the output name.
inline constexpr LogLine kSaveDialogOutputName{"CSaveVideoDialog", "setOutputFileName",
                                               "Create Output FileName"};

// The skin's resources (the original design's library name).
inline constexpr LogLine kResourcesLoadFailed{"ResourceManager", "init",
                                              "KorvaneResource.dll Load fail"};
// The text ends in "= " with its space kept, so what follows it in the line is set off from the
// equals sign.
inline constexpr LogLine kIconAsked{"ResourceManager", "GetIcon", "ICon ID = "};
// This and the next two report a missing icon, bitmap or resource, each under its own method.
inline constexpr LogLine kIconMissing{"ResourceManager", "GetIcon", "ICon NULL"};
inline constexpr LogLine kBitmapMissing{"ResourceManager", "GetBitmap", "Bitmap NULL"};
inline constexpr LogLine kResourceMissing{"ResourceManager", "GetRes", "Resource NULL"};

// The metadata reader.
inline constexpr LogLine kMetadataParseStart{"MP4FileLoader", "GetMetadataFromMP4File",
                                             "Meta Data Parse Start!"};
// Closes the pair opened by kMetadataParseStart, with the same class and method.
inline constexpr LogLine kMetadataParseEnd{"MP4FileLoader", "GetMetadataFromMP4File",
                                           "Meta Data Parse end!"};

// The media engine's library calls.
inline constexpr LogLine kEngineUnavailable{"VlcFunctionExecutor", "GetInstance", ""};
// The engine lines use the library's function names as their method names, all under class
// VlcFunctionExecutor.
inline constexpr LogLine kVlcPlay{"VlcFunctionExecutor", "libvlc_media_player_play",
                                  "Media Player Play"};
inline constexpr LogLine kVlcStop{"VlcFunctionExecutor", "libvlc_media_player_stop",
                                  "Media Player Stop"};
inline constexpr LogLine kVlcSetWindow{"VlcFunctionExecutor", "libvlc_media_player_set_hwnd",
                                       "Media Player Set Hwnd"};
inline constexpr LogLine kVlcSetMedia{"VlcFunctionExecutor", "libvlc_media_player_set_media",
                                      "Media Player Set Media"};
inline constexpr LogLine kVlcSetPause{"VlcFunctionExecutor", "libvlc_media_player_set_pause",
                                      "Media Player Set Pause"};
inline constexpr LogLine kVlcIsPlaying{"VlcFunctionExecutor", "libvlc_media_player_is_playing",
                                       "Media Player is Playing"};
// The event manager and event attach lines are logged separately.
inline constexpr LogLine kVlcEventManager{"VlcFunctionExecutor",
                                          "libvlc_media_player_event_manager", "Event Manager"};
inline constexpr LogLine kVlcEventAttach{"VlcFunctionExecutor", "libvlc_event_attach",
                                         "Event Attach"};
inline constexpr LogLine kVlcSetVolume{"VlcFunctionExecutor", "libvlc_audio_set_volume",
                                       "Audio Set Volume"};
inline constexpr LogLine kVlcSetRate{"VlcFunctionExecutor", "libvlc_media_player_set_rate",
                                     "Media Player Set Rate"};
inline constexpr LogLine kVlcSetPosition{"VlcFunctionExecutor", "libvlc_media_player_set_position",
                                         "Media Player Set Position"};
// Its text is "Set Track" without the "Media Player" prefix the playback calls use.
inline constexpr LogLine kVlcSetTrack{"VlcFunctionExecutor", "libvlc_video_set_track", "Set Track"};
inline constexpr LogLine kVlcSnapshot{"VlcFunctionExecutor", "libvlc_video_take_snapshot",
                                      "Snap Shot"};
// The last engine line; its method is the library's aspect-ratio function.
inline constexpr LogLine kVlcSetAspectRatio{"VlcFunctionExecutor", "libvlc_video_set_aspect_ratio",
                                            "Set Aspect Ratio"};

// What a button's line says when its action has ended.
inline constexpr std::string_view kClickEnd = "end";

}  // namespace logline
