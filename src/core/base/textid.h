#pragma once

#include <cstdint>

// The names of the user texts. Each one is a row of the string table (usertexts.cpp), which
// holds its English and Korean text; code names a text only through these, never by number.
// A text used in several places is one name; a new text gets a name and a row here and there.
enum class TextId : std::int32_t {
    // The design's string table (spec Part 1.10), under its numbers.
    About = 222,
    Event = 223,   // recording type and list filter
    Always = 224,  // recording type and list filter
    Default = 225,
    MuteRestore = 226,
    GeneralMode = 227,          // Korean only
    MotionDetectionMode = 228,  // Korean only
    NormalMode = 229,
    CaptureMotionMode = 230,
    IndexColumn = 231,  // the list pane's column heads: Index, Date, Time, Type
    Date = 232,
    Time = 233,
    TypeColumn = 234,
    CheckNetwork = 235,
    DeveloperWebAddress = 236,
    ImageCapture = 237,
    VideoCapture = 238,
    Settings = 239,
    Print = 240,
    Open = 241,
    FullScreenMinimize = 242,
    Previous = 243,
    Rewind = 244,
    PlayPause = 245,
    FastForward = 246,
    Next = 247,
    UnsupportedFileFormat = 248,
    SavePreferencesToCard = 249,
    SelectFolder = 250,
    Path = 251,
    PreferencesSaved = 252,
    NoLoadedVideo = 253,
    Warning = 254,
    ImageSavedOpenFolder = 255,
    VideoSavedOpenFolder = 256,
    NoVideoInPlaylist = 257,
    High = 258,
    Intermediate = 259,
    Low = 260,
    SavedIn = 261,
    OneChannelVideo = 262,
    Information = 263,
    RecordedTime = 264,  // the time of the played moment in the report
    ImpulseGSensor = 265,
    Speed = 266,
    Latitude = 267,
    Longitude = 268,
    DeveloperCompany = 269,
    ZoomIn = 270,
    ZoomOut = 271,
    NoGpsData = 272,
    InternetNotConnected = 273,
    PopupMap = 274,
    FilePathLabel = 275,
    ImpulseLabel = 276,
    VideoLabel = 277,
    TimeLabel = 278,
    AudioLabel = 279,
    SavedFolderLabel = 280,
    ScanIntervalLabel = 281,
    ProductName = 282,  // the caption of the viewer's message boxes
    Viewer = 283,
    PlaybackSpeed = 284,
    Brightness = 285,
    Volume = 286,
    NotMp4File = 287,
    Parking = 288,  // recording type
    SelectedItem = 289,
    Ok = 290,
    VelmarSetting = 291,
    CouldNotFindFile = 292,
    ConfirmFormat = 293,
    SelectDrive = 294,
    DefaultSpeed = 295,
    DefaultBrightness = 296,
    PleaseSelectDrive = 297,
    CannotReadMp4File = 298,
    NotAviFile = 299,
    VideoFileNotFound = 300,
    ParkingMotion = 301,  // recording type, Korean only
    Exit = 302,           // Korean only
    CustomerCompany = 303,
    Maximize = 304,
    Minimize = 305,
    Close = 306,
    ParkingMode = 1306,

    // The viewer's own texts, which the design's table does not have: from 10000 on, a block of
    // numbers for each part of the viewer.

    // The main window's "&File" menu.
    MenuFile = 10000,
    MenuFileOpen = 10001,
    MenuPrintPreview = 10002,
    MenuPlayPause = 10003,
    MenuPrevious = 10004,
    MenuNext = 10005,
    MenuDarker = 10006,
    MenuBrighter = 10007,
    MenuDefaultBrightness = 10008,
    MenuFaster = 10009,
    MenuSlower = 10010,
    MenuDefaultSpeed = 10011,
    MenuVolumeUp = 10012,
    MenuVolumeDown = 10013,
    MenuMute = 10014,

    // Image capture.
    ImageFolderNotWritable = 10100,
    ImageNotArrived = 10101,
    Yes = 10102,
    No = 10103,
    FolderNotOpened = 10104,

    // The printed report, its PDF file and the preview window.
    ChannelPictureMissing = 10200,
    PrinterNotStarted = 10201,
    PageNotPrinted = 10202,
    PdfNoTemporaryFolder = 10203,
    PdfNotMade = 10204,
    PdfNotSaved = 10205,
    PreviewPages = 10206,
    PreviewPrint = 10207,
    PreviewSaveAsPdf = 10208,
    PreviewPreviousPage = 10209,
    PreviewNextPage = 10210,
    PreviewOnePage = 10211,
    PreviewTwoPages = 10212,
    SaveAsPdfTitle = 10213,
    PdfFileFilter = 10214,
    SavedAsPdf = 10215,

    // The list pane and its GPS track export.
    VideoListCaption = 10300,
    AllFilter = 10301,
    ParkingFilter = 10302,
    MenuExportGpsTrack = 10303,
    ExportGpsTrackTitle = 10304,
    GpsTrackSaved = 10305,
    GpsTrackLeftOut = 10306,
    GpsTrackWithoutGps = 10307,
    GpsTrackNotSaved = 10308,

    // The map pane.
    MapCaption = 10400,
    LatitudeCaption = 10401,
    LongitudeCaption = 10402,

    // The player pane and the G-sensor graph pane.
    PlaybackPosition = 10500,
    FirstChannel = 10501,
    SecondChannel = 10502,
    AllChannels = 10503,
    SpanCaption = 10504,
    CurrentTime = 10505,
    TotalTime = 10506,
    RateCaption = 10507,
    PlaybackRate = 10508,
    DateCaption = 10509,
    VehicleSpeed = 10510,
    GraphSpeedCaption = 10511,
};
