// Message boxes by string id: caption, beep, formatting, result.
#include <gtest/gtest.h>

#include <string>

#include "core/messages/messages.h"
#include "core_fixture.h"

namespace melder {
namespace {

// TearDown restores the name because one test clears it, and the name is used in every caption.
class MessageBoxTest : public ::testing::Test, protected test::RecordingTest {
protected:
    void SetUp() override { SetApplicationName("Melder"); }
    void TearDown() override { SetApplicationName("Melder"); }
};

struct CaptionCase {
    unsigned flags;
    const char* caption;
    unsigned beep;  // icon bits handed to the beep
};

// The caption word depends only on the icon bits, and the beep gets flags & 0xF0. For example, 292
// = 0x124 gives 0x20 and "Frage", and 49 = 0x31 gives 0x30. Button and default-button bits do not
// change the caption.
TEST_F(MessageBoxTest, CaptionAndBeepFollowTheIconBits) {
    const CaptionCase cases[] = {
        {48, "Melder - Fehler", 0x30},
        {16, "Melder - Schwerer Fehler", 0x10},
        {64, "Melder - Information", 0x40},
        {292, "Melder - Frage", 0x20},  // Yes/No, question, second default
        {36, "Melder - Frage", 0x20},
        {37, "Melder - Frage", 0x20},
        {49, "Melder - Fehler", 0x30},  // OK/Cancel with exclamation
        {0, "Melder - Hinweis", 0x00},
        {4, "Melder - Hinweis", 0x00},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.flags);
        presenter.shown.clear();
        presenter.beeps.clear();
        ShowMessage(nullptr, c.flags, 30);
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].caption, c.caption);
        EXPECT_EQ(presenter.shown[0].flags, c.flags);
        EXPECT_EQ(MessageCaption(c.flags), c.caption);
        ASSERT_EQ(presenter.beeps.size(), 1u);
        EXPECT_EQ(presenter.beeps[0], c.beep);
    }
}

TEST_F(MessageBoxTest, MissingApplicationNameGivesQuellwerk) {
    // With an empty application name, captions start with "Quellwerk".
    SetApplicationName("");
    ShowMessage(nullptr, kMbIconStop, 30);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Quellwerk - Schwerer Fehler");
}

TEST_F(MessageBoxTest, FormatsPlaceholdersWithTheArguments) {
    // The arguments fill the placeholders of string 28 in order: string, long, string.
    ShowMessage(nullptr, kMbIconExclamation, 28, "/usr/bin/mua", 2L, "No such file or directory");
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text,
              "Das Programm \"/usr/bin/mua\" konnte nicht gestartet werden.\n\n"
              "Fehlercode 2:  No such file or directory");
}

TEST_F(MessageBoxTest, MissingIdShowsTheFallbackWithTheId) {
    // An unknown id shows a fallback text naming the id and ignores the arguments; StringText and
    // LoadString give the same text.
    ShowMessage(nullptr, kMbIconInformation, 5, "ignored");
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, "Die Fehlernummer 5 ist nicht im Resourcefile definiert!");
    EXPECT_EQ(StringText(5), "Die Fehlernummer 5 ist nicht im Resourcefile definiert!");
    EXPECT_EQ(LoadString(1024, 5), "Die Fehlernummer 5 ist nicht im Resourcefile definiert!");
}

TEST_F(MessageBoxTest, FormattedTextStopsAt1023Characters) {
    std::string longName(3000, 'x');
    // A 3000-character argument is cut so that the formatted text is 1023 characters long.
    ShowMessage(nullptr, kMbIconStop, 54, longName.c_str(), "err");
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text.size(), 1023u);
    EXPECT_EQ(presenter.shown[0].text.substr(0, 30), "Auf die Konfigurationsdatei \"x");
}

TEST_F(MessageBoxTest, ReturnsTheButtonThePresenterReports) {
    // Answers are queued and used one per box, in order.
    presenter.Answer(kIdNo);
    presenter.Answer(kIdRetry);
    EXPECT_EQ(ShowMessage(nullptr, 292, 26), kIdNo);
    EXPECT_EQ(ShowMessage(nullptr, 37, 76, "x"), kIdRetry);
    // Script used up: the default button answers.
    EXPECT_EQ(ShowMessage(nullptr, 292, 26), kIdNo);
    EXPECT_EQ(ShowMessage(nullptr, 36, 26), kIdYes);
}

TEST(DefaultButton, IsTheBoxDefault) {
    const struct {
        unsigned flags;
        int button;
    } cases[] = {
        {0, kIdOk},      {16, kIdOk},         {kMbOkCancel, kIdOk}, {kMbOkCancel | kMbDefButton2, kIdCancel},
        {36, kIdYes},    {292, kIdNo},        {37, kIdRetry},       {kMbRetryCancel | kMbDefButton2, kIdCancel},
        {49, kIdOk},
    };
    for (const auto& c : cases) EXPECT_EQ(DefaultButton(c.flags), c.button) << c.flags;
}

TEST_F(MessageBoxTest, LoadStringCutsToSizeMinusOne) {
    const struct {
        size_t size;
        const char* text;
    } cases[] = {
        {10, "Melder wi"},
        {1, ""},
        {0, ""},
        {24, "Melder wird beendet ..."},
        {100, "Melder wird beendet ..."},
    };
    // At most size - 1 characters are kept: size 10 gives 9, size 0 and 1 give "", and 24 just
    // fits the 23-character text.
    for (const auto& c : cases) EXPECT_EQ(LoadString(c.size, 75), c.text) << c.size;
    // The arguments are filled in before the cut, so size 10 gives the first nine characters of
    // the formatted text.
    EXPECT_EQ(LoadString(10, 13, 12), "Sie haben");
    EXPECT_EQ(LoadString(100, 13, 12), "Sie haben 12 Nachrichten erhalten.");
    EXPECT_TRUE(presenter.shown.empty());
}

TEST(VersionText, IsNameAndCompiledVersion) { EXPECT_EQ(VersionText(), "Melder V1.22"); }

TEST(SystemText, Utf8BecomesWindows1252AndOtherBytesStay) {
    // Valid UTF-8 is converted to Windows-1252. Overlong or cut sequences and lone 8-bit bytes
    // pass through unchanged.
    EXPECT_EQ(SystemToCp1252("M\xC3\xBCller"), "M\xFCller");
    EXPECT_EQ(SystemToCp1252("M\xFCller"), "M\xFCller");  // already 8-bit
    EXPECT_EQ(SystemToCp1252("plain"), "plain");
    EXPECT_EQ(SystemToCp1252("\xE2\x82\xAC"), "\x80");  // euro sign
    EXPECT_EQ(SystemToCp1252("\xC0\xAF"), "\xC0\xAF");  // overlong: not UTF-8
    EXPECT_EQ(SystemToCp1252("ab\xC3"), "ab\xC3");      // cut sequence
}

}  // namespace
}  // namespace melder
