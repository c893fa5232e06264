// The About box and the loading notice.
#include "core/base/usertexts.h"
#include "gui/dialogs/cabout.h"
#include "gui/dialogs/cloadingdlg.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(AboutBox, ShowsTheVersionAndIsDraggedByItsStrip) {
    // The box is built while the language is Korean and shown after English is restored, so the
    // expected Korean button text below shows the button text is fixed when the box is
    // constructed.
    usertexts::SetLanguage(usertexts::Language::Korean);
    CAbout about;
    usertexts::SetLanguage(usertexts::Language::English);
    about.move(100, 100);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    // The box is frameless and has a fixed size, so the only way to move it is the drag strip
    // tested below.
    EXPECT_EQ(about.size(), CAbout::kSize);
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(about.findChild<QLabel*>("versionLine")->text(), "Version 1.1 (Build 1366)");
    auto* ok = about.findChild<QAbstractButton*>("okButton");
    EXPECT_EQ(ok->text(), "확인");

    // Below the strip the box stays; on the strip it follows the pointer.
    const QPoint start = about.pos();
    // The press at y = 60 lies below the strip, so a drag of (40, 30) from there must leave the
    // box where it was.
    QTest::mousePress(&about, Qt::LeftButton, {}, QPoint(100, 60));
    QTest::mouseMove(&about, QPoint(140, 90));
    QTest::mouseRelease(&about, Qt::LeftButton, {}, QPoint(140, 90));
    EXPECT_EQ(about.pos(), start);
    // The press at y = 10 lies on the strip, so the same (40, 30) drag moves the box by exactly
    // that offset; the move is polled because it may be applied after the release.
    QTest::mousePress(&about, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(&about, QPoint(140, 40));
    QTest::mouseRelease(&about, Qt::LeftButton, {}, QPoint(140, 40));
    QTRY_COMPARE(about.pos(), start + QPoint(40, 30));

    // Return acts as OK and accepts the box.
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST(LoadingNotice, CountsRecordingsAndStaysUntilItsOwnerEndsIt) {
    CLoadingDlg notice;
    notice.ShowCentred();
    notice.SetRecordingsRead(12);
    // The label has to end with the count passed to SetRecordingsRead.
    EXPECT_TRUE(notice.findChild<QLabel*>("loadingProgress")->text().endsWith("12"));
    // Neither Escape nor close() may hide the notice; only its owner ends it.
    QTest::keyClick(&notice, Qt::Key_Escape);
    notice.close();
    EXPECT_TRUE(notice.isVisible());
}

}  // namespace
