/*
 * Checks the about dialog. Its caption is the version text, and constructing it registers it as
 * the open settings dialog. Its four pictures must be drawn and sized to their pixmaps, and the
 * two links show a hand cursor and open through the desktop on a left click. Every way of closing
 * it ends with result 1 and clears the handle.
 */
#include <QLabel>
#include <QMouseEvent>

#include "core/messages/messages.h"
#include "settings/about_dialog.h"
#include "settings_dialogs/settings_fixture.h"

namespace melder::test {
namespace {

using A = AboutDialog;

class AboutTest : public SettingsFixture {};

TEST_F(AboutTest, CaptionIsTheVersionText) {
    instance.instanceName = "Privat";
    A d(env);
    EXPECT_EQ(d.windowTitle(), QString::fromStdString(VersionText()));
    EXPECT_TRUE(d.windowTitle().startsWith("Melder V"));
    EXPECT_EQ(state.settingsDialog, &d);
}

TEST_F(AboutTest, PicturesAreDrawn) {
    A d(env);
    int pictures = 0;
    for (QLabel* label : d.findChildren<QLabel*>()) {
        if (label->pixmap().isNull()) continue;
        ++pictures;
        const QImage image = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0;
        // A picture passes when more than a twentieth of its pixels have any alpha, e.g. over 500
        // pixels of a 100 by 100 image.
        EXPECT_GT(painted, image.width() * image.height() / 20) << "a picture that is nearly empty";
        // The label must be exactly as large as its pixmap in device independent pixels.
        EXPECT_EQ(label->size(), label->pixmap().deviceIndependentSize().toSize());
    }
    EXPECT_EQ(pictures, 4);  // logo, name and the two links
    for (int id : {A::kMailLink, A::kHomeLink})
        EXPECT_EQ(Control(&d, id)->cursor().shape(), Qt::PointingHandCursor) << id;
}

TEST_F(AboutTest, MailLinkCarriesTheVersionAsSubject) {
    struct Case {
        std::string version;
        const char* encoded;
    } cases[] = {
        {"Melder V1.22", "mailto:melder@example.org?subject=Melder%20V1.22"},
        {"Melder V1.22 & mehr", "mailto:melder@example.org?subject=Melder%20V1.22%20%26%20mehr"},
        {"Gr\xFC\xDF" "e #1?", "mailto:melder@example.org?subject=Gr%C3%BC%C3%9Fe%20%231%3F"},
    };
    for (const Case& c : cases) {
        const QUrl url = SupportMailUrl(c.version);
        EXPECT_TRUE(url.isValid()) << c.encoded;
        // The subject is percent encoded: a space becomes %20, & becomes %26, # becomes %23 and ?
        // becomes %3F, and the Latin-1 bytes \xFC and \xDF are encoded as their UTF-8 forms %C3%BC
        // and %C3%9F.
        EXPECT_EQ(url.toEncoded().toStdString(), c.encoded);
        EXPECT_EQ(url.scheme(), "mailto");
        EXPECT_EQ(url.path(), "melder@example.org");
    }
}

TEST_F(AboutTest, ClickingTheLinksOpensThemWithTheDesktop) {
    UrlCatcher catcher({"mailto", "https"});
    A d(env);
    ASSERT_TRUE(ShowActive(&d));
    QTest::mouseClick(Control(&d, A::kMailLink), Qt::LeftButton);
    QTest::mouseClick(Control(&d, A::kHomeLink), Qt::LeftButton);
    // The right click must open nothing, hence exactly two URLs.
    QTest::mouseClick(Control(&d, A::kHomeLink), Qt::RightButton);
    ASSERT_EQ(catcher.opened.size(), 2u);
    EXPECT_EQ(catcher.opened[0], SupportMailUrl(VersionText()));
    EXPECT_EQ(catcher.opened[1], HomePageUrl());
    EXPECT_EQ(catcher.opened[1].scheme(), "https");
}

TEST_F(AboutTest, OkEscapeAndCloseEndWithOneAndClearTheHandle) {
    for (int how = 0; how < 3; ++how) {
        // Each pass builds a fresh dialog, so the three ways of closing are checked apart from
        // each other.
        A d(env);
        ASSERT_TRUE(ShowActive(&d));
        if (how == 0) Click(&d, A::kOk);
        if (how == 1) QTest::keyClick(&d, Qt::Key_Escape);
        if (how == 2) d.close();
        EXPECT_EQ(d.result(), 1) << how;
        EXPECT_FALSE(d.isVisible()) << how;
        EXPECT_EQ(state.settingsDialog, nullptr) << how;
    }
}

}  // namespace
}  // namespace melder::test
