/*
 * Runs the modal new-mail window, showing either the overview list of new mail headers or the
 * short one-line notice, built from the template chosen by templateId_. Create builds the
 * controls, restores the saved position and size, wires the buttons and performs the first
 * refresh. refresh then re-evaluates countdowns, buttons, caption, header text and rows whenever
 * the mail state changes. Two QTimer-driven countdowns run: autoClose_ closes the window and
 * hangup_ disconnects a self-dialed line, with -1 meaning suspended. The close paths end in
 * EndDialog, and the destructor calls Destroyed if none did; Destroyed saves settings, clears
 * notificationWindow and reactivates the previous foreground window.
 */
#include "ui/notification_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>

#include "core/command_ids.h"
#include "core/messages/messages.h"
#include "platform/desktop_windows.h"
#include "platform/dialog_template.h"
#include "platform/help.h"
#include "platform/screen_saver.h"
#include "platform/text_qt.h"
#include "state/ini_file.h"
#include "ui/animation_player.h"
#include "ui/notification_templates.h"
#include "ui/overview_rules.h"

namespace melder {
namespace {

// Item data role that holds each row's MailHeaderRecord pointer; rows point into the mail list, so
// its records must stay alive while they are shown.
constexpr int kRecordRole = Qt::UserRole + 1;
constexpr size_t kSavedCaptionMax = 199;
constexpr size_t kSavedLabelMax = 29;
// Layout makes the header text this many pixels narrower than the list.
constexpr int kHeaderTextShorter = 180;

// Returns null for a null item; otherwise turns the quintptr stored by FillRows back into the
// record pointer.
MailHeaderRecord* RecordOf(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<MailHeaderRecord*>(item->data(0, kRecordRole).value<quintptr>()) : nullptr;
}

QString Cell(const std::optional<std::string>& text) { return text ? ToQt(*text) : QString(); }

// Falls back to the primary screen while the window is not yet on a screen.
QScreen* ScreenOf(const QWidget* window) {
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

}  // namespace

NotificationWindow::NotificationWindow(NotificationContext& context, int templateId, QWidget* parent)
    : QDialog(parent), ctx_(context), templateId_(templateId) {
    // The window is not deleted on close; RunOverview deletes it after exec returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Default periods: auto-close ticks once a minute and hang-up once a second, so DialogTimeout
    // 3 closes after about three minutes; SetTimerPeriods can change both.
    autoCloseTimer_.setInterval(60000);
    hangupTimer_.setInterval(1000);
    connect(&autoCloseTimer_, &QTimer::timeout, this, &NotificationWindow::TickAutoClose);
    connect(&hangupTimer_, &QTimer::timeout, this, &NotificationWindow::TickHangup);
    Create();
}

// A window destroyed without passing through EndDialog still saves its settings and releases
// notificationWindow here.
NotificationWindow::~NotificationWindow() {
    if (!destroyed_) Destroyed();
}

void NotificationWindow::SetTimerPeriods(int autoCloseMs, int hangupMs) {
    autoCloseTimer_.setInterval(autoCloseMs);
    hangupTimer_.setInterval(hangupMs);
}

// Counts new and filtered mail together; 2 new and 1 filtered gives 3.
int32_t NotificationWindow::MessageCount() const { return ctx_.state.newCount.load() + ctx_.state.filteredCount; }

void NotificationWindow::Create() {
    const Settings& s = ctx_.settings;
    // Any id other than kTemplateOverview gets the short layout.
    const DialogTemplate& t = templateId_ == kTemplateOverview ? OverviewTemplate() : ShortNotificationTemplate();
    BuildDialog(this, t, ctx_.instance.instanceName);
    setWindowIcon(QIcon(QStringLiteral(":/icons/106.svg")));
    setModal(true);
    FitControlTexts();

    // Saved caption and label, cut as the fixed buffers of the original did.
    savedCaption_ = windowTitle().left(static_cast<int>(kSavedCaptionMax));
    if (auto* hangup = ControlAs<QPushButton>(this, kCtlHangup))
        savedHangupLabel_ = hangup->text().left(static_cast<int>(kSavedLabelMax));

    previousRowCount_ = 0;
    // Registered before the first refresh, so NotificationService finds this window from now on.
    ctx_.state.notificationWindow = this;

    // BuildDialog made the template's size the smallest one.
    list_ = ControlAs<QTreeWidget>(this, kCtlList);
    // Anchors are measured at the template size, before any saved size is applied, so Layout keeps
    // the template's margins.
    CaptureAnchors();

    if (s.action.DialogSavePosition == 1) {
        // Saved values are read as 16-bit unsigned, so -10 becomes 65526; a left or a top of 0
        // keeps the default placement.
        const int left = static_cast<uint16_t>(s.header.DlgLeft);
        const int top = static_cast<uint16_t>(s.header.DlgTop);
        if (left != 0 && top != 0) move(left, top);
    }
    // The saved size applies only to the list layout with at least one message, and each side is
    // raised to the template minimum if it is smaller.
    if (s.action.DialogReadHeader == 1 && MessageCount() >= 1 && list_) {
        const int w = static_cast<uint16_t>(s.header.DlgWidth);
        const int h = static_cast<uint16_t>(s.header.DlgHeight);
        if (w > 0 && h != 0) {
            resize(std::max(w, minimumWidth()), std::max(h, minimumHeight()));
            Layout();
        }
        // Without saved positions the window is centred, clamped so that its top-left corner stays
        // on screen.
        if (s.action.DialogSavePosition == 0) CentreOnScreen(true);
        // listLayoutActive_ decides whether resizes rerun Layout and whether the size is saved on
        // close.
        listLayoutActive_ = true;
        if (auto* box = ControlAs<QCheckBox>(this, kCtlAutoSize)) box->setChecked(s.header.AutoSize == 1);
    } else {
        listLayoutActive_ = false;
    }

    // Both countdowns start idle at 0, so the first refresh starts the timers it needs.
    autoClose_ = 0;
    hangup_ = 0;
    // Starting at 0 means the first refresh that sees any new mail brings the window to the front.
    lastSeenNewCount_ = 0;

    // Wiring before the first refresh, so that its list changes already
    // reach the button rules.
    if (auto* b = ControlAs<QPushButton>(this, kCtlPreview)) connect(b, &QPushButton::clicked, this, &NotificationWindow::OnPreview);
    if (auto* b = ControlAs<QPushButton>(this, kCtlDelete)) connect(b, &QPushButton::clicked, this, &NotificationWindow::OnDelete);
    if (auto* b = ControlAs<QPushButton>(this, kCtlHangup)) connect(b, &QPushButton::clicked, this, &NotificationWindow::OnHangup);
    if (auto* b = ControlAs<QPushButton>(this, kCtlStartMailer))
        connect(b, &QPushButton::clicked, this, &NotificationWindow::OnStartMailer);
    if (auto* b = ControlAs<QPushButton>(this, kCtlClose)) connect(b, &QPushButton::clicked, this, [this] { CloseWindow(true); });
    if (auto* box = ControlAs<QCheckBox>(this, kCtlAutoSize)) connect(box, &QCheckBox::clicked, this, &NotificationWindow::OnAutoSize);
    if (list_) {
        // Our own sort rules; Qt's sorting stays off (turning it off also
        // makes the header unclickable, so that comes afterwards).
        list_->setSortingEnabled(false);
        list_->header()->setSectionsClickable(true);
        list_->setSelectionBehavior(QAbstractItemView::SelectRows);
        list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        list_->setWordWrap(false);
        list_->header()->setSectionsMovable(false);
        // Header clicks drive SortRows through HeaderSort instead of Qt's own sorting.
        connect(list_->header(), &QHeaderView::sectionClicked, this, &NotificationWindow::OnHeaderClicked);
        connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnPreview(); });
        connect(list_, &QTreeWidget::itemSelectionChanged, this, &NotificationWindow::UpdateListButtons);
        // The viewport filter sees wheel and mouse events, for acknowledging and for scrolling one
        // row at a time.
        list_->viewport()->installEventFilter(this);
    }
    // Direct children get the filter so that What's This requests reach ShowHelpFor.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->installEventFilter(this);

    // firstFill 1 also sets up the four columns and their header texts.
    refresh(1);

    if (auto* label = ControlAs<QLabel>(this, kCtlAnimation)) {
        animation_ = new AnimationPlayer(label);
        const std::string& avi = ctx_.instance.aviPath;
        // An empty or missing animation path leaves the player unopened.
        if (!avi.empty() && QFileInfo::exists(QString::fromStdString(avi))) animation_->Open(avi);
    }

    // Making the first row current and selected also fires itemSelectionChanged, which enables
    // Delete.
    if (list_ && list_->topLevelItemCount() > 0) {
        QTreeWidgetItem* first = list_->topLevelItem(0);
        list_->setCurrentItem(first);
        first->setSelected(true);
    }
    if (MessageCount() >= 1 && list_) {
        list_->setFocus();
    } else if (QWidget* close = Control(this, kCtlClose)) {
        close->setFocus();
    }
}

void NotificationWindow::FitControlTexts() {
    // The template's rectangles were made for a narrower font. A button
    // whose label does not fit gets a smaller font; the check box, whose
    // text stands left of the box, grows to the left.
    for (QPushButton* button : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        QFont font = button->font();
        // Shrinks in 0.5-point steps until the label fits or the size reaches 6.5 points; a
        // 9-point label that fits after two steps ends at 8 points.
        while (button->sizeHint().width() > button->width() && font.pointSizeF() > 6.5) {
            font.setPointSizeF(font.pointSizeF() - 0.5);
            button->setFont(font);
        }
    }
    if (auto* box = ControlAs<QCheckBox>(this, kCtlAutoSize)) {
        const int needed = box->sizeHint().width();
        if (needed > box->width()) {
            const QRect r = box->geometry();
            // Keeps the right edge and grows to the left, but not past x 0: with the right edge at
            // 328 and 100 needed, the box spans 229 to 328.
            box->setGeometry(std::max(0, r.right() + 1 - needed), r.y(), std::min(needed, r.right() + 1), r.height());
        }
    }
}

// Records each control's offsets so that Layout can keep them at any window size: the list
// stretches, the hang-up button keeps its left offset, and the other buttons and the check box
// stay fixed to the bottom-right corner.
void NotificationWindow::CaptureAnchors() {
    const QSize client = size();
    if (list_) {
        const QRect r = list_->geometry();
        anchors_.listTopLeft = r.topLeft();
        // Distance from the list's right edge to the window's; a 336-wide window with the list
        // spanning 7 to 329 gives 7.
        anchors_.listRight = client.width() - (r.x() + r.width());
        anchors_.listBottom = client.height() - (r.y() + r.height());
    }
    anchors_.headerText = Control(this, kCtlHeaderText);
    if (QWidget* hangup = Control(this, kCtlHangup)) {
        anchors_.hangup = hangup;
        anchors_.hangupLeft = hangup->x();
        anchors_.hangupBottom = client.height() - hangup->y();
    }
    for (int id : {kCtlPreview, kCtlDelete, kCtlStartMailer, kCtlClose, kCtlAutoSize}) {
        if (QWidget* w = Control(this, id))
            anchors_.corners.push_back({w, client.width() - w->x(), client.height() - w->y()});
    }
}

void NotificationWindow::Layout() {
    if (!list_) return;
    const QSize client = size();
    // A 500-wide window with list left 7 and right margin 7 gives a 486-wide list; negative
    // results are clamped to 0.
    const int listW = client.width() - anchors_.listTopLeft.x() - anchors_.listRight;
    const int listH = client.height() - anchors_.listTopLeft.y() - anchors_.listBottom;
    list_->setGeometry(anchors_.listTopLeft.x(), anchors_.listTopLeft.y(), std::max(0, listW), std::max(0, listH));
    if (QWidget* text = anchors_.headerText)
        text->resize(std::max(0, list_->width() - kHeaderTextShorter), text->height());
    if (QWidget* hangup = anchors_.hangup) hangup->move(anchors_.hangupLeft, client.height() - anchors_.hangupBottom);
    for (const Anchors::Corner& c : anchors_.corners)
        c.widget->move(client.width() - c.right, client.height() - c.bottom);
    update();
}

// clamp keeps the left and top at or past the screen's origin when the window is larger than the
// screen.
void NotificationWindow::CentreOnScreen(bool clamp) {
    QScreen* screen = ScreenOf(this);
    if (!screen) return;
    const QRect g = screen->geometry();
    int left = (g.width() - width()) / 2;
    int top = (g.height() - height()) / 2;
    if (clamp) {
        left = std::max(0, left);
        top = std::max(0, top);
    }
    move(g.x() + left, g.y() + top);
}

// Called once from Create with firstFill 1 and afterwards through NotificationService with 0.
void NotificationWindow::refresh(int firstFill) {
    const Settings& s = ctx_.settings;
    AppState& st = ctx_.state;
    const int32_t count = MessageCount();

    // 1. Auto-close countdown; a suspended one (-1) stays suspended.
    if (s.action.DialogTimeout != 0) {
        // The timer starts only from idle; a running countdown is reset to the full DialogTimeout
        // without restarting the timer.
        if (autoClose_ == 0) autoCloseTimer_.start();
        // A suspended countdown keeps -1 until ResumeCountdowns restores its saved value.
        if (autoClose_ >= 0) autoClose_ = s.action.DialogTimeout;
    } else if (autoClose_ > 0) {
        autoCloseTimer_.stop();
        autoClose_ = 0;
    }

    // 2. The hang-up countdown on "&Trennen".
    auto* hangupButton = ControlAs<QPushButton>(this, kCtlHangup);
    const DialupSettings& d = s.dialup;
    // Hang-up applies only to a line this program dialed; mode 1 also needs a nonzero delay and
    // HangupDialog, while any other nonzero mode always qualifies.
    if (st.selfDialed && d.Hangup != 0 && (d.Hangup != 1 || (d.HangupDelay != 0 && d.HangupDialog != 0))) {
        // Each refresh restarts the countdown from HangupDelay and puts back the plain button
        // label.
        if (hangup_ >= 0) {
            hangupTimer_.start();
            hangup_ = d.HangupDelay;
            if (hangupButton) {
                hangupButton->setText(savedHangupLabel_);
                hangupButton->show();
                hangupButton->setEnabled(true);
            }
        }
    } else {
        if (hangup_ > 0) hangupTimer_.stop();
        if (hangupButton) hangupButton->hide();
        hangup_ = 0;
    }

    // 3. and 4. The buttons.
    if (QWidget* b = Control(this, kCtlStartMailer))
        b->setEnabled(s.action.StartMail == 0 && count >= 1 && !s.account.Mail.empty());
    // Preview is visible when AllowDelete is 1 or MaxPreview is positive, and enabled only when
    // MailPreview is positive.
    if (QWidget* b = Control(this, kCtlPreview)) {
        b->setEnabled(s.action.MailPreview > 0);
        b->setVisible(s.action.AllowDelete == 1 || s.action.MaxPreview > 0);
    }
    if (QWidget* b = Control(this, kCtlDelete)) {
        b->setVisible(s.action.AllowDelete == 1);
        // Delete also needs at least one selected row.
        b->setEnabled(s.action.AllowDelete == 1 && list_ && !list_->selectedItems().isEmpty());
    }

    // 5. Caption and header text.
    std::string text;
    if (count > 1) {
        setWindowTitle(savedCaption_);
        text = LoadString(256, 13, static_cast<int>(count));
    } else if (count == 1) {
        setWindowTitle(savedCaption_);
        text = LoadString(256, 12);
    } else {
        // With no mail the caption falls back to the program name, followed by the instance name
        // in brackets when there is one.
        QString caption = QStringLiteral("Melder");
        if (!ctx_.instance.instanceName.empty())
            caption = QStringLiteral("%1 [%2]").arg(caption, ToQt(ctx_.instance.instanceName));
        setWindowTitle(caption);
        // A negative count picks a different text than zero does.
        text = LoadString(256, count == 0 ? 26 : 43);
        // With no mail left there is nothing to time out, so the auto-close countdown stops.
        autoCloseTimer_.stop();
        autoClose_ = 0;
    }
    if (auto* label = ControlAs<QLabel>(this, kCtlHeaderText)) label->setText(ToQt(text));

    // 6. The rows.
    if (s.action.DialogReadHeader == 1 && list_) FillRows(firstFill);

    // 7. and 8. Make sure the user sees a changed count.
    EndScreenSaver();
    // The window is raised only when the new-mail count changed since the last raise, such as from
    // 2 to 3; a change in filtered mail alone does not raise it.
    const int32_t newCount = st.newCount.load();
    if (newCount != lastSeenNewCount_) {
        BringToFront();
        lastSeenNewCount_ = newCount;
    }
}

// Rebuilds every row from the records whose isNew is 1, in mail-list order, before SortRows
// reorders them.
void NotificationWindow::FillRows(int firstFill) {
    const HeaderSettings& h = ctx_.settings.header;
    list_->clear();
    if (firstFill == 1) {
        list_->setColumnCount(4);
        QTreeWidgetItem* header = list_->headerItem();
        // Columns 1 and 2 take the widths stored as Col3Width and Col2Width, the same mapping as
        // StoreColumnWidths and FitColumns.
        const int ids[4] = {14, 16, 15, 49};
        const int widths[4] = {h.Col1Width, h.Col3Width, h.Col2Width, h.Col4Width};
        for (int c = 0; c < 4; ++c) {
            header->setText(c, ToQt(StringText(ids[c])));
            header->setTextAlignment(c, (c == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
            list_->setColumnWidth(c, ListColumnWidth(widths[c]));
        }
    }
    QList<QTreeWidgetItem*> items;
    for (MailHeaderRecord* r = ctx_.mailList.head(); r; r = r->next) {
        if (r->isNew != 1) continue;
        auto* item = new QTreeWidgetItem();
        item->setText(0, Cell(r->sender));
        item->setText(1, Cell(r->subject));
        item->setText(2, Cell(r->date));
        item->setText(3, Cell(r->sizeText));
        item->setTextAlignment(2, Qt::AlignHCenter | Qt::AlignVCenter);
        // The record pointer rides in column 0 for RecordOf.
        item->setData(0, kRecordRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(r)));
        items.append(item);
    }
    list_->addTopLevelItems(items);
    FitColumns();
    const int rows = list_->topLevelItemCount();
    // When the row count changed, scrolls to the first row beyond the old count, so going from 3
    // rows to 5 scrolls to index 3; after a shrink no item exists there and only the count is
    // updated.
    if (rows != previousRowCount_) {
        // The first row that was not there before.
        if (QTreeWidgetItem* first = list_->topLevelItem(previousRowCount_)) list_->scrollToItem(first);
        previousRowCount_ = rows;
    }
    SortRows();
}

// Orders rows by the HeaderSort code through CompareRecords by taking every row out and
// reinserting it, which is why the current row and selection are reapplied afterwards.
void NotificationWindow::SortRows() {
    if (!list_) return;
    const int code = ctx_.settings.action.HeaderSort;
    if (!collator_) {
        // Case-sensitive, in the order of the German language.
        collator_ = std::make_unique<QCollator>(QLocale(QLocale::German, QLocale::Germany));
        collator_->setCaseSensitivity(Qt::CaseSensitive);
    }
    QCollator& collator = *collator_;
    const TextCompare text = [&collator](const std::string& a, const std::string& b) {
        return collator.compare(ToQt(a), ToQt(b));
    };
    QTreeWidgetItem* current = list_->currentItem();
    std::vector<QTreeWidgetItem*> items;
    std::vector<QTreeWidgetItem*> selected;
    // Selection is recorded before takeTopLevelItem removes the item.
    while (list_->topLevelItemCount() > 0) {
        QTreeWidgetItem* item = list_->topLevelItem(0);
        if (item->isSelected()) selected.push_back(item);
        items.push_back(list_->takeTopLevelItem(0));
    }
    // stable_sort keeps mail-list order among rows that compare equal.
    std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return CompareRecords(*RecordOf(a), *RecordOf(b), code, text) < 0;
    });
    QList<QTreeWidgetItem*> ordered(items.begin(), items.end());
    list_->addTopLevelItems(ordered);
    // Signals are blocked while the current row and selection are restored, so
    // itemSelectionChanged does not fire for each restored row.
    const QSignalBlocker block(list_);
    if (current) list_->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected) item->setSelected(true);
}

// With AutoSize off it applies the stored widths and the saved window width; with it on it
// measures the sender and subject texts and lets FitSenderSubject choose the widths and whether
// the window widens.
void NotificationWindow::FitColumns() {
    const Settings& s = ctx_.settings;
    if (s.action.DialogReadHeader != 1 || MessageCount() < 1 || !list_) return;
    const HeaderSettings& h = s.header;
    if (h.AutoSize != 1) {
        list_->setColumnWidth(0, ListColumnWidth(h.Col1Width));
        list_->setColumnWidth(1, ListColumnWidth(h.Col3Width));
        list_->setColumnWidth(2, ListColumnWidth(h.Col2Width));
        list_->setColumnWidth(3, ListColumnWidth(h.Col4Width));
        // Width is the saved DlgWidth, but never below the template minimum; the height stays as
        // it is.
        const int w = std::max<int>(h.DlgWidth, minimumWidth());
        resize(w, height());
        Layout();
        if (s.action.DialogSavePosition == 0) CentreOnScreen(true);
        return;
    }
    const QFontMetrics fm(list_->font());
    FitInput in;
    in.col0 = list_->columnWidth(0);
    in.col1 = list_->columnWidth(1);
    // Measured widths start from the header captions, so an empty list still measures them.
    in.senderWidth = fm.horizontalAdvance(ToQt(StringText(14)));
    in.subjectWidth = fm.horizontalAdvance(ToQt(StringText(16)));
    for (MailHeaderRecord* r : RowRecords()) {
        if (r->sender) in.senderWidth = std::max(in.senderWidth, fm.horizontalAdvance(ToQt(*r->sender)));
        if (r->subject) in.subjectWidth = std::max(in.subjectWidth, fm.horizontalAdvance(ToQt(*r->subject)));
    }
    in.listWidth = list_->width();
    in.listLeft = anchors_.listTopLeft.x();
    in.listRight = anchors_.listRight;
    QScreen* screen = ScreenOf(this);
    // Without a screen the width 800 is used.
    in.screenWidth = screen ? screen->geometry().width() : 800;
    const FitResult out = FitSenderSubject(in);
    list_->setColumnWidth(0, ListColumnWidth(out.col0));
    list_->setColumnWidth(1, ListColumnWidth(out.col1));
    if (!out.resizeWindow) return;
    resize(std::max(out.windowWidth, minimumWidth()), height());
    // Centres without clamping here, unlike Create.
    if (s.action.DialogSavePosition != 1) CentreOnScreen(false);
    Layout();
}

std::vector<MailHeaderRecord*> NotificationWindow::RowRecords() const {
    std::vector<MailHeaderRecord*> records;
    if (!list_) return records;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) records.push_back(RecordOf(list_->topLevelItem(i)));
    return records;
}

std::vector<MailHeaderRecord*> NotificationWindow::MarkedRecords() const {
    std::vector<MailHeaderRecord*> records;
    if (!list_) return records;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->isSelected()) records.push_back(RecordOf(list_->topLevelItem(i)));
    return records;
}

// Moves or inspects the current row: results are record pointers as quintptr, or 1 and 0 for
// kNavIsMarked; 0 also means no list, no current row, or no row in that direction.
quintptr NotificationWindow::navigate(int code) {
    if (!list_) return 0;
    QTreeWidgetItem* focused = list_->currentItem();
    if (!focused) return 0;
    const int index = list_->indexOfTopLevelItem(focused);
    // topLevelItem returns null past the last row, so below is null at the end.
    QTreeWidgetItem* below = list_->topLevelItem(index + 1);
    QTreeWidgetItem* above = index > 0 ? list_->topLevelItem(index - 1) : nullptr;
    auto word = [](QTreeWidgetItem* item) { return reinterpret_cast<quintptr>(RecordOf(item)); };
    switch (code) {
    case kNavFocused:
        return word(focused);
    case kNavNext:
    case kNavPrevious: {
        QTreeWidgetItem* target = code == kNavNext ? below : above;
        if (!target) return 0;
        // The focus moves; selections (delete marks) stay as they are.
        list_->setCurrentItem(target, 0, QItemSelectionModel::NoUpdate);
        list_->scrollToItem(target);
        return word(target);
    }
    case kNavIsMarked:
        return focused->isSelected() ? 1 : 0;
    case kNavPeekNext:
        return word(below);
    case kNavPeekPrevious:
        return word(above);
    case kNavToggleMark:
        // Toggles the delete mark of the focused row and keeps it current and visible.
        focused->setSelected(!focused->isSelected());
        list_->setCurrentItem(focused, 0, QItemSelectionModel::NoUpdate);
        list_->scrollToItem(focused);
        return word(focused);
    default:
        return 0;
    }
}

// Runs once per autoCloseTimer_ interval; negative (suspended) values are left alone. At 0 the
// window closes unless a hang-up countdown is still running; DialogTimeout 2 closes after two
// ticks.
void NotificationWindow::TickAutoClose() {
    if (autoClose_ >= 1) {
        --autoClose_;
        if (autoClose_ == 0) {
            autoCloseTimer_.stop();
            if (hangup_ == 0) CloseWindow(false);
        }
    }
}

// Each tick lowers the count and relabels the button with the remaining time. At 0 it disconnects
// and disables the button, then closes if the auto-close countdown has already run out or no mail
// is left.
void NotificationWindow::TickHangup() {
    if (hangup_ < 1) return;
    --hangup_;
    auto* button = ControlAs<QPushButton>(this, kCtlHangup);
    if (hangup_ > 0) {
        if (button)
            button->setText(ToQt(HangupButtonLabel(FromQt(savedHangupLabel_), hangup_, StringText(22), StringText(21))));
        return;
    }
    hangupTimer_.stop();
    if (ctx_.disconnect) ctx_.disconnect();
    if (button) {
        button->setText(savedHangupLabel_);
        button->setEnabled(false);
    }
    if ((autoClose_ == 0 && ctx_.settings.action.DialogTimeout > 0) || MessageCount() == 0) CloseWindow(false);
}

// Returns the running countdowns and sets both to -1 so that their ticks ignore them.
NotificationWindow::Countdowns NotificationWindow::SuspendCountdowns() {
    const Countdowns saved{autoClose_, hangup_};
    autoClose_ = -1;
    hangup_ = -1;
    return saved;
}

// Puts back the exact saved values; ticks that fired meanwhile were ignored, so neither countdown
// lost time.
void NotificationWindow::ResumeCountdowns(Countdowns saved) {
    autoClose_ = saved.autoClose;
    hangup_ = saved.hangup;
}

// Sets the shared attentionAck flag, which user interaction and closing the window both set.
void NotificationWindow::Acknowledge() { ctx_.state.attentionAck.store(1); }

// Called on selection changes, so Delete follows whether any row is selected.
void NotificationWindow::UpdateListButtons() {
    if (QWidget* b = Control(this, kCtlPreview)) b->setEnabled(ctx_.settings.action.MailPreview > 0);
    if (QWidget* b = Control(this, kCtlDelete)) b->setEnabled(list_ && !list_->selectedItems().isEmpty());
}

void NotificationWindow::OnPreview() {
    Acknowledge();
    // Nothing opens without a current row or while MailPreview is 0.
    if (!list_ || !list_->currentItem() || ctx_.settings.action.MailPreview == 0) return;
    if (!ctx_.openPreview) return;
    // Countdowns are suspended so that the window can neither close nor hang up while the preview
    // is open.
    const Countdowns saved = SuspendCountdowns();
    ctx_.openPreview(*this);
    ResumeCountdowns(saved);
}

void NotificationWindow::OnDelete() {
    if (ctx_.deleteMarked) ctx_.deleteMarked(*this);
}

// Hangs up at once; the window closes only when no auto-close countdown is pending, that is, when
// autoClose_ is 0.
void NotificationWindow::OnHangup() {
    hangupTimer_.stop();
    hangup_ = 0;
    if (ctx_.disconnect) ctx_.disconnect();
    if (auto* button = ControlAs<QPushButton>(this, kCtlHangup)) {
        button->setText(savedHangupLabel_);
        button->setEnabled(false);
    }
    Acknowledge();
    if (autoClose_ != 0) return;
    EndDialog(1);
}

// The command is posted rather than run here, and the window closes right after.
void NotificationWindow::OnStartMailer() {
    if (ctx_.postCommand) ctx_.postCommand(CMD_START_MAILER);
    CloseWindow(true);
}

// Keeps the in-memory setting and the ini file in step.
void NotificationWindow::WriteHeaderKey(const char* key, int value, int& field) {
    field = value;
    ctx_.ini.WriteInt(kSectionHeader, key, value);
}

// Column 1 is saved as Col3Width and column 2 as Col2Width, the mapping that FillRows reads back.
void NotificationWindow::StoreColumnWidths() {
    HeaderSettings& h = ctx_.settings.header;
    WriteHeaderKey("Col1Width", list_->columnWidth(0), h.Col1Width);
    WriteHeaderKey("Col3Width", list_->columnWidth(1), h.Col3Width);
    WriteHeaderKey("Col2Width", list_->columnWidth(2), h.Col2Width);
    WriteHeaderKey("Col4Width", list_->columnWidth(3), h.Col4Width);
}

// When leaving manual mode, the manual widths and, in the list layout, the window size are saved
// before auto sizing changes them; nothing is saved while AutoSize is already 1.
void NotificationWindow::OnAutoSize(bool checked) {
    HeaderSettings& h = ctx_.settings.header;
    if (h.AutoSize == 0) {
        if (list_) StoreColumnWidths();
        if (listLayoutActive_) {
            WriteHeaderKey("DlgWidth", width(), h.DlgWidth);
            WriteHeaderKey("DlgHeight", height(), h.DlgHeight);
        }
    }
    h.AutoSize = checked ? 1 : 0;
    FitColumns();
    UpdateListButtons();
}

// NextSortCode derives the new HeaderSort from the old code and the clicked column; the code is
// written to the ini file at once.
void NotificationWindow::OnHeaderClicked(int column) {
    Acknowledge();
    ActionSettings& a = ctx_.settings.action;
    a.HeaderSort = static_cast<uint16_t>(NextSortCode(a.HeaderSort, column));
    ctx_.ini.WriteInt(kSectionAction, "HeaderSort", a.HeaderSort);
    SortRows();
    UpdateListButtons();
}

// Reached through NotificationService::Cancel, so it is not counted as a control action; reject,
// from Escape or the close box, is.
void NotificationWindow::cancel() { CloseWindow(false); }

void NotificationWindow::reject() { CloseWindow(true); }

// Saves the manual column widths and the AutoSize flag before ending; destroyed_ makes a repeated
// close do nothing.
void NotificationWindow::CloseWindow(bool fromControl) {
    if (destroyed_) return;
    HeaderSettings& h = ctx_.settings.header;
    if (list_ && h.AutoSize == 0) StoreColumnWidths();
    ctx_.ini.WriteInt(kSectionHeader, "AutoSize", h.AutoSize);
    // The line is left up; its countdown ends with the window.
    if (hangup_ > 0) ctx_.state.selfDialed = 0;
    if (fromControl) Acknowledge();
    EndDialog(1);
}

// Both timers stop before Destroyed, so no tick fires during teardown.
void NotificationWindow::EndDialog(int result) {
    if (destroyed_) return;
    autoCloseTimer_.stop();
    hangupTimer_.stop();
    Destroyed();
    QDialog::done(result);
}

// Runs once: destroyed_ then blocks later close paths and the destructor's call.
void NotificationWindow::Destroyed() {
    destroyed_ = true;
    Acknowledge();
    const Settings& s = ctx_.settings;
    HeaderSettings& h = ctx_.settings.header;
    if (s.action.DialogSavePosition == 1) {
        WriteHeaderKey("DlgLeft", pos().x(), h.DlgLeft);
        WriteHeaderKey("DlgTop", pos().y(), h.DlgTop);
    }
    // The size is saved only for the list layout in manual mode, since auto mode computes it.
    if (listLayoutActive_ && h.AutoSize == 0) {
        WriteHeaderKey("DlgWidth", width(), h.DlgWidth);
        WriteHeaderKey("DlgHeight", height(), h.DlgHeight);
    }
    if (animation_) animation_->Stop();
    // Clears the pointer only if it still refers to this window.
    if (ctx_.state.notificationWindow == this) ctx_.state.notificationWindow = nullptr;
    const WindowId previous = ctx_.state.previousForeground;
    // Focus returns to the window recorded by RememberForeground if it still exists.
    if (previous != 0 && ctx_.desktop.IsWindow(previous)) ctx_.desktop.Activate(previous);
}

void NotificationWindow::BringToFront() {
    // Before the window is shown the request waits for the first show.
    if (!isVisible()) {
        foregroundPending_ = true;
        return;
    }
    BringWidgetToForeground(this, ctx_.desktop);
}

// A raise requested before the window was visible is queued to the event loop after the show and
// runs only if the window is still visible.
void NotificationWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (foregroundPending_) {
        foregroundPending_ = false;
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) BringWidgetToForeground(this, ctx_.desktop);
        });
    }
}

void NotificationWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The user drags the frame only of the list layout; programmatic
    // resizes lay out themselves.
    if (listLayoutActive_) Layout();
}

// Without headers every control answers with kHelpNoHeaders; otherwise HelpIdFor is asked, with
// kHelpDialog as its default.
int NotificationWindow::HelpIdOf(QWidget* widget) const {
    if (ctx_.settings.action.DialogReadHeader != 1) return kHelpNoHeaders;
    return HelpIdFor(this, widget, kHelpDialog);
}

void NotificationWindow::ShowHelpFor(QWidget* widget) {
    if (ctx_.showHelp) ctx_.showHelp(HelpIdOf(widget ? widget : this));
}

// F1 asks help for the focused widget, or for the window when no widget has focus.
void NotificationWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelpFor(QApplication::focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

bool NotificationWindow::eventFilter(QObject* watched, QEvent* event) {
    if (list_ && watched == list_->viewport()) {
        switch (event->type()) {
        case QEvent::Wheel: {
            Acknowledge();
            const auto* wheel = static_cast<QWheelEvent*>(event);
            // The horizontal delta is used when there is no vertical one.
            const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
            // Each wheel event scrolls exactly one row whatever its size, and is consumed.
            list_->verticalScrollBar()->triggerAction(delta > 0 ? QAbstractSlider::SliderSingleStepSub
                                                                : QAbstractSlider::SliderSingleStepAdd);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Left and right presses acknowledge, and the event still goes on to the list.
            if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) Acknowledge();
            break;
        }
        default:
            break;
        }
        return QDialog::eventFilter(watched, event);
    }
    // Accepting QueryWhatsThis makes every filtered widget offer What's This help, which the next
    // branch answers.
    if (event->type() == QEvent::QueryWhatsThis) return true;
    if (event->type() == QEvent::WhatsThis) {
        ShowHelpFor(qobject_cast<QWidget*>(watched));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace melder
