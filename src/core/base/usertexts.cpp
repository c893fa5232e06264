/*
 * Maps each TextId to an English and a Korean user text through one constexpr table, ordered by id
 * so that a compile-time check can prove its order and a binary search can find a row. The display
 * language is a single process-wide atomic: it is read from the environment the first time anyone
 * asks for it, SetLanguage may replace it at any point, and Text(id) reads it again on every call.
 * A row whose English text is empty answers with its Korean text in either language, and an id
 * with no row answers with an empty string.
 */
#include "core/base/usertexts.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string_view>

namespace usertexts {
namespace {

// Sorted by number: the design's texts, then the viewer's own.
constexpr TextEntry kStringTable[] = {
    {TextId::About, "About", "정보"},
    {TextId::Event, "Event", "이벤트"},
    {TextId::Always, "Always", "상시"},
    {TextId::Default, "Default", "기본값"},
    {TextId::MuteRestore, "Mute/Restore", "음소거/복원"},
    {TextId::GeneralMode, "", "일반 모드"},
    {TextId::MotionDetectionMode, "", "움직임 감지 모드"},
    {TextId::NormalMode, "Nomal Mode", "일반 모드"},
    {TextId::CaptureMotionMode, "Capture Motion Mode", "움직임 감지 모드"},
    {TextId::IndexColumn, "Index", "번호"},
    {TextId::Date, "Date", "날짜"},
    {TextId::Time, "Time", "시간"},
    {TextId::TypeColumn, "Type", "유형"},
    {TextId::CheckNetwork,
     "Check your network. The map is not shown unless the network is connected.",
     "인터넷이 연결되어 있나 확인하십시오.\n지원 하는 맵이 나오지 않을 수 있습니다."},
    {TextId::DeveloperWebAddress, "https://www.korvane.com", "https://www.korvane.com"},
    {TextId::ImageCapture, "Image Capture", "화면캡쳐"},
    {TextId::VideoCapture, "Video Capture", "영상저장"},
    {TextId::Settings, "Settings", "환경설정"},
    {TextId::Print, "Print", "화면출력"},
    {TextId::Open, "Open", "열기"},
    {TextId::FullScreenMinimize, "Full Screen/Minimize:Alt+Enter", "전체/축소화면"},
    {TextId::Previous, "Previous", "이전"},
    {TextId::Rewind, "Rewind", "뒤로 감기"},
    {TextId::PlayPause, "Play/Pause", "재생/정지"},
    {TextId::FastForward, "Fast Forward", "앞으로 감기"},
    {TextId::Next, "Next", "다음"},
    {TextId::UnsupportedFileFormat, "The viewer does not support this file format.",
     "지정된 형식의 데이터만 읽을수 있습니다."},
    {TextId::SavePreferencesToCard, "Do you want to save the preference into SD memory?",
     "SD카드에도 저장하시겠습니까?"},
    {TextId::SelectFolder, "Select a Folder.", "폴더를 선택해주십시오."},
    {TextId::Path, "Path", "경로"},
    {TextId::PreferencesSaved, "Preference is saved.", "환경 설정 파일이 저장 되었습니다."},
    {TextId::NoLoadedVideo, "There is no loaded video. Select a video first.",
     "비디오를 선택해 주십시오."},
    {TextId::Warning, "Warning", "경고"},
    {TextId::ImageSavedOpenFolder,
     "Now, captured image is saved. Do you want to show the saved folder?",
     "캡쳐 화면이 저장 되었습니다.\n저장된 폴더를 여시겠습니까?"},
    {TextId::VideoSavedOpenFolder,
     "Now, captured video is saved. Do you wnat to show the saved folder?",
     "영상이 저장 되었습니다.\n저장된 폴더를 여시겠습니까?"},
    {TextId::NoVideoInPlaylist, "No video file in the playlist.", "파일을 선택해주십시오."},
    {TextId::High, "High", "상"},
    {TextId::Intermediate, "Intermediate", "중"},
    {TextId::Low, "Low", "하"},
    {TextId::SavedIn, "It is saved in", "에 저장되었습니다."},
    {TextId::OneChannelVideo, "One Channel Video.", "단일 채널 영상입니다."},
    {TextId::Information, "Information", "정보"},
    {TextId::RecordedTime, "Time", "촬영시간"},
    {TextId::ImpulseGSensor, "Impulse G-Sensor", "충격 센서"},
    {TextId::Speed, "Speed", "속도"},
    {TextId::Latitude, "Latitude", "위도"},
    {TextId::Longitude, "Longitude", "경도"},
    {TextId::DeveloperCompany, "Korvane Co., Ltd.", "Korvane Co., Ltd."},
    {TextId::ZoomIn, "Zoom in", "확대"},
    {TextId::ZoomOut, "Zoom out", "축소"},
    {TextId::NoGpsData, "No GPS Data", "GPS 데이터가 없습니다."},
    {TextId::InternetNotConnected, "Internet not connect", "인터넷이 연결되어있지 않습니다."},
    {TextId::PopupMap, "Popup map", "지도 팝업"},
    {TextId::FilePathLabel, "File Path", "파일 경로"},
    {TextId::ImpulseLabel, "Impulse", "충격량"},
    {TextId::VideoLabel, "Video", "비디오"},
    {TextId::TimeLabel, "Time", "시간"},
    {TextId::AudioLabel, "Audio", "오디오"},
    {TextId::SavedFolderLabel, "Saved Folder", "저장 위치"},
    {TextId::ScanIntervalLabel, "Scan Interval", "영상 간격"},
    {TextId::ProductName, "Korvane", "Korvane"},
    {TextId::Viewer, "Viewer", "뷰어"},
    {TextId::PlaybackSpeed, "Speed", "재생 속도"},
    {TextId::Brightness, "Brightness", "밝기"},
    {TextId::Volume, "Volume", "음량"},
    {TextId::NotMp4File, "Not mp4 type file.", "mp4 형식의 데이터만 읽을 수 있습니다."},
    {TextId::Parking, "Parking", "주차 상시"},
    {TextId::SelectedItem, "Selected Item :", "선택된 파일 :"},
    {TextId::Ok, "OK", "확인"},
    {TextId::VelmarSetting, "Velmar Setting", "Velmar 설정"},
    {TextId::CouldNotFindFile, "Could Not Find File.", "파일을 찾을 수 없습니다."},
    {TextId::ConfirmFormat, "Are you want to format?", "포맷 하시겠습니까?"},
    {TextId::SelectDrive, "Select Drive", "드라이브 선택"},
    {TextId::DefaultSpeed, "Default Speed", "재생 속도 기본값"},
    {TextId::DefaultBrightness, "Default Brightness", "밝기 기본값"},
    {TextId::PleaseSelectDrive, "Selected Drive", "드라이브를 선택해주십시오."},
    {TextId::CannotReadMp4File, "No Read MP4 File", "파일을 읽을 수 없습니다."},
    {TextId::NotAviFile, "Not avi type file.", "avi 형식의 데이터만 읽을 수 있습니다."},
    {TextId::VideoFileNotFound, "Video File Not Found.", "비디오 파일을 찾을 수 없습니다."},
    {TextId::ParkingMotion, "", "주차 모션"},
    {TextId::Exit, "", "종료"},
    {TextId::CustomerCompany, "Korvane", "Korvane"},
    {TextId::Maximize, "Maximize", "최대화/최소화"},
    {TextId::Minimize, "Minimize", "최소화"},
    {TextId::Close, "Close", "닫기"},
    {TextId::ParkingMode, "Parking Mode", "주차 모드"},

    // The viewer's own texts (textid.h), from 10000 on.
    // The main window's "&File" menu.
    {TextId::MenuFile, "&File", "파일(&F)"},
    {TextId::MenuFileOpen, "File Open (ctrl+o)", "파일 열기 (ctrl+o)"},
    {TextId::MenuPrintPreview, "Print Preview", "인쇄 미리보기"},
    {TextId::MenuPlayPause, "Play/Pause (space)", "재생/정지 (space)"},
    {TextId::MenuPrevious, "Pevious (Page Up)", "이전 (Page Up)"},
    {TextId::MenuNext, "Next (Page Down)", "다음 (Page Down)"},
    {TextId::MenuDarker, "Not Bright", "어둡게"},
    {TextId::MenuBrighter, "Bright", "밝게"},
    {TextId::MenuDefaultBrightness, "Default (b)", "기본값 (b)"},
    {TextId::MenuFaster, "Fast", "빠르게"},
    {TextId::MenuSlower, "Slow", "느리게"},
    {TextId::MenuDefaultSpeed, "Default (s)", "기본값 (s)"},
    {TextId::MenuVolumeUp, "Volume Up (Up Key)", "소리 크게 (Up Key)"},
    {TextId::MenuVolumeDown, "Volume Down (Down Key)", "소리 작게 (Down Key)"},
    {TextId::MenuMute, "Mute (m)", "음소거 (m)"},
    {TextId::MenuExportIncidentPackage, "Export Incident Package…", "사고 자료 내보내기…"},
    // Image capture.
    {TextId::ImageFolderReadOnly, "The image could not be saved. This folder is read-only:\n%1",
     "화면을 저장하지 못하였습니다. 이 폴더는 읽기 전용입니다:\n%1"},
    {TextId::ImageNotArrived, "The image could not be saved. No picture arrived for:\n%1",
     "화면을 저장하지 못하였습니다. 다음 파일이 만들어지지 않았습니다:\n%1"},
    {TextId::Yes, "Yes", "예"},
    {TextId::No, "No", "아니요"},
    {TextId::FolderNotOpened, "The folder could not be opened:\n%1",
     "폴더를 열지 못하였습니다:\n%1"},
    {TextId::ImageFolderMissing,
     "The image could not be saved. This folder does not exist and cannot be created:\n%1",
     "화면을 저장하지 못하였습니다. 이 폴더가 없고 만들 수도 없습니다:\n%1"},
    {TextId::ImageFolderIsAFile,
     "The image could not be saved. A file is in the place of this folder:\n%1",
     "화면을 저장하지 못하였습니다. 이 폴더 자리에 파일이 있습니다:\n%1"},
    {TextId::ImageFolderDiskFull,
     "The image could not be saved. The disk of this folder is full:\n%1",
     "화면을 저장하지 못하였습니다. 이 폴더의 디스크가 가득 찼습니다:\n%1"},
    // The printed report, its PDF file and the preview window.
    {TextId::ChannelPictureMissing,
     "The picture of channel %1 could not be taken. The report goes without it.",
     "채널 %1 화면을 가져오지 못하였습니다. 이 화면 없이 출력합니다."},
    {TextId::PrinterNotStarted, "The printer could not be started.",
     "프린터를 시작하지 못하였습니다."},
    {TextId::PageNotPrinted, "A page could not be printed.", "페이지를 출력하지 못하였습니다."},
    {TextId::PdfNoTemporaryFolder, "No temporary folder is available for the PDF file.",
     "PDF 파일을 만들 임시 폴더가 없습니다."},
    {TextId::PdfNotMade, "The PDF file could not be made.", "PDF 파일을 만들지 못하였습니다."},
    {TextId::PdfNotSaved, "The PDF file could not be saved:\n%1",
     "PDF 파일을 저장하지 못하였습니다:\n%1"},
    {TextId::PreviewPages, "Pages", "페이지"},
    {TextId::PreviewPrint, "Print…", "인쇄…"},
    {TextId::PreviewSaveAsPdf, "Save as PDF…", "PDF로 저장…"},
    {TextId::PreviewPreviousPage, "Previous Page", "이전 페이지"},
    {TextId::PreviewNextPage, "Next Page", "다음 페이지"},
    {TextId::PreviewOnePage, "One Page", "한 페이지"},
    {TextId::PreviewTwoPages, "Two Pages", "두 페이지"},
    {TextId::SaveAsPdfTitle, "Save as PDF", "PDF로 저장"},
    {TextId::PdfFileFilter, "PDF files (*.pdf)", "PDF 파일 (*.pdf)"},
    {TextId::SavedAsPdf, "Saved as %1", "저장되었습니다: %1"},
    // The list pane and its GPS track export.
    {TextId::VideoListCaption, "Video List", "재생 목록"},
    {TextId::AllFilter, "All", "전체"},
    {TextId::ParkingFilter, "Parking", "주차"},
    {TextId::MenuExportGpsTrack, "Export GPS Track…", "GPS 경로 내보내기…"},
    {TextId::ExportGpsTrackTitle, "Export GPS Track", "GPS 경로 내보내기"},
    {TextId::GpsTrackSaved, "The GPS track was saved.", "GPS 경로를 저장하였습니다."},
    {TextId::GpsTrackLeftOut, "Left out: %1", "제외됨: %1"},
    {TextId::GpsTrackWithoutGps, "Recordings without GPS data: %1", "GPS 정보가 없는 영상: %1"},
    {TextId::GpsTrackNotSaved, "The GPS track could not be saved.",
     "GPS 경로를 저장하지 못하였습니다."},
    // The map pane.
    {TextId::MapCaption, "Map", "지도"},
    {TextId::LatitudeCaption, "Latitude :", "위도 :"},
    {TextId::LongitudeCaption, "Longitude :", "경도 :"},
    // The player pane and the G-sensor graph pane.
    {TextId::PlaybackPosition, "Position", "재생 위치"},
    {TextId::FirstChannel, "CH1", "전방"},
    {TextId::SecondChannel, "CH2", "후방"},
    {TextId::AllChannels, "ALL", "모두"},
    {TextId::SpanCaption, "Span:", "영상 시간:"},
    {TextId::CurrentTime, "Current time", "현재 시간"},
    {TextId::TotalTime, "Total time", "전체 시간"},
    {TextId::RateCaption, "Play Speed: ", "재생 속도:"},
    {TextId::PlaybackRate, "Playback rate", "재생 배속"},
    {TextId::DateCaption, "Date Time: ", "촬영 일시:"},
    {TextId::VehicleSpeed, "Vehicle speed", "차량 속도"},
    {TextId::GraphSpeedCaption, "Speed :", "속도 :"},
    // The Open dialog (Cancel also in the save time range dialog).
    {TextId::Places, "Places", "위치"},
    {TextId::ParentFolder, "Up", "상위 폴더"},
    {TextId::FolderContents, "Folder contents", "폴더 내용"},
    {TextId::Cancel, "Cancel", "취소"},
    {TextId::Home, "Home", "홈"},
    {TextId::Desktop, "Desktop", "바탕 화면"},
    {TextId::Computer, "Computer", "내 컴퓨터"},
    {TextId::NameColumn, "Name", "이름"},
    // The settings dialog (its Date, Time and Default are the numbered texts).
    {TextId::SettingsTitle, "Setting", "환경설정"},
    {TextId::VoiceSettingsGroup, "Voice Settings", "기록모드 설정"},
    {TextId::RecordVideo, "Video", "영상"},
    {TextId::RecordVoiceAndVideo, "Voice + Video", "음성 + 영상"},
    {TextId::SavedFolderGroup, "Saved Folder Settings", "저장 폴더 위치 설정"},
    {TextId::CaptureFolderHint, "Set the folder for saving capated images",
     "캡쳐 이미지 저장 폴더를 설정합니다."},
    {TextId::SearchFolder, "Search", "찾기"},
    {TextId::FolderPath, "Folder Path", "폴더"},
    {TextId::GmtGroup, "GMT Setting", "시간 설정"},
    {TextId::Gmt, "GMT", "표준시"},
    {TextId::TimeSettingsGroup, "Time Settings", "Korvane 시간 설정"},
    {TextId::SetClockHint, "Set the current time of Korvane.", "Korvane의 시간을 설정합니다."},
    {TextId::FormatCard, "Format", "포맷"},
    {TextId::Drive, "Drive", "드라이브"},
    {TextId::SaveSettings, "Save", "저장"},
    {TextId::LeaveSettings, "Cancel", "나가기"},
    {TextId::ShockSensitivityGroup, "Shock Sensitivity Settings", "민감도 설정"},
    {TextId::ShockAxes, "X, Y, Z", "X, Y, Z"},
    {TextId::Insensitive, "Insensitive", "둔감"},
    {TextId::Sensitive, "Sensitive", "민감"},
    {TextId::AudioSettingsGroup, "Audio Settings", "소리 설정"},
    {TextId::SpeakerVolume, "Sound Setting", "스피커 조절"},
    {TextId::Quieter, "Down", "작게"},
    {TextId::Louder, "Up", "크게"},
    {TextId::ParkingModeGroup, "Parking Mode Settings", "주차모드 설정"},
    {TextId::ParkingModeDelay, "Parking Mode", "주차모드 진입시간"},
    {TextId::ZeroMinutes, "0Min", "0분"},
    {TextId::FiveMinutes, "5Min", "5분"},
    {TextId::TenMinutes, "10Min", "10분"},
    {TextId::FifteenMinutes, "15Min", "15분"},
    {TextId::TwentyMinutes, "20Min", "20분"},
    {TextId::ThirtyMinutes, "30Min", "30분"},
    {TextId::SettingsNotSaved, "The settings could not be saved on the card.",
     "설정을 카드에 저장하지 못하였습니다."},
    {TextId::NoDiskUtility,
     "No disk utility for formatting is installed. Install GNOME Disks (gnome-disks) to format the "
     "card from here.",
     "포맷에 사용할 디스크 유틸리티가 설치되어 있지 않습니다. GNOME 디스크(gnome-disks)를 "
     "설치하십시오."},
    {TextId::DiskUtilityNotOpened, "The disk utility could not be opened for this drive.",
     "이 드라이브에 대해 디스크 유틸리티를 실행하지 못하였습니다."},
    // The loading notice.
    {TextId::LoadingTitle, "Loading...", "불러오는 중..."},
    {TextId::OpeningFiles, "Opening the files.", "파일을 열고 있습니다."},
    {TextId::PleaseWait, "Please wait a moment.", "잠시만 기다려 주시길 바랍니다."},
    {TextId::LoadingMayTakeLonger, "※ Depending on the SD card's size this may take longer.",
     "※ SD 카드 용량에 따라 시간이 지연될 수 있습니다."},
    {TextId::RecordingsRead, "Recordings read: %1", "읽은 영상: %1"},
    // The save time range dialog.
    {TextId::SaveRangeTitle, "Recording Video", "영상 저장"},
    {TextId::StartTime, "Start Time", "시작 시간"},
    {TextId::EndTime, "End Time", "종료 시간"},
    {TextId::MetadataNotSaved, "Meta data is not stored when saving the video.",
     "영상 저장 시 메타 데이터는 저장되지 않습니다."},
    {TextId::RecordingTime, "Recording Time", "녹화 시간"},
    // The Export Video dialog and its commands.
    {TextId::MenuExportVideo, "Export Video…", "동영상 내보내기…"},
    {TextId::ExportVideoTitle, "Export Video", "동영상 내보내기"},
    {TextId::ExportLayout, "Layout", "화면 배치"},
    {TextId::LayoutFront, "Front camera", "전방 카메라"},
    {TextId::LayoutRear, "Rear camera", "후방 카메라"},
    {TextId::LayoutSideBySide, "Side by side", "좌우로 나란히"},
    {TextId::LayoutStacked, "Stacked", "위아래로"},
    {TextId::LayoutPip, "Picture in picture", "화면 속 화면"},
    {TextId::InsetCorner, "Inset corner", "작은 화면 위치"},
    {TextId::CornerTopLeft, "Top left", "왼쪽 위"},
    {TextId::CornerTopRight, "Top right", "오른쪽 위"},
    {TextId::CornerBottomLeft, "Bottom left", "왼쪽 아래"},
    {TextId::CornerBottomRight, "Bottom right", "오른쪽 아래"},
    {TextId::OverlayGroup, "Drawn in", "표시 항목"},
    {TextId::OverlayTime, "Date and time", "날짜와 시간"},
    {TextId::OverlaySpeed, "Speed", "속도"},
    {TextId::OverlayPlace, "Latitude and longitude", "위도와 경도"},
    {TextId::OverlayGForce, "G-force", "G 센서"},
    {TextId::OverlayRoute, "Route", "경로"},
    {TextId::SpeedUnit, "Speed unit", "속도 단위"},
    {TextId::RangeFrom, "From second", "시작 (초)"},
    {TextId::RangeTo, "To second", "끝 (초)"},
    {TextId::ExportButton, "Export…", "내보내기…"},
    {TextId::VideoExported, "The video was exported.", "동영상을 내보냈습니다."},
    {TextId::VideoNotExported, "The video could not be exported.",
     "동영상을 내보내지 못하였습니다."},
    {TextId::VideoFileFilter, "MP4 video (*.mp4)", "MP4 동영상 (*.mp4)"},
    {TextId::PreviewUnavailable, "No preview: %1", "미리보기 없음: %1"},
    {TextId::IncidentPackageTitle, "Export Incident Package", "사고 자료 내보내기"},
    {TextId::IncidentFrom, "From", "시작"},
    {TextId::IncidentTo, "To", "끝"},
    {TextId::IncidentFolder, "Save in", "저장 위치"},
    {TextId::IncidentChooseFolder, "Choose…", "선택…"},
    {TextId::IncidentMaking, "Making the incident package…", "사고 자료를 만드는 중입니다…"},
    {TextId::IncidentMade, "The incident package is in\n%1\n\nOpen its folder?",
     "사고 자료를 저장했습니다:\n%1\n\n폴더를 여시겠습니까?"},
    {TextId::IncidentNotMade, "The incident package was not made: %1",
     "사고 자료를 만들지 못했습니다: %1"},
    {TextId::IncidentNoRecording, "No recording overlaps this range.",
     "이 구간에 해당하는 영상이 없습니다."},
    {TextId::IncidentCancelled, "The incident package was cancelled; nothing was written.",
     "사고 자료 만들기를 취소했습니다. 아무것도 저장하지 않았습니다."},
    {TextId::IncidentRangeEmpty, "The range ends before it starts.",
     "구간의 끝이 시작보다 앞섭니다."},
    {TextId::IncidentNoReport, "The package goes without the printed report: %1",
     "인쇄 보고서 없이 저장합니다: %1"},
    {TextId::SummaryHeading, "4. Incident summary", "4. 사고 요약"},
    {TextId::SummaryRangeLocal, "Range on the recorder's clock: %1 to %2",
     "블랙박스 시계 기준 구간: %1 ~ %2"},
    {TextId::SummaryRangeUtc, "Range in UTC from GPS: %1 to %2", "GPS 기준 UTC 구간: %1 ~ %2"},
    {TextId::SummaryClockOffset, "Recorder clock's offset from GPS time: %1",
     "블랙박스 시계와 GPS 시간의 차이: %1"},
    {TextId::SummaryStartPosition, "Position at the start: %1", "시작 위치: %1"},
    {TextId::SummaryEndPosition, "Position at the end: %1", "끝 위치: %1"},
    {TextId::SummaryTopSpeed, "Top speed: %1", "최고 속도: %1"},
    {TextId::SummaryPeakG, "Peak G-sensor value: %1", "최대 충격 값: %1"},
    {TextId::SummaryRecorder, "Recorder: %1", "블랙박스: %1"},
    {TextId::SummaryOriginals, "Original files and their SHA-256:", "원본 파일과 SHA-256:"},
    {TextId::SummaryDamaged, "%1 (cut short, not in the clip)", "%1 (손상됨, 클립에서 제외)"},
    {TextId::SummaryNotRecorded, "not recorded", "기록 없음"},
    {TextId::SummaryRangeUtcUnknown,
     "Range in UTC from GPS: not recorded (the recordings carry no GPS time)",
     "GPS 기준 UTC 구간: 기록 없음 (영상에 GPS 시간이 없음)"},
};

// adjacent_find with greater_equal stops at the first neighbouring pair whose left id is not
// smaller than the right one, so reaching the end means the ids strictly increase: no row is out
// of order and no id appears twice. The lookup in Text() depends on this, because lower_bound
// assumes sorted input. The order is the numeric value of the enumerators, so ParkingMode at 1306
// must sit after Close at 306 and before MenuFile at 10000; a row added out of place stops the
// build here instead of going unfound at run time.
static_assert(std::ranges::adjacent_find(kStringTable, std::ranges::greater_equal{},
                                         &TextEntry::id) == std::end(kStringTable),
              "the string table is sorted by number and holds each number once");

// The atomic lives in a function-local static, so it is built on the first call from any thread,
// and C++ guarantees that this construction happens once; only then is the environment read.
// Keeping it atomic lets CurrentLanguage and SetLanguage run on different threads without a lock,
// with the result that a Text() call racing a SetLanguage may return either language.
std::atomic<Language>& LanguageSetting() {
    static std::atomic<Language> language{LanguageFromEnvironment()};
    return language;
}

// A null value never matches. substr clamps to the value's length, so a shorter value such as "k"
// compares "k" with "ko" and fails instead of reading past its end. The comparison is
// case-sensitive, so "KO_KR" does not match; StartsWith("ko_KR.UTF-8", "ko") compares the first
// two characters and is true.
bool StartsWith(const char* value, std::string_view prefix) {
    return value != nullptr && std::string_view(value).substr(0, prefix.size()) == prefix;
}

}  // namespace

// Returns Korean only when the deciding variable begins with "ko"; every other value, and an
// environment with none of the variables set, gives English. Each call rereads the environment;
// LanguageSetting uses it only once, to seed the atomic.
Language LanguageFromEnvironment() {
    // KORVANE_LANG, when set and non-empty, decides alone and the locale variables are not
    // consulted; an empty KORVANE_LANG counts as unset, so an empty KORVANE_LANG with
    // LANG=ko_KR.UTF-8 still gives Korean.
    if (const char* override = std::getenv("KORVANE_LANG"); override != nullptr && *override) {
        return StartsWith(override, "ko") ? Language::Korean : Language::English;
    }
    // The locale variables are tried in the POSIX order of precedence, and the first non-empty one
    // decides even when a later one would say Korean: with LC_ALL unset, LC_MESSAGES=en_US.UTF-8
    // and LANG=ko_KR.UTF-8, the result is English. A value like "C" or "POSIX" gives English, as
    // any value not starting with "ko" does.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value) {
            return StartsWith(value, "ko") ? Language::Korean : Language::English;
        }
    }
    return Language::English;
}

// A sequentially consistent load; the first call here may be the one that reads the environment
// through LanguageSetting. The value returned is always either the environment's choice or one
// passed to SetLanguage.
Language CurrentLanguage() {
    return LanguageSetting().load();
}

// Replaces the language for every later Text(id) call on every thread; when two threads call this
// at once, whichever store comes last stays. If this runs before any read, the environment is
// still consulted once, when LanguageSetting first builds the atomic, and its value is then
// overwritten.
void SetLanguage(Language language) {
    LanguageSetting().store(language);
}

// The language is read at each call, so strings fetched earlier keep the language they were
// fetched in. This overload only forwards, so both overloads share one lookup rule.
std::string Text(TextId id) {
    return Text(id, CurrentLanguage());
}

// Looks the id up in the sorted table and picks one of the row's two texts by the rule below; the
// result is a new std::string built from the table's text.
std::string Text(TextId id, Language language) {
    // lower_bound projects each row to its id and returns the first row whose id is not less than
    // the one asked for, in about log2 of the row count steps. Asked for an id with no row, such
    // as a value between two neighbouring numbers, it stops at the first row numbered above it,
    // whose id then differs.
    const auto* entry = std::ranges::lower_bound(kStringTable, id, {}, &TextEntry::id);
    // Both tests are needed: lower_bound returns the end when the id is above every row, and a
    // neighbouring row when the id falls between two rows. Returning an empty string keeps the
    // caller running, with a blank text as the result.
    if (entry == std::end(kStringTable) || entry->id != id) {
        return {};  // a TextId without a row, which the table's test rules out
    }
    // Korean is taken when asked for, and also when the row's English text is empty, so an English
    // user still sees something for the rows kept Korean only: TextId::Exit, TextId::GeneralMode,
    // TextId::MotionDetectionMode and TextId::ParkingMotion return their Korean text in both
    // languages. The test dereferences english, so every row must hold a non-null English pointer,
    // even when it points at an empty string.
    if (language == Language::Korean || *entry->english == '\0') {
        return entry->korean;
    }
    return entry->english;
}

// Gives read access to every row without copying, in the same id order the static_assert checked;
// the span points at static storage, so it stays valid for the whole run.
std::span<const TextEntry> TextTable() {
    return kStringTable;
}

}  // namespace usertexts
