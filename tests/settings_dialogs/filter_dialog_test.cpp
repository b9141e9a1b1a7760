/*
 * Drives the filter dialog through its edit field, radio buttons, case check box and OK and Cancel
 * buttons, and checks what ends up in the sender and subject pattern files and in the settings.
 * The dialog holds both texts at once and swaps the shown one on the radio buttons. It converts
 * between file bytes and edit text while keeping each file's line ends, and it writes both files
 * on OK. The tests also pin the 4095-byte limit, counted in file bytes, and the message shown when
 * a write fails.
 */
#include <QPlainTextEdit>
#include <QRadioButton>
#include <sys/stat.h>

#include "platform/text_qt.h"
#include "settings/filter_dialog.h"
#include "settings_dialogs/settings_fixture.h"

namespace melder::test {
namespace {

using F = FilterDialog;
using melder::test::ReadBytes;
using melder::test::WriteBytes;

class FilterTest : public SettingsFixture {
protected:
    static QPlainTextEdit* Patterns(QWidget* d) { return ControlAs<QPlainTextEdit>(d, F::kPatterns); }
    // Moves the cursor to the end first, so typed text is appended to whatever the field already
    // holds.
    static void Type(QWidget* d, const QString& text) {
        Patterns(d)->setFocus();
        Patterns(d)->moveCursor(QTextCursor::End);
        // QTest types ASCII only; other characters arrive as an input would insert them.
        bool ascii = true;
        for (QChar ch : text) ascii = ascii && ch.unicode() < 128;
        if (ascii)
            QTest::keyClicks(Patterns(d), text);
        else
            Patterns(d)->insertPlainText(text);
    }
    static void Enter(QWidget* d) { QTest::keyClick(Patterns(d), Qt::Key_Return); }
    // Both helpers read the raw bytes from the instance's paths, so the tests compare exact file
    // contents.
    std::string Sender() const { return ReadBytes(instance.senderFilterPath); }
    std::string Subject() const { return ReadBytes(instance.subjectFilterPath); }
};

TEST_F(FilterTest, OpensWithTheSenderTextAndTheCaseSetting) {
    WriteBytes(instance.senderFilterPath, "*spam*\r\n*m\xFCller*");
    WriteBytes(instance.subjectFilterPath, "Werbung*");
    settings.action.FilterCaseSensitive = 0;
    instance.instanceName = "Arbeit";
    F d(env);
    EXPECT_EQ(d.windowTitle(), "Melder - Filtereinstellungen [Arbeit]");
    // The Latin-1 byte \xFC in the file is shown as ü, and CR LF becomes a bare line feed in the
    // field.
    EXPECT_EQ(Patterns(&d)->toPlainText(), QString::fromUtf8("*spam*\n*müller*"));
    EXPECT_TRUE(ControlAs<QRadioButton>(&d, F::kSender)->isChecked());
    EXPECT_FALSE(Box(&d, F::kCaseSensitive)->isChecked());
    EXPECT_EQ(d.shown(), F::kShownSender);
}

TEST_F(FilterTest, MissingFilesGiveEmptyTextsWithoutAMessage) {
    F d(env);
    EXPECT_TRUE(Patterns(&d)->toPlainText().isEmpty());
    Click(&d, F::kSubject);
    EXPECT_TRUE(Patterns(&d)->toPlainText().isEmpty());
    // Missing files bring no message, unlike the failed writes tested below.
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(FilterTest, BothTextsAreKeptWhileSwitchingAndStoredWithCrLf) {
    F d(env);
    ASSERT_TRUE(ShowActive(&d));
    Type(&d, "*spam*");
    Enter(&d);
    Type(&d, "news@*");
    Click(&d, F::kSubject);
    EXPECT_EQ(d.shown(), F::kShownSubject);
    // Switching puts the focus back into the pattern field.
    EXPECT_EQ(QApplication::focusWidget(), Patterns(&d));
    Type(&d, QString::fromUtf8("*Gewinnspiel*"));
    Enter(&d);
    Type(&d, QString::fromUtf8("Größe*"));
    Click(&d, F::kSender);
    EXPECT_EQ(Patterns(&d)->toPlainText(), "*spam*\nnews@*");
    Click(&d, F::kSubject);
    EXPECT_EQ(Patterns(&d)->toPlainText(), QString::fromUtf8("*Gewinnspiel*\nGröße*"));
    Click(&d, F::kOk);
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(Sender(), "*spam*\r\nnews@*");
    // On OK both files are written with CR LF, and ö and ß come back as the single Latin-1 bytes
    // \xF6 and \xDF.
    EXPECT_EQ(Subject(), "*Gewinnspiel*\r\nGr\xF6\xDF" "e*");
}

TEST_F(FilterTest, SwitchingWithoutChangesKeepsTheFilesByteForByte) {
    struct Case {
        std::string sender, subject;
    } cases[] = {
        {"a*\r\nb*\r\n", "x*\r\n"},
        {"lf-only*\nsecond*\n", "no line end"},
        {"", "\r\n\r\n*leer*"},
    };
    // The cases cover CR LF with a final line end, LF only, and empty text or leading line ends;
    // three switches back and forth must change no byte.
    for (const Case& c : cases) {
        WriteBytes(instance.senderFilterPath, c.sender);
        WriteBytes(instance.subjectFilterPath, c.subject);
        F d(env);
        for (int i = 0; i < 3; ++i) {
            Click(&d, F::kSubject);
            Click(&d, F::kSender);
        }
        Click(&d, F::kOk);
        EXPECT_EQ(Sender(), c.sender);
        EXPECT_EQ(Subject(), c.subject);
    }
}

TEST_F(FilterTest, ClickingTheShownTextsButtonKeepsWhatWasTyped) {
    WriteBytes(instance.senderFilterPath, "alt*");
    F d(env);
    ASSERT_TRUE(ShowActive(&d));
    Type(&d, "neu");
    Click(&d, F::kSender);
    // Clicking the radio button of the text already shown does not reload the file, so the typed
    // "neu" stays.
    EXPECT_EQ(Patterns(&d)->toPlainText(), "alt*neu");
    Click(&d, F::kOk);
    EXPECT_EQ(Sender(), "alt*neu");
}

TEST_F(FilterTest, AnEmptiedFieldWritesAnEmptyFile) {
    WriteBytes(instance.senderFilterPath, "*spam*\r\n");
    F d(env);
    Patterns(&d)->clear();
    Click(&d, F::kOk);
    EXPECT_TRUE(std::filesystem::exists(instance.senderFilterPath));
    EXPECT_EQ(std::filesystem::file_size(instance.senderFilterPath), 0u);
    // The subject file is written too, and it is empty because it did not exist.
    EXPECT_EQ(std::filesystem::file_size(instance.subjectFilterPath), 0u);
}

TEST_F(FilterTest, CancelLeavesFilesAndSettingUntouched) {
    WriteBytes(instance.senderFilterPath, "one*");
    WriteBytes(instance.subjectFilterPath, "two*");
    F d(env);
    ASSERT_TRUE(ShowActive(&d));
    Type(&d, "x");
    Click(&d, F::kSubject);
    Type(&d, "y");
    Click(&d, F::kCaseSensitive);
    Click(&d, F::kCancel);
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(Sender(), "one*");
    EXPECT_EQ(Subject(), "two*");
    // The check box click is dropped with Cancel: the setting keeps its value 1, and no key is
    // written to the ini.
    EXPECT_EQ(settings.action.FilterCaseSensitive, 1);
    EXPECT_FALSE(ini.Find(kSectionAction, "FilterCaseSensitive"));
}

TEST_F(FilterTest, TheCaseSettingIsWrittenEvenWhenAFileFails) {
    struct Case {
        bool senderFails;
        bool writeFailure;  // false: cannot even be created
        int text;
    } cases[] = {{true, false, 8}, {true, true, 9}, {false, false, 10}, {false, true, 11}};
    for (const Case& c : cases) {
        presenter.shown.clear();
        const std::string good = dir.File("good.txt");
        // A directory at the path makes the write fail, and a path in a missing folder makes
        // creating the file fail.
        const std::string bad = c.writeFailure ? dir.File("a-directory") : dir.File("no/such/dir.txt");
        if (c.writeFailure) std::filesystem::create_directories(bad);
        instance.senderFilterPath = c.senderFails ? bad : good;
        instance.subjectFilterPath = c.senderFails ? good : bad;
        // Removing the good file first ensures that its content afterwards comes from this pass.
        std::filesystem::remove(good);
        F d(env);
        Patterns(&d)->setPlainText("*x*");
        Click(&d, F::kSubject);
        Patterns(&d)->setPlainText("*y*");
        Click(&d, F::kCaseSensitive);
        Click(&d, F::kOk);
        EXPECT_EQ(d.result(), 1) << c.text;
        // The check box starts on, so the click stores 0 even though one file failed.
        EXPECT_EQ(IniValue(kSectionAction, "FilterCaseSensitive"), "0") << c.text;
        EXPECT_EQ(settings.action.FilterCaseSensitive, 0);
        ASSERT_EQ(presenter.shown.size(), 1u) << c.text;
        EXPECT_EQ(presenter.shown[0].flags, kMbIconExclamation);
        // The message text comes from the string table with the failing path filled in.
        EXPECT_EQ(presenter.shown[0].text, LoadString(1024, c.text, bad.c_str()));
        // The other file is written all the same.
        EXPECT_EQ(ReadBytes(good), c.senderFails ? "*y*" : "*x*") << c.text;
        // Reset, so the next pass toggles from 1 again.
        settings.action.FilterCaseSensitive = 1;
    }
}

TEST_F(FilterTest, TheFieldHoldsAtMost4095Bytes) {
    F d(env);
    ASSERT_TRUE(ShowActive(&d));
    Patterns(&d)->setPlainText(QString(4094, QLatin1Char('a')));
    Type(&d, "bcd");
    // 4094 bytes leave room for one more, so only "b" of "bcd" is kept.
    EXPECT_EQ(Patterns(&d)->toPlainText(), QString(4094, QLatin1Char('a')) + "b");
    // A line end counts two bytes in the file.
    Patterns(&d)->setPlainText(QString(4091, QLatin1Char('a')) + "\n\n\n");
    // 4091 letters and three line ends would be 4097 bytes with CR LF; two line ends make exactly
    // 4095.
    EXPECT_EQ(Patterns(&d)->toPlainText(), QString(4091, QLatin1Char('a')) + "\n\n");
    EXPECT_EQ(FromEditText(FromQt(Patterns(&d)->toPlainText()), LineEnd::CrLf).size(), 4095u);
    Click(&d, F::kOk);
    EXPECT_EQ(Sender().size(), 4095u);
}

TEST_F(FilterTest, ALongPasteIsCutToTheLongestPrefixThatFits) {
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");  // one '?' in the file, two QChars
    const QString a = QString(QLatin1Char('a'));
    struct Case {
        const char* name;
        std::string file;  // its line ends are kept
        QString pasted;
        QString kept;
    };
    const Case cases[] = {
        {"plain", "", a.repeated(50000), a.repeated(4095)},
        {"umlauts count one byte", "", QString::fromUtf8("\xC3\xA4").repeated(5000),
         QString::fromUtf8("\xC3\xA4").repeated(4095)},
        {"CR LF line ends", "", a.repeated(3000) + QString(2000, QLatin1Char('\n')),
         a.repeated(3000) + QString(547, QLatin1Char('\n'))},
        {"LF line ends", "x\ny", a.repeated(3000) + QString(2000, QLatin1Char('\n')),
         a.repeated(3000) + QString(1095, QLatin1Char('\n'))},
        {"pair before the limit", "", a.repeated(4094) + grin + a.repeated(50), a.repeated(4094) + grin},
        {"pair across the limit", "", a.repeated(4095) + grin, a.repeated(4095)},
    };
    // With CR LF, 3000 letters leave 1095 bytes, which is room for 547 line ends (1094 bytes); a
    // file with LF ends counts one byte each, so 1095 fit. An umlaut counts one byte, and so does
    // the two-QChar emoji; a pair that would cross the limit is dropped whole rather than split.
    for (const Case& c : cases) {
        WriteBytes(instance.senderFilterPath, c.file);
        F d(env);
        Patterns(&d)->setPlainText(c.pasted);
        EXPECT_EQ(Patterns(&d)->toPlainText(), c.kept) << c.name;
    }
}

TEST_F(FilterTest, HelpOfTheDialog) {
    UrlCatcher catcher({"file"});
    F d(env);
    ASSERT_TRUE(ShowActive(&d));
    QTest::keyClick(Patterns(&d), Qt::Key_F1);
    ASSERT_EQ(catcher.opened.size(), 1u);
    // F1 in the dialog opens its help at the anchor ctx101.
    EXPECT_EQ(catcher.opened[0].fragment(), "ctx101");
}

}  // namespace
}  // namespace melder::test
