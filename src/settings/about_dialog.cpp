/*
 * Builds the about dialog from its template, with the logo, the program-name picture and two
 * painted link pictures. A left click on a link opens the support mail or the home page through
 * the desktop. From construction until done() or destruction, the dialog publishes itself as the
 * open settings dialog in env.state. It is brought to the front each time it is shown.
 */
#include "settings/about_dialog.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "core/messages/messages.h"
#include "platform/help.h"
#include "platform/text_qt.h"
#include "settings/dialog_support.h"
#include "settings/templates.h"

#ifndef MELDER_SUPPORT_ADDRESS
// Used when the build defines no support address; both the link text and the mailto URL come from
// it.
#define MELDER_SUPPORT_ADDRESS "melder@example.org"
#endif
#ifndef MELDER_HOMEPAGE
#define MELDER_HOMEPAGE "https://example.org/melder/"
#endif

namespace melder {
namespace {

// A link picture: a small glyph and the underlined link text.
QPixmap LinkPicture(const QString& text, const QFont& font, bool mail) {
    QFont f = font;
    f.setUnderline(true);
    const QFontMetrics fm(f);
    // The glyph is a square as wide as the font height. The total width is glyph, a 4-pixel gap,
    // the text advance and 1 pixel of slack.
    const int glyph = fm.height();
    const int width = glyph + 4 + fm.horizontalAdvance(text) + 1;
    QPixmap pixmap(width, fm.height());
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x1a, 0x4f, 0xb0);
    p.setPen(QPen(blue, 1.2));
    // The envelope spans the middle 56% of the height, starting at 22%.
    const QRectF box(1.5, glyph * 0.22, glyph - 3.0, glyph * 0.56);
    if (mail) {
        p.drawRect(box);
        p.drawLine(box.topLeft(), box.center());
        p.drawLine(box.topRight(), box.center());
    } else {
        const QRectF globe(1.5, 1.5, glyph - 3.0, glyph - 3.0);
        p.drawEllipse(globe);
        // A second ellipse, narrowed by 30% of the width on each side, draws the globe's meridian.
        p.drawEllipse(globe.adjusted(globe.width() * 0.3, 0, -globe.width() * 0.3, 0));
        p.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
    }
    p.setFont(f);
    p.setPen(blue);
    // The baseline sits at the ascent, so the text fills the pixmap's height and starts after the
    // glyph and the gap.
    p.drawText(QPoint(glyph + 4, fm.ascent()), text);
    return pixmap;
}

// A picture control shows its image at the image's own size, centred where
// the template put it.
void ShowPicture(QLabel* label, const QPixmap& pixmap) {
    const QRect r = label->geometry();
    // deviceIndependentSize divides by the pixmap's device pixel ratio, so a high-DPI picture is
    // placed at its logical size.
    const QSize size = pixmap.deviceIndependentSize().toSize();
    label->setPixmap(pixmap);
    // The label keeps the template's top edge and horizontal centre but takes the image's size,
    // which may be larger than the template's box.
    label->setGeometry(r.center().x() - size.width() / 2, r.y(), size.width(), size.height());
}

}  // namespace

QUrl SupportMailUrl(const std::string& versionText) {
    // The Windows-1252 version text is converted to a QString first, so the percent-encoding is of
    // its UTF-8 form.
    const QByteArray subject = QUrl::toPercentEncoding(ToQt(versionText));
    // The at sign is left unencoded so the address stays readable as an address.
    const QByteArray address = QUrl::toPercentEncoding(QStringLiteral(MELDER_SUPPORT_ADDRESS), "@");
    return QUrl::fromEncoded("mailto:" + address + "?subject=" + subject, QUrl::StrictMode);
}

QUrl HomePageUrl() { return QUrl(QStringLiteral(MELDER_HOMEPAGE), QUrl::StrictMode); }

AboutDialog::AboutDialog(SettingsEnv& env, QWidget* parent) : QDialog(parent), env_(env) {
    const DialogTemplate& t = AboutTemplate();
    BuildDialog(this, t, {});
    SetProgramIcon(this);
    LayoutDialog(this, t);
    // done() and the destructor clear this entry only while it still points at this dialog.
    env_.state.settingsDialog = this;
    setWindowTitle(ToQt(VersionText()));

    const QList<QLabel*> labels = findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    // The first two pictures of the template: logo and program name.
    int picture = 0;
    for (QLabel* label : labels) {
        // Only direct-child labels whose ControlId is -1 and that have no text count as pictures,
        // taken in child order, and only the first two.
        if (ControlId(label) != -1 || !label->text().isEmpty() || picture >= 2) continue;
        const int resource = picture++ == 0 ? 138 : 139;
        const qreal ratio = devicePixelRatioF();
        // The picture is rendered at the label's size times the device pixel ratio, then tagged
        // with that ratio so it shows sharp at the label's logical size.
        QPixmap pixmap = SettingsImage(resource, (QSizeF(label->size()) * ratio).toSize());
        pixmap.setDevicePixelRatio(ratio);
        ShowPicture(label, pixmap);
    }
    const std::pair<int, bool> links[] = {{kMailLink, true}, {kHomeLink, false}};
    for (const auto& [id, mail] : links) {
        auto* label = ControlAs<QLabel>(this, id);
        // Without scheme and trailing slash the display string still starts with "//", which
        // mid(2) removes.
        const QString text = mail ? QStringLiteral(MELDER_SUPPORT_ADDRESS)
                                  : HomePageUrl().toDisplayString(QUrl::RemoveScheme | QUrl::StripTrailingSlash)
                                        .mid(2);
        ShowPicture(label, LinkPicture(text, font(), mail));
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(mail ? SupportMailUrl(VersionText()).toDisplayString() : HomePageUrl().toDisplayString());
        // Clicks are handled in eventFilter; the label itself does nothing with them.
        label->installEventFilter(this);
    }
    connect(ControlAs<QPushButton>(this, kOk), &QPushButton::clicked, this, &QDialog::accept);
    InstallContextHelp(this, kAboutHelpId);
}

AboutDialog::~AboutDialog() {
    if (env_.state.settingsDialog == this) env_.state.settingsDialog = nullptr;
}

void AboutDialog::done(int) {
    if (env_.state.settingsDialog == this) env_.state.settingsDialog = nullptr;
    // The result passed in is ignored, so exec() returns 1 however the dialog was closed.
    QDialog::done(1);
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const int id = ControlId(qobject_cast<QWidget*>(watched));
        // A link the desktop cannot open is not reported.
        if (id == kMailLink) QDesktopServices::openUrl(SupportMailUrl(VersionText()));
        if (id == kHomeLink) QDesktopServices::openUrl(HomePageUrl());
        // Only left releases on the two links are consumed; every other event goes on to the base
        // class.
        if (id == kMailLink || id == kHomeLink) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Called after the base class so the window is already shown when it is raised.
    ShowInFront(env_, this);
}

}  // namespace melder
