/*
 * Exercises global hot keys against a real X server. HotKeyService registers the stored shortcuts,
 * xdotool presses Ctrl+Alt plus a key, and the tests wait for the callback, or for CountingChecker
 * to count a check when the MainWindow is wired in. OtherClient is a second xcb connection that
 * grabs Ctrl+Alt keys on the root window. It shows whether the program holds or has released a
 * key, and it makes a key busy for the shortcuts dialog. QuietDesktop fixes the clock and counts
 * beeps. The fixture builds the MainWindow only when CreateWindow is called.
 */
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "core/main_window.h"
#include "core/mailbox_checker.h"
#include "gui_settings/x_env.h"
#include "platform/desktop.h"
#include "platform/dialog_template.h"
#include "settings/core_binding/hot_key_service.h"
#include "settings/core_binding/settings_services.h"
#include "state/mail_list.h"
#include "settings/shortcuts_dialog.h"
#include "state/ini_file.h"
#include "support/fake_tray.h"
#include "support/scripted_presenter.h"
#include "support/temp_dir.h"

namespace melder::test {
namespace {

// Another client of the same X server, which can hold a key itself.
class OtherClient {
public:
    // The connection is made on construction. A failed connect shows only through connected(), and
    // root_ is taken from the first screen.
    explicit OtherClient(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~OtherClient() { xcb_disconnect(c_); }
    bool connected() const { return xcb_connection_has_error(c_) == 0; }

    // True when Ctrl+Alt+keysym could be grabbed; it is then held.
    bool Grab(uint32_t keysym) { return Request(keysym, true); }
    // True when the key is free; nothing stays grabbed.
    bool Free(uint32_t keysym) {
        // A key counts as free when this client could grab it, and that grab is undone so the
        // probe leaves nothing behind. If someone else holds it, the server refuses the grab and
        // there is nothing to undo.
        const bool free = Request(keysym, true);
        if (free) Request(keysym, false);
        return free;
    }

private:
    bool Request(uint32_t keysym, bool grab) {
        const xcb_keycode_t code = Keycode(keysym);
        // Keycode 0 means the keysym is on no key; this counts as failure without any request
        // being sent.
        if (code == 0) return false;
        // Exactly Control and Mod1, with no lock modifiers in the mask.
        const uint16_t mods = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        xcb_void_cookie_t cookie = grab ? xcb_grab_key_checked(c_, 0, root_, mods, code, XCB_GRAB_MODE_ASYNC,
                                                               XCB_GRAB_MODE_ASYNC)
                                        : xcb_ungrab_key_checked(c_, code, root_, mods);
        // The checked requests let xcb_request_check wait for the server's answer, so success is
        // known on return. The error is heap memory to be freed, and freeing null does nothing.
        xcb_generic_error_t* error = xcb_request_check(c_, cookie);
        const bool ok = error == nullptr;
        std::free(error);
        return ok;
    }
    xcb_keycode_t Keycode(uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        // The whole mapping, from min to max keycode, is fetched in one request. X keycodes run
        // from 8 to 255, so the count is at most 248 and fits the uint8_t.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
        xcb_keycode_t code = 0;
        if (map) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            const int n = xcb_get_keyboard_mapping_keysyms_length(map);
            for (int i = 0; i < n && code == 0; ++i)
                if (syms[i] == keysym) code = static_cast<xcb_keycode_t>(setup->min_keycode + i / map->keysyms_per_keycode);
            std::free(map);
        }
        return code;
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

class QuietDesktop : public melder::Desktop {
public:
    // A fixed noon, so time-dependent output does not vary between runs.
    LocalClock Now() override { return {12, 0, 0}; }
    bool ShiftDown() override { return false; }
    void Beep() override { ++beeps; }
    void BringToForeground(QWidget*) override {}
    int beeps = 0;
};

class CountingChecker : public MailboxChecker {
public:
    // Counts each request and reports 0 without contacting any server.
    int32_t Check(int, int) override {
        ++checks;
        return 0;
    }
    void CancelCurrent() override {}
    int checks = 0;
};

class HotKeysOnX : public ::testing::Test {
protected:
    // dir comes before ini, and presenter before presenterScope; the tests later read
    // presenter.shown for the messages shown.
    HotKeysOnX() : ini(dir.File("melder.ini")), presenterScope(&presenter) {
        instance.instanceKey = "MELDER_";
        instance.configPath = ini.path();
        settings.account.Host = "127.0.0.1";
    }
    void CreateWindow() {
        MainWindowParts parts;
        parts.tray = &tray;
        parts.desktop = &desktop;
        parts.checker = &checker;
        parts.quit = [] {};
        // The parts point at the fixture's fakes. window is declared last, so it is destroyed
        // before them.
        window = std::make_unique<MainWindow>(state, settings, instance, ini, parts);
    }
    // Presses Ctrl+Alt+key on the desktop and lets the events arrive.
    static void Press(const std::string& key) {
        // ASSERT in a void helper ends only this helper on failure; the test goes on.
        ASSERT_TRUE(Desktop()->XDoTool({"key", "ctrl+alt+" + key})) << key;
    }

    TempDir dir;
    Settings settings;
    AppState state;
    InstanceInfo instance;
    IniFile ini;
    ScriptedPresenter presenter;
    ScopedPresenter presenterScope;
    FakeTray tray;
    QuietDesktop desktop;
    CountingChecker checker;
    std::unique_ptr<MainWindow> window;
};

TEST_F(HotKeysOnX, APressedHotKeyStartsACheckWhateverTheLockKeys) {
    REQUIRE_X_DESKTOP();
    CreateWindow();
    HotKeyService service(instance.instanceKey);
    ASSERT_TRUE(service.keys().Available());
    settings.shortcuts.CheckMail = 0x4B;  // K
    // The service is started after CheckMail is set, so it registers K.
    service.Start(settings.shortcuts, [this](HotKey key) { window->HotKeyPressed(key); });

    // Each lock set is toggled on before the press and toggled off after it. The same press is
    // tried with no lock, with Caps, with Num and with both, and each try must add exactly one
    // check.
    const std::vector<std::string> locks[] = {{}, {"Caps_Lock"}, {"Num_Lock"}, {"Caps_Lock", "Num_Lock"}};
    int expected = 0;
    for (const auto& lock : locks) {
        for (const std::string& k : lock) ASSERT_TRUE(Desktop()->XDoTool({"key", k}));
        Press("k");
        ++expected;
        EXPECT_TRUE(QTest::qWaitFor([&] { return checker.checks == expected; }, 20000))
            << "locks " << lock.size() << ": " << checker.checks << " checks";
        for (const std::string& k : lock) ASSERT_TRUE(Desktop()->XDoTool({"key", k}));
    }
    // A key that is not registered does nothing.
    Press("l");
    QTest::qWait(300);
    EXPECT_EQ(checker.checks, expected);
}

TEST_F(HotKeysOnX, EachActionGetsItsOwnKey) {
    REQUIRE_X_DESKTOP();
    CreateWindow();
    HotKeyService service(instance.instanceKey);
    settings.shortcuts.CheckMail = 0x35;    // 5
    settings.shortcuts.MailHeader = 0x65;   // Num 5
    settings.shortcuts.StartMailer = 0x20;  // space
    std::vector<HotKey> pressed;
    service.Start(settings.shortcuts, [&](HotKey key) { pressed.push_back(key); });
    Press("5");
    Press("KP_Begin");  // the keypad 5 with NumLock off
    Press("space");
    // All three presses must arrive, in the order pressed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed.size() == 3; }, 20000)) << pressed.size();
    EXPECT_EQ(pressed[0], HotKey::CheckMail);
    EXPECT_EQ(pressed[1], HotKey::MailHeader);
    EXPECT_EQ(pressed[2], HotKey::StartMailer);

    // The overview key with nothing to show only beeps.
    window->HotKeyPressed(pressed[1]);
    EXPECT_EQ(desktop.beeps, 1);

    // Released at the end of the run.
    service.Stop();
    OtherClient other(Desktop()->displayName());
    EXPECT_TRUE(other.Free(XK_5));
    EXPECT_TRUE(other.Free(XK_space));
}

TEST_F(HotKeysOnX, InstancesNeverShareIds) {
    REQUIRE_X_DESKTOP();
    GlobalHotKeys keys;
    // The same instance key must give the same ids; a different key must give a set with no id in
    // common. Within one set, only checkMail is compared with the other two.
    const HotKeyIds first = CreateHotKeyIds(keys, "MELDER_");
    const HotKeyIds again = CreateHotKeyIds(keys, "MELDER_");
    const HotKeyIds other = CreateHotKeyIds(keys, "MELDER_PRIVAT");
    for (uint32_t id : {first.checkMail, first.mailHeader, first.startMailer}) EXPECT_NE(id, 0u);
    EXPECT_NE(first.checkMail, first.mailHeader);
    EXPECT_NE(first.checkMail, first.startMailer);
    EXPECT_EQ(first.checkMail, again.checkMail);
    for (uint32_t a : {first.checkMail, first.mailHeader, first.startMailer})
        for (uint32_t b : {other.checkMail, other.mailHeader, other.startMailer}) EXPECT_NE(a, b);
}

TEST_F(HotKeysOnX, AKeyHeldByAnotherClientIsRefusedInTheDialog) {
    REQUIRE_X_DESKTOP();
    HotKeyService service(instance.instanceKey);
    OtherClient other(Desktop()->displayName());
    ASSERT_TRUE(other.connected());
    // The other client holds Ctrl+Alt+J before the dialog opens, so the dialog's attempt to take
    // it must fail.
    ASSERT_TRUE(other.Grab(XK_j));

    SettingsEnv env(settings, state, instance, ini);
    // The dialog is given the service's key registry and ids to try its registrations with.
    env.hotKeys = &service.keys();
    env.hotKeyIds = service.ids();
    ShortcutsDialog d(env, 1);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, 20000));
    ControlAs<QComboBox>(&d, ShortcutsDialog::kMailHeaderList)->setCurrentIndex(10);  // J
    ControlAs<QPushButton>(&d, ShortcutsDialog::kOk)->click();
    // A refused key shows one exclamation message, keeps the dialog open and writes nothing to the
    // INI.
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, LoadString(1024, 70, StringText(72).c_str()));
    EXPECT_EQ(presenter.shown[0].flags, kMbIconExclamation);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(ini.Find(kSectionShortcuts, "MailHeader"));

    // A free key is taken and held from then on.
    ControlAs<QComboBox>(&d, ShortcutsDialog::kMailHeaderList)->setCurrentIndex(13);  // M
    ControlAs<QPushButton>(&d, ShortcutsDialog::kOk)->click();
    EXPECT_EQ(d.result(), 1);
    // The chosen key is stored in decimal, here 77.
    EXPECT_EQ(ini.Find(kSectionShortcuts, "MailHeader").value_or(""), "77");
    // The program now holds M, so the other client can no longer grab it.
    EXPECT_FALSE(other.Free(XK_m));
    EXPECT_TRUE(service.keys().IsRegistered(service.ids().mailHeader));
}

TEST_F(HotKeysOnX, TheDialogReleasesTheKeysWhileOpenAndCancelRestoresThem) {
    REQUIRE_X_DESKTOP();
    HotKeyService service(instance.instanceKey);
    settings.shortcuts.CheckMail = 0x51;  // Q
    service.Start(settings.shortcuts, [](HotKey) {});
    OtherClient other(Desktop()->displayName());
    // While the service runs, the program holds Q.
    EXPECT_FALSE(other.Free(XK_q));

    SettingsEnv env(settings, state, instance, ini);
    env.hotKeys = &service.keys();
    env.hotKeyIds = service.ids();
    {
        ShortcutsDialog d(env, 1);
        // Merely constructing the dialog releases the service's keys.
        EXPECT_TRUE(other.Free(XK_q));
        // Keeping the stored key is no conflict with ourselves.
        ControlAs<QPushButton>(&d, ShortcutsDialog::kOk)->click();
        EXPECT_TRUE(presenter.shown.empty());
        EXPECT_EQ(d.result(), 1);
        // OK registers the kept key again.
        EXPECT_FALSE(other.Free(XK_q));
    }
    {
        ShortcutsDialog d(env, 1);
        // A changed choice that is then cancelled gives result 0, and Q is held again.
        ControlAs<QComboBox>(&d, ShortcutsDialog::kCheckMailList)->setCurrentIndex(0);
        ControlAs<QPushButton>(&d, ShortcutsDialog::kCancel)->click();
        EXPECT_EQ(d.result(), 0);
        EXPECT_FALSE(other.Free(XK_q));
    }
}

TEST_F(HotKeysOnX, TheProgramsServicesRegisterTheStoredKeysWhenTheLoopRuns) {
    REQUIRE_X_DESKTOP();
    MailList mail;
    std::vector<HotKey> pressed;
    ProgramObjects objects{settings, state, instance, mail, ini, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    objects.hotKeyPressed = [&](HotKey key) { pressed.push_back(key); };
    TrayServices services;
    // The shortcuts are set only after the services are lent, yet the presses below arrive. The
    // stored keys are therefore read when the event loop runs, which the qWait lets happen.
    LendSettingsServices(objects, services, {});
    ASSERT_NE(services.dialogs, nullptr);
    ASSERT_NE(services.help, nullptr);
    // Loaded after the services were made, as at start-up.
    settings.shortcuts.CheckMail = 0x43;    // C
    settings.shortcuts.StartMailer = 0x53;  // S
    settings.shortcuts.MailHeader = 0x48;   // H
    QTest::qWait(50);

    Press("c");
    Press("s");
    Press("h");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed.size() == 3; }, 20000)) << pressed.size();
    EXPECT_EQ(pressed, (std::vector<HotKey>{HotKey::CheckMail, HotKey::StartMailer, HotKey::MailHeader}));

    // Gone with the services at the end of the run.
    services = TrayServices{};
    OtherClient other(Desktop()->displayName());
    EXPECT_TRUE(other.Free(XK_c));
    EXPECT_TRUE(other.Free(XK_h));
}

}  // namespace
}  // namespace melder::test
