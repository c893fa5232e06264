#include "report/reportpages.h"

#include "core/base/usertexts.h"
#include "core/model/localtime.h"
#include "report/reportpdf.h"
#include "reportfixtures.h"
#include "testsupport/pdftools.h"
#include "testsupport/screenshots.h"
#include "testsupport/tempdir.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <regex>

namespace {

using testsupport::PdfImage;

std::filesystem::path WritePdf(const ReportData& report, const std::filesystem::path& path,
                               int resolution = 1200) {
    QString error;
    EXPECT_TRUE(SaveReportAsPdf(report, QString::fromStdString(path.string()), error, resolution))
        << error.toStdString();
    return path;
}

std::vector<std::pair<int, int>> ImagesOnPage(const std::vector<PdfImage>& images, int page) {
    std::vector<std::pair<int, int>> sizes;
    for (const PdfImage& image : images) {
        if (image.page == page) {
            sizes.emplace_back(image.width, image.height);
        }
    }
    return sizes;
}

class ReportPagesTest : public testing::Test {
protected:
    void TearDown() override { usertexts::SetLanguage(usertexts::Language::English); }
    TempDir dir_;
};

// Page 1 the pictures of both channels, page 2 the position with the map and the G-sensor line;
// the headings are the fixed Korean ones in either language. Leaves pictures of the pages in
// the screenshot folder for a person to look at.
TEST_F(ReportPagesTest, TextsAndPicturesOnTheirPages) {
    const struct {
        usertexts::Language language;
        const char* name;
        const char* timeWord;
    } languages[] = {{usertexts::Language::English, "en", "Time"},
                     {usertexts::Language::Korean, "ko", "촬영시간"}};
    for (const auto& language : languages) {
        usertexts::SetLanguage(language.language);
        const auto pdf =
            WritePdf(SampleReport(), dir_.path() / (std::string(language.name) + ".pdf"));
        ASSERT_EQ(testsupport::PdfPageCount(pdf), 2);
        const std::string first = testsupport::PdfPageText(pdf, 1);
        const std::string second = testsupport::PdfPageText(pdf, 2);
        for (const char* text :
             {"TARSEN", "Car Korvane Report", "1. 촬영 정보", "● 촬영 이미지", "▶ 채널 1",
              "▶ 채널 2", "2024-05-02 08:10:03", "REC_20240502_081000_FR.mp4", language.timeWord,
              "Korvane", "Page 1 of 2"}) {
            EXPECT_NE(first.find(text), std::string::npos) << language.name << ": " << text;
        }
        for (const char* text :
             {"TARSEN", "2. 위치 정보", "● Latitude : 37.56123456", "● Longitude : 126.97812345",
              "● 지도", "3. 충격 정보", "● 충격 센서 값",
              "▶ Impulse G-Sensor : X= 0.01250000, Y= -0.50000000, Z= 0.98000000", "Page 2 of 2"}) {
            EXPECT_NE(second.find(text), std::string::npos) << language.name << ": " << text;
        }
        EXPECT_EQ(first.find("위치 정보"), std::string::npos);
        EXPECT_EQ(second.find("채널 1"), std::string::npos);

        const auto images = testsupport::PdfImages(pdf);
        EXPECT_EQ(ImagesOnPage(images, 1),
                  (std::vector<std::pair<int, int>>{{1280, 720}, {1280, 720}}));
        EXPECT_EQ(ImagesOnPage(images, 2), (std::vector<std::pair<int, int>>{{280, 300}}));
        const auto kept =
            testsupport::ScreenshotFolder() / ("report-" + std::string(language.name));
        std::filesystem::copy_file(pdf, kept.string() + ".pdf",
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_TRUE(testsupport::RenderPdfPages(pdf, kept));
    }
}

// An incident package's report: the summary follows the two pages, in the user's language, and
// a list of originals longer than a page goes on over as many pages as it needs, each line whole.
TEST_F(ReportPagesTest, TheSummaryFollowsOnPagesOfItsOwn) {
    auto summary = std::make_shared<evidence::IncidentSummary>();
    summary->fromSeconds = ToLocalSeconds({2024, 5, 2, 8, 10, 0});
    summary->toSeconds = summary->fromSeconds + 60;
    summary->clockOffsetSeconds = 9 * 3600 - 3;
    summary->startPosition = evidence::SummaryPosition{summary->fromSeconds, {37.5, 127.25, 40}};
    summary->topSpeed = evidence::SummaryPosition{summary->fromSeconds + 12, {37.5, 127.3, 87.4}};
    summary->recorder = "Tarsen recorder, MIRALVETON metadata";
    for (int i = 0; i < 40; ++i) {
        summary->originals.push_back(
            {"data/originals/MP4_INFINITE/REC_" + std::to_string(i) + ".mp4",
             std::string(63, 'a') + std::to_string(i % 10), i == 7});
    }
    ReportData report = SampleReport();
    report.summary = summary;
    const struct {
        usertexts::Language language;
        const char* name;
        std::vector<const char*> texts;
    } languages[] = {
        {usertexts::Language::English,
         "en",
         {"4. Incident summary",
          "Range on the recorder's clock: 2024-05-02 08:10:00 to 2024-05-02 08:11:00",
          "Range in UTC from GPS: 2024-05-01 23:10:03 to 2024-05-01 23:11:03",
          "Recorder clock's offset from GPS time: +08:59:57",
          "Position at the start: 37.500000, 127.250000 (2024-05-02 08:10:00)",
          "Position at the end: not recorded", "Top speed: 87 km/h (2024-05-02 08:10:12)",
          "Peak G-sensor value: not recorded", "Recorder: Tarsen recorder, MIRALVETON metadata",
          "data/originals/MP4_INFINITE/REC_7.mp4 (cut short, not in the clip)"}},
        {usertexts::Language::Korean,
         "ko",
         {"4. 사고 요약", "블랙박스 시계와 GPS 시간의 차이: +08:59:57"}},
    };
    for (const auto& language : languages) {
        usertexts::SetLanguage(language.language);
        const auto pdf = WritePdf(report, dir_.path() / (std::string(language.name) + ".pdf"));
        const int pages = testsupport::PdfPageCount(pdf);
        ASSERT_GT(pages, 3) << "40 originals, two lines each, do not fit one page";
        std::string text;
        for (int page = 3; page <= pages; ++page) {
            const std::string pageText = testsupport::PdfPageText(pdf, page);
            EXPECT_NE(
                pageText.find("Page " + std::to_string(page) + " of " + std::to_string(pages)),
                std::string::npos);
            // The summary's heading, then a line that is no digest: a name keeps its digest.
            const std::size_t heading = pageText.find(language.texts[0]);
            ASSERT_NE(heading, std::string::npos) << page;
            const std::size_t firstLine =
                pageText.find_first_not_of(" \n", pageText.find('\n', heading));
            EXPECT_NE(pageText.compare(firstLine, 10, "aaaaaaaaaa"), 0) << pageText;
            text += pageText;
        }
        for (const char* expected : language.texts) {
            EXPECT_NE(text.find(expected), std::string::npos) << language.name << ": " << expected;
        }
        for (int i = 0; i < 40; ++i) {
            EXPECT_NE(text.find("REC_" + std::to_string(i) + ".mp4"), std::string::npos) << i;
            EXPECT_NE(text.find(std::string(63, 'a') + std::to_string(i % 10)), std::string::npos)
                << i;
        }
        const auto kept =
            testsupport::ScreenshotFolder() / ("report-summary-" + std::string(language.name));
        EXPECT_TRUE(testsupport::RenderPdfPages(pdf, kept));
    }
}

// A one-channel recording keeps the channel 2 label without a picture, whatever picture the
// report may hold; a report without a map leaves its area empty.
TEST_F(ReportPagesTest, MissingPicturesLeaveTheirAreasEmpty) {
    ReportData report = SampleReport();
    report.twoChannels = false;
    report.mapImage = QImage();
    const auto pdf = WritePdf(report, dir_.path() / "one-channel.pdf");
    const auto images = testsupport::PdfImages(pdf);
    EXPECT_EQ(ImagesOnPage(images, 1), (std::vector<std::pair<int, int>>{{1280, 720}}));
    EXPECT_TRUE(ImagesOnPage(images, 2).empty());
    EXPECT_NE(testsupport::PdfPageText(pdf, 1).find("▶ 채널 2"), std::string::npos);
}

// The page is laid out in one unit system: the same report at 72, 300 and 1200 dots per inch
// puts every word in the same place.
TEST_F(ReportPagesTest, PagesLookTheSameAtAnyResolution) {
    const ReportData report = SampleReport();
    const auto reference = testsupport::PdfWords(WritePdf(report, dir_.path() / "1200.pdf", 1200));
    ASSERT_GT(reference.size(), 30u);
    const std::regex clock(R"(\d\d:\d\d:\d\d|\d{4}-\d+-\d+)");  // the time of printing may tick
    for (int resolution : {72, 300}) {
        const auto words = testsupport::PdfWords(
            WritePdf(report, dir_.path() / (std::to_string(resolution) + ".pdf"), resolution));
        ASSERT_EQ(words.size(), reference.size()) << resolution;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const auto& a = words[i];
            const auto& b = reference[i];
            if (std::regex_match(b.text, clock)) {
                continue;
            }
            EXPECT_EQ(a.text, b.text) << resolution;
            EXPECT_EQ(a.page, b.page) << b.text;
            EXPECT_NEAR(a.xMin, b.xMin, 0.6) << resolution << " " << b.text;
            EXPECT_NEAR(a.yMin, b.yMin, 0.6) << resolution << " " << b.text;
            EXPECT_NEAR(a.xMax, b.xMax, 0.6) << resolution << " " << b.text;
        }
    }
}

// A printable area of another shape changes the page height, never the 840-unit width.
TEST_F(ReportPagesTest, PageHeightFollowsThePrintableArea) {
    const ReportData report = SampleReport();
    ReportPages pages(report);
    const struct {
        QSizeF area;
        int height;
    } cases[] = {{{210, 297}, 1188}, {{1000, 1000}, 840}, {{2000, 1000}, 420}, {{0, 100}, 840}};
    for (const auto& c : cases) {
        pages.BeginPrinting(c.area);
        EXPECT_EQ(pages.pageHeight(), c.height);
    }
    EXPECT_NEAR(pages.lineHeight(), 40, 1);  // the title's cell height
    EXPECT_GT(pages.charWidth(), 10);
}

// A channel's picture of 1280 x 720 and more is drawn at half its size, pixel for pixel and
// clipped to its box; a smaller one is scaled to fill the box.
TEST_F(ReportPagesTest, LargeChannelPicturesAtHalfSizeSmallOnesFitted) {
    // Red on the left half, blue on the right: where the boundary lands shows the scale.
    const auto halves = [](int width, int height) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QPainter(&picture).fillRect(0, 0, width / 2, height, Qt::red);
        return picture;
    };
    const struct {
        QSize size;
        QColor at400;  // 400 units into the 640-unit box
    } cases[] = {
        {{1920, 1080}, Qt::red},  // half size: the boundary at 480, the rest clipped
        {{1280, 720}, Qt::blue},  // half size fills the box exactly: the boundary at 320
        {{320, 180}, Qt::blue},   // fitted: scaled up twice, the boundary at 320
    };
    for (const auto& c : cases) {
        ReportData report = SampleReport();
        report.channel1Image = halves(c.size.width(), c.size.height());
        ReportPages pages(report);
        pages.BeginPrinting(QSizeF(ReportPages::kPageWidth, 1188));
        QImage page(ReportPages::kPageWidth, pages.pageHeight(), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            pages.PrintPage(painter, 1, QRectF(page.rect()));
        }
        const int y = 2 * pages.lineHeight() + 220 + 180;
        EXPECT_EQ(page.pixelColor(1 + 80 + 400, y), c.at400) << c.size.width();
        EXPECT_EQ(page.pixelColor(1 + 80 + 100, y), QColor(Qt::red)) << c.size.width();
    }
}

TEST_F(ReportPagesTest, AFileThatCannotBeWrittenIsTold) {
    QString error;
    EXPECT_FALSE(SaveReportAsPdf(
        SampleReport(), QString::fromStdString((dir_.path() / "no/such/folder/r.pdf").string()),
        error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "no"));
}

}  // namespace
