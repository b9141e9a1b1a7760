// The program's message box: buttons, default button, icon and texts from
// the flags, the pressed button as its Windows number.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "ui/qt_message_presenter.h"

namespace melder {
namespace {

// Snapshot of what the open box showed, filled by the poll in ShowAndPress; defaultButton stays
// empty when the box has no default button.
struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<QString> buttons;
    QString defaultButton;
};

// Shows one box through the presenter, looks at it while it is open and
// presses the button labelled press.
int ShowAndPress(unsigned flags, const std::string& text, const std::string& caption, const QString& press,
                 SeenBox& seen) {
    // Present blocks until the box closes, so the box can only be inspected from a timer that
    // fires inside the box's own event loop; ticking every 10 ms waits until the box has become
    // the active modal widget.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Stopped first so the box is read and pressed only once; a later tick could otherwise
        // find the same box, or a following one, again.
        poll.stop();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons()) seen.buttons.push_back(b->text());
        // Sorted so the comparison with the expected list does not depend on the order in which Qt
        // lays out the buttons.
        std::sort(seen.buttons.begin(), seen.buttons.end());
        if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == press) {
                b->click();
                return;
            }
        }
        // No button carries the label press, so the box is rejected as Escape would reject it;
        // ClosingAQuestionAnswersNo relies on this path.
        box->reject();
    });
    poll.start();
    QtMessagePresenter presenter(true);
    return presenter.Present(nullptr, flags, text, caption);
}

// Each row gives the flags, what the box must show and which label to press. 292 differs from 36
// only by 256, and the expected default moves from the first button to the second. The two rows
// with flags 37 differ only in the pressed button, so the trace alone does not tell them apart.
TEST(QtMessagePresenter, ButtonsIconAndDefaultFollowTheFlags) {
    const struct {
        unsigned flags;
        QMessageBox::Icon icon;
        std::vector<QString> buttons;  // sorted
        QString defaultButton;
        QString press;
        int result;
    } cases[] = {
        {16, QMessageBox::Critical, {"OK"}, "OK", "OK", kIdOk},
        {64, QMessageBox::Information, {"OK"}, "OK", "OK", kIdOk},
        {48, QMessageBox::Warning, {"OK"}, "OK", "OK", kIdOk},
        {0, QMessageBox::NoIcon, {"OK"}, "OK", "OK", kIdOk},
        {36, QMessageBox::Question, {"&Ja", "&Nein"}, "&Ja", "&Nein", kIdNo},
        {292, QMessageBox::Question, {"&Ja", "&Nein"}, "&Nein", "&Ja", kIdYes},
        {37, QMessageBox::Question, {"&Wiederholen", "Abbrechen"}, "&Wiederholen", "Abbrechen", kIdCancel},
        {37, QMessageBox::Question, {"&Wiederholen", "Abbrechen"}, "&Wiederholen", "&Wiederholen", kIdRetry},
        {49, QMessageBox::Warning, {"Abbrechen", "OK"}, "OK", "OK", kIdOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        SeenBox seen;
        EXPECT_EQ(ShowAndPress(c.flags, "text", "Melder - x", c.press, seen), c.result);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.defaultButton, c.defaultButton);
    }
}

TEST(QtMessagePresenter, TextsAreConvertedFromWindows1252) {
    SeenBox seen;
    // The literal is split after \xDF because a hex escape would otherwise also take the following
    // e as a digit.
    ShowAndPress(64, "Gr\xF6\xDF" "e \x80 5\nzweite Zeile", "Melder - Information", "OK", seen);
    EXPECT_EQ(seen.text, QString::fromUtf8("Größe € 5\nzweite Zeile"));
    EXPECT_EQ(seen.title, QString::fromUtf8("Melder - Information"));
}

TEST(QtMessagePresenter, ClosingAQuestionAnswersNo) {
    SeenBox seen;
    // No button pressed: the box is rejected as the Escape key would.
    EXPECT_EQ(ShowAndPress(36, "?", "Melder - Frage", "none", seen), kIdNo);
}

TEST(QtMessagePresenter, WithoutADisplayTheDefaultButtonAnswers) {
    // The rest of the test only makes sense without a display, where Present returns an answer
    // instead of waiting for a click.
    ASSERT_TRUE(QtMessagePresenter::Headless());
    QtMessagePresenter presenter;
    // The answers are the default buttons from the table above: for 292 that is the second button,
    // No, and for 37 it is Retry.
    EXPECT_EQ(presenter.Present(nullptr, 292, "Frage", "Melder - Frage"), kIdNo);
    EXPECT_EQ(presenter.Present(nullptr, 37, "Frage", "Melder - Frage"), kIdRetry);
}

}  // namespace
}  // namespace melder
