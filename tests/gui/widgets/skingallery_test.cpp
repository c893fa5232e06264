// Renders every skinned control in every state, laid out as the viewer's panes use them, into
// skin_gallery.png among the tests' screenshots for a person to judge.
#include "gui/skin/darkstyle.h"
#include "gui/skin/resourcemanager.h"
#include "gui/skin/skincolors.h"
#include "gui/skin/transparentcolor.h"
#include "gui/widgets/cpicture.h"
#include "gui/widgets/cskinlistctrl.h"
#include "gui/widgets/skinbutton.h"
#include "gui/widgets/skinslider.h"
#include "testsupport/screenshots.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Shorthand for the singleton; every section reads its bitmaps through it.
ResourceManager& Library() {
    return ResourceManager::Instance();
}

// Paints a library bitmap stretched over part of itself, as the panes paint their bars.
class Backdrop : public QWidget {
public:
    // The fill is painted first, so any part of the widget that the image area does not cover
    // shows the fill colour. A null area stretches the image over the whole widget. An area
    // reaching past the widget shows only part of the stretched image: a (0, -8, 200, 55) area on
    // a 180 x 36 strip shows stretched rows 8 to 43 and cuts off the right 20 columns.
    Backdrop(QWidget* parent, const QImage& image, QRect area, QColor fill = skin::kBackground)
        : QWidget(parent), image_(image), area_(area), fill_(fill) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), fill_);
        painter.drawImage(area_.isNull() ? rect() : area_, image_);
    }

private:
    QImage image_;
    QRect area_;
    QColor fill_;
};

// A fixed family and a pixel size, not a point size, keep the text height the same in pixels
// whatever the screen's resolution. adjustSize runs last so the label fits the text in its final
// font.
QLabel* Text(QWidget* parent, const QString& text, QPoint at, int pixelSize = 11,
             QColor colour = skin::kText) {
    auto* label = new QLabel(text, parent);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(at);
    label->adjustSize();
    return label;
}

// The position lies inside the 32 x 32 buttons, so the button takes the event as the pointer
// entering it.
void Hover(QWidget* widget) {
    QEnterEvent event(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QCoreApplication::sendEvent(widget, &event);
}

// The background is set before the icons. States are reached through real events rather than by
// setting them directly. Pressed comes from a press with no release, so the button is still held
// when the gallery is grabbed. The button is returned so callers can grab it on its own.
SkinButton* StyledButton(QWidget* parent, QPoint at, std::array<int, 3> icons, int background,
                         SkinButton::State state) {
    auto* button = new SkinButton(parent);
    button->setGeometry(QRect(at, QSize(32, 32)));
    button->SetBackground(background);
    button->SetIcons(icons[0], icons[1], icons[2]);
    if (state == SkinButton::Hot) {
        Hover(button);
    } else if (state == SkinButton::Pressed) {
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(4, 4));
    }
    return button;
}

// The vehicle-speed display as the player pane composes it: panel, digits, point.
QImage SpeedImage(const QString& text) {
    // The panel is converted to ARGB32 before painting on it. Each digit bitmap goes through
    // WithTransparentColor with white before being drawn at y 11.
    QImage image = Library().LoadBitmap(174).convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    const auto digit = [&](int x, int number) {
        painter.drawImage(x, 11, WithTransparentColor(Library().LoadBitmap(number), Qt::white));
    };
    const int n = static_cast<int>(text.size());
    if (text.isEmpty()) {
        // Empty text shows bitmap 126 in both the ones place and the tenths place.
        digit(43, 126);
        digit(60, 126);
    } else {
        // The rows are for texts of 3, 4 and 5 characters; the digits before the point end at x 43
        // with an 11-pixel pitch. For "12.5", n is 4 and row 1 is used: '1' goes at 32 and '2' at
        // 43. The loop stops before the '.', so '5' is drawn at 60 and bitmap 127 at 54.
        const int positions[3][3] = {{43}, {32, 43}, {21, 32, 43}};
        for (int i = 0; i < n - 2; ++i) {
            const QChar c = text[i];
            // A '0' and any non-digit both give 157, the same bitmap as 157 + 0.
            const int number = c.isDigit() && c != '0' ? 157 + c.digitValue() : 157;
            digit(positions[n - 3][i], number);
        }
        digit(60, 157 + text.back().digitValue());
    }
    // The point bitmap is drawn for every text, the empty one included.
    digit(54, 127);
    return image;
}

// Title bar with the main window's seven toolbar buttons and the logo.
void AddTitleBar(QWidget* gallery, QPoint at) {
    const int w = 800;
    // A null area stretches bitmap 108 over the whole 800 x 46 bar.
    auto* bar = new Backdrop(gallery, Library().LoadBitmap(108), {});
    bar->setGeometry(QRect(at, QSize(w, 46)));
    const std::array<std::array<int, 3>, 7> icons = {{{194, 195, 196},
                                                      {208, 209, 211},
                                                      {204, 205, 207},
                                                      {202, 202, 202},
                                                      {197, 198, 199},
                                                      {191, 192, 193},
                                                      {188, 189, 190}}};
    // Buttons sit 42 pixels apart from x 15. Button 1 is Hot and button 4 Pressed, so a single bar
    // shows all three states.
    for (int i = 0; i < 7; ++i) {
        const auto state = i == 1   ? SkinButton::Hot
                           : i == 4 ? SkinButton::Pressed
                                    : SkinButton::Normal;
        // Passing 108, the bar's own bitmap, makes each button paint the piece of 108 at its own
        // place, so it matches the stretched bar behind it.
        StyledButton(bar, QPoint(15 + 42 * i, 9), icons[static_cast<std::size_t>(i)], 108, state);
    }
    auto* logo = new SkinButton(bar);
    logo->LoadBitmaps(153);
    // SizeToContent comes before move, because the x position depends on the logo's width: the
    // logo ends 6 pixels from the bar's right edge.
    logo->SizeToContent();
    logo->move(w - logo->width() - 6, 6);
}

// The player pane's lower part, laid out for a pane 800 pixels wide.
void AddControlBar(QWidget* gallery, QPoint at, std::vector<QWidget*>* keep) {
    const int w = 800;
    // Bitmap 107 covers only rows 45 to 99; the black fill shows behind the time texts and the
    // position slider above it.
    auto* pane = new Backdrop(gallery, Library().LoadBitmap(107), QRect(0, 45, w, 55), Qt::black);
    pane->setGeometry(QRect(at, QSize(w, 100)));
    // The pane's height is kept here so the lower controls can be placed from the bottom: h - 45
    // is y 55.
    const int h = 100;
    Text(pane, "Span:", QPoint(10, 2));
    Text(pane, "00:01:23", QPoint(80, 2));
    Text(pane, "/", QPoint(133, 2));
    Text(pane, "00:03:00", QPoint(140, 2));
    Text(pane, "Play Speed: ", QPoint(215, 2));
    Text(pane, "1.00 x", QPoint(280, 2));
    // The three buttons land at x 650, 698 and 746, each 43 wide, so the last one ends at 789.
    const std::array<std::array<int, 2>, 3> channels = {{{299, 300}, {302, 301}, {298, 297}}};
    for (int i = 0; i < 3; ++i) {
        auto* button = new SkinButton(pane);
        button->LoadBitmaps(channels[static_cast<std::size_t>(i)][0],
                            channels[static_cast<std::size_t>(i)][1]);
        button->setGeometry(w - 150 + 48 * i, -1 + 1, 43, 19);
    }
    auto* position = new SkinSlider(SkinSlider::Look::Track, pane);
    position->setRange(0, 10000);
    position->setValue(4600);
    position->setGeometry(0, 20, w, 25);

    // For an 800-wide pane, x0 is 40. The five transport buttons sit 40 apart, from x 40 to x 200,
    // at y 55.
    const int x0 = w / 2 - 360;
    const std::array<std::array<int, 3>, 5> transport = {
        {{228, 229, 231}, {232, 233, 235}, {220, 221, 223}, {212, 213, 215}, {216, 217, 219}}};
    for (int i = 0; i < 5; ++i) {
        const auto state = i == 2 ? SkinButton::Hot : SkinButton::Normal;
        // kControlBarBitmap gives these buttons the fixed control-bar piece rather than a stretch
        // at their place.
        StyledButton(pane, QPoint(x0 + 40 * i, h - 45), transport[static_cast<std::size_t>(i)],
                     SkinButton::kControlBarBitmap, state);
    }
    const std::array<std::array<int, 3>, 3> roundButtons = {
        {{181, 182, 220}, {109, 110, 340}, {183, 184, 460}}};
    for (const auto& b : roundButtons) {
        auto* button = new SkinButton(pane);
        button->LoadBitmaps(b[0], b[1]);
        button->setGeometry(x0 + b[2], h - 39, 24, 24);
    }
    auto* speed = new SkinSlider(SkinSlider::Look::Track, pane);
    speed->setRange(1, 7);
    speed->setValue(4);
    // With a range of 1 to 7 and one tick per value, the value 4 puts the thumb in the middle.
    speed->setTickPosition(QSlider::TicksBelow);
    speed->setTickInterval(1);
    speed->setGeometry(x0 + 245, h - 40, 90, 25);
    auto* brightness = new SkinSlider(SkinSlider::Look::Track, pane);
    brightness->setRange(0, 100);
    brightness->setValue(50);
    brightness->setGeometry(x0 + 365, h - 40, 90, 25);
    auto* volume = new SkinSlider(SkinSlider::Look::Level, pane);
    volume->setGeometry(x0 + 500, h - 40, 70, 21);
    volume->setRange(0, 100);
    volume->setValue(30);
    // The true flags ask for transparency by top-left colour; the slider tests show this for the
    // thumb. The thumb's 0 means it has no second bitmap, and bitmap 107 is drawn behind the
    // slider so it blends with the bar.
    volume->SetChannelBitmaps(168, 169, true);
    volume->SetThumbBitmaps(173, 0, true);
    volume->SetBackgroundBitmap(107);
    auto* display = new CPicture(pane);
    // The display sits at x 640, 124 x 38, beside the volume slider.
    display->setGeometry(x0 + 600, h - 45, 124, 38);
    display->SetBitmap(SpeedImage("12.5"));
    keep->insert(keep->end(), {position, speed, brightness, volume, display});
}

// Every button family in every state, each over the bar it sits on.
void AddStateGrid(QWidget* gallery, QPoint at) {
    // The header sits 16 pixels above the first row, over the four columns.
    Text(gallery, "normal   hot   pressed  disabled", at + QPoint(0, -16), 10, skin::kDisabledText);
    const struct {
        std::array<int, 3> icons;
        int disabled;
        int background;
    } rows[] = {
        {{194, 195, 196}, 0, 108},   {{208, 209, 211}, 210, 108}, {{204, 205, 207}, 206, 108},
        {{200, 201, 203}, 202, 108}, {{197, 198, 199}, 0, 108},   {{191, 192, 193}, 0, 108},
        {{188, 189, 190}, 0, 108},   {{228, 229, 231}, 230, 107}, {{232, 233, 235}, 234, 107},
        {{220, 221, 223}, 226, 107}, {{224, 225, 227}, 226, 107}, {{212, 213, 215}, 214, 107},
        {{216, 217, 219}, 218, 107},
    };
    // There are 13 rows at a 38-pixel pitch: a 36-pixel strip plus a 2-pixel gap. From y 50 the
    // last row starts at 506 and ends at 542, inside the gallery's 560.
    int y = at.y();
    for (const auto& row : rows) {
        // The area (0, -8, 200, 55) shows a band from the middle of the stretched bar behind the
        // buttons.
        auto* strip =
            new Backdrop(gallery, Library().LoadBitmap(row.background), QRect(0, -8, 200, 55));
        strip->setGeometry(at.x(), y, 180, 36);
        const SkinButton::State states[] = {SkinButton::Normal, SkinButton::Hot,
                                            SkinButton::Pressed};
        for (int s = 0; s < 3; ++s) {
            // Columns sit at x 4, 48 and 92; the optional disabled button goes at 136 and ends at
            // 168, inside the 180-wide strip.
            StyledButton(strip, QPoint(4 + 44 * s, 2), row.icons, row.background, states[s]);
        }
        // A 0 means the row has no disabled bitmap and no fourth button. Otherwise the disabled
        // look is shown as a Normal button whose three icons are all the disabled bitmap, not by
        // disabling a button.
        if (row.disabled != 0) {
            StyledButton(strip, QPoint(4 + 44 * 3, 2), {row.disabled, row.disabled, row.disabled},
                         row.background, SkinButton::Normal);
        }
        y += 38;
    }
}

// The recording list pane: caption strip, filter buttons, the skinned list and scroll bar.
void AddListPane(QWidget* gallery, QPoint at) {
    // Bitmap 152 is stretched over the top 33 rows as the caption strip; the rest of the 280 x 300
    // pane gets the default fill.
    auto* pane = new Backdrop(gallery, Library().LoadBitmap(152), QRect(0, 0, 280, 33));
    pane->setGeometry(QRect(at, QSize(280, 300)));
    Text(pane, "Video List", QPoint(10, 11));
    const std::array<std::array<int, 3>, 4> filters = {
        {{128, 128, 130}, {139, 140, 142}, {136, 134, 136}, {146, 147, 149}}};
    for (int i = 0; i < 4; ++i) {
        auto* button = new SkinButton(pane);
        const auto& f = filters[static_cast<std::size_t>(i)];
        // As in the button tests, the 0 leaves out the third bitmap and the last number is shown
        // when disabled. Button 2 is disabled so that look appears once.
        button->LoadBitmaps(f[0], f[1], 0, f[2]);
        button->setGeometry(85 + 48 * i, 5, 43, 23);
        button->setEnabled(i != 2);
    }
    auto* list = new CSkinListCtrl(pane);
    auto* rows = new QStandardItemModel(30, 4, list);
    rows->setHorizontalHeaderLabels({"Index", "Date", "Time", "Type"});
    // With u = 23 the widths are 34, 69, 57 and 69. Integer halving drops half a pixel twice, so
    // they sum to 229, not 230.
    const int u = (280 - 50) / 10;
    const int widths[] = {u * 3 / 2, 3 * u, u * 5 / 2, 3 * u};
    // The six type labels repeat every six rows.
    const char* types[] = {"Event", "Always", "Always", "Parking", "Always", "Event"};
    for (int row = 0; row < 30; ++row) {
        const QStringList cells = {QString::number(row + 1), "2024-05-01",
                                   QStringLiteral("12:%1:00").arg(row, 2, 10, QLatin1Char('0')),
                                   types[row % 6]};
        for (int column = 0; column < 4; ++column) {
            rows->setItem(row, column, new QStandardItem(cells[column]));
        }
    }
    list->setModel(rows);
    for (int column = 0; column < 4; ++column) {
        list->setColumnWidth(column, widths[column]);
    }
    list->setGeometry(1, 35, 280 + 1, 300 - 38);  // the pane's layout
    // Init comes after the model, the widths and the geometry are set, the same order the list
    // tests use.
    list->Init();
    // Row 1 is selected while the row holding "4" (row 3) is made current, so both highlights
    // show.
    list->selectRow(1);
    list->SetCurrentNumber(4);
}

// About box: title strip, texts, the OK button.
void AddAboutBox(QWidget* gallery, QPoint at) {
    auto* box =
        new Backdrop(gallery, Library().LoadBitmap(101), QRect(0, 0, 291, 28), skin::kRaised);
    box->setGeometry(QRect(at, QSize(291, 159)));
    QLabel* title = Text(box, "Korvane Viewer", QPoint(30, 50), 15);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    // adjustSize is called again because the demibold font is wider than the one Text fitted the
    // label to.
    title->adjustSize();
    Text(box, "Version 1.1 (Build 1366)", QPoint(30, 80), 13);
    auto* ok = new SkinButton(box);
    ok->setText("OK");
    ok->LoadBitmaps(104, 105, 104, 104);
    ok->move(190, 120);
    // move comes before SizeToContent, which sets only the size, so the position holds.
    ok->SizeToContent();
    auto* pressed = new SkinButton(box);
    pressed->setText("확인");
    pressed->LoadBitmaps(104, 105, 104, 104);
    pressed->move(120, 120);
    pressed->SizeToContent();
    // setDown holds the second button so its bitmap 105 shows beside the normal OK.
    pressed->setDown(true);
}

void AddPictures(QWidget* gallery, QPoint at) {
    int x = at.x();
    // The two pictures are 128 wide with a 136-pixel pitch, leaving an 8-pixel gap.
    for (const int number : {268, 103}) {
        auto* picture = new CPicture(gallery);
        picture->SetBitmap(Library().LoadPng(number));
        picture->setGeometry(x, at.y(), 128, 158);
        x += 136;
    }
    auto* placeholder = new Backdrop(gallery, Library().LoadBitmap(310), {});
    placeholder->setGeometry(x, at.y(), 280, 158);
    x += 288;
    const std::array<int, 3> mapButtons = {102, 236, 237};
    for (int i = 0; i < 3; ++i) {
        // The three map buttons sit on their own caption strips, 42 pixels apart vertically.
        auto* strip = new Backdrop(gallery, Library().LoadBitmap(152), {});
        strip->setGeometry(x, at.y() + 42 * i, 46, 35);
        auto* button = new SkinButton(strip);
        button->LoadBitmaps(mapButtons[static_cast<std::size_t>(i)]);
        button->setGeometry(6, 0, 40, 35);
    }
    x += 54;
    const std::array<int, 6> windowButtons = {337, 338, 334, 335, 331, 332};
    for (int i = 0; i < 6; ++i) {
        auto* button = new SkinButton(gallery);
        button->LoadBitmaps(windowButtons[static_cast<std::size_t>(i)]);
        // i % 2 picks one of two columns 30 apart, and i / 2 one of three rows 26 apart. The 64 x
        // 64 icon below starts at +84, just past the third row.
        button->setGeometry(x + (i % 2) * 30, at.y() + (i / 2) * 26, 26, 22);
    }
    auto* icon = new QLabel(gallery);
    icon->setPixmap(Library().GetIcon(245).pixmap(64, 64));
    icon->setGeometry(x, at.y() + 84, 64, 64);
}

// Sliders idle, dragged and disabled, and the speed display's readings.
void AddSliderStates(QWidget* gallery, QPoint at) {
    auto* bar = new Backdrop(gallery, Library().LoadBitmap(107), QRect(0, -10, 530, 120));
    bar->setGeometry(QRect(at, QSize(530, 110)));
    auto* dragged = new SkinSlider(SkinSlider::Look::Track, bar);
    dragged->setGeometry(0, 0, 200, 25);
    dragged->setRange(0, 100);
    // The press has no release, so this slider stays in its drag state for the screenshot.
    QTest::mousePress(dragged, Qt::LeftButton, {}, QPoint(140, 12));
    auto* idle = new SkinSlider(SkinSlider::Look::Track, bar);
    idle->setGeometry(210, 0, 200, 25);
    idle->setRange(0, 100);
    idle->setValue(25);
    for (int i = 0; i < 3; ++i) {
        auto* volume = new SkinSlider(SkinSlider::Look::Level, bar);
        volume->setGeometry(10 + 90 * i, 34, 70, 21);
        volume->setRange(0, 100);
        volume->setValue(70);
        volume->SetChannelBitmaps(168, 169, true);
        volume->SetThumbBitmaps(173, 0, true);
        volume->SetBackgroundBitmap(107);
        // One of the three volume sliders is held, one is disabled (which hides its thumb) and one
        // is left idle.
        if (i == 1) {
            QTest::mousePress(volume, Qt::LeftButton, {}, QPoint(30, 10));
        } else if (i == 2) {
            volume->setEnabled(false);
        }
    }
    int x = 4;
    for (const QString& text :
         {QString(), QStringLiteral("0.0"), QStringLiteral("12.5"), QStringLiteral("123.4")}) {
        auto* display = new CPicture(bar);
        display->setGeometry(x, 64, 124, 38);
        display->SetBitmap(SpeedImage(text));
        x += 131;
    }
}

TEST(SkinGallery, RendersEveryControlInEveryState) {
    // Every section loads bitmaps from the library, so the test stops here if it failed to load.
    ASSERT_TRUE(Library().loaded()) << "KorvaneResource.rcc beside the tests is missing";
    // The style is applied to the whole application before any gallery widget is built.
    ApplyDarkStyle(*qApp);

    QWidget gallery;
    gallery.setAutoFillBackground(true);
    QPalette palette = gallery.palette();
    palette.setColor(QPalette::Window, skin::kBackground);
    gallery.setPalette(palette);
    gallery.resize(1330, 560);
    std::vector<QWidget*> controls;

    Text(&gallery, "Korvane skin gallery", QPoint(12, 8), 14);
    AddTitleBar(&gallery, QPoint(12, 34));
    AddControlBar(&gallery, QPoint(12, 92), &controls);
    AddListPane(&gallery, QPoint(830, 34));
    AddStateGrid(&gallery, QPoint(1134, 50));
    AddAboutBox(&gallery, QPoint(830, 370));
    AddPictures(&gallery, QPoint(12, 208));
    AddSliderStates(&gallery, QPoint(12, 400));
    gallery.show();
    // The window is shown and waited on until exposed before the grab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));

    const QImage shot = gallery.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The screenshot is saved under testsupport::ScreenshotFolder(); a failed save fails the test.
    const std::string path = (testsupport::ScreenshotFolder() / "skin_gallery.png").string();
    ASSERT_TRUE(shot.save(QString::fromStdString(path)));

    // The three states of a button must look different from each other.
    QWidget strip;
    std::array<QImage, 3> looks;
    const SkinButton::State states[] = {SkinButton::Normal, SkinButton::Hot, SkinButton::Pressed};
    // All three buttons share one strip that is never shown, and each is grabbed on its own. They
    // use the transport icons over the control-bar bitmap, compared pairwise below.
    for (int s = 0; s < 3; ++s) {
        looks[static_cast<std::size_t>(s)] =
            StyledButton(&strip, QPoint(0, 0), {228, 229, 231}, 107, states[s])->grab().toImage();
    }
    EXPECT_NE(looks[0], looks[1]);
    EXPECT_NE(looks[1], looks[2]);
    EXPECT_NE(looks[0], looks[2]);
}

}  // namespace
