// The tray icon operation, the compiled-in icons and the menus as built.
#include <gtest/gtest.h>

#include <QMenu>

#include "core/command_ids.h"
#include "core/tray_icons.h"
#include "core/tray_menus.h"
#include "platform/popup_menu.h"
#include "platform/tray_icon.h"
#include "support/fake_tray.h"

namespace melder::test {
namespace {

// The tooltip is cut to 63 characters: 63 + 4 becomes 63. A null tooltip records no tooltip and
// leaves the previous one in place while the icon still changes.
TEST(TrayIconOperation, KeepsAtMostSixtyThreeCharactersOfTheTooltip) {
    FakeTray tray;
    const std::string exact(63, 'a');
    const std::string longer = std::string(63, 'b') + "cdef";
    tray.Notify(TrayOperation::Add, kIconIdle, &exact);
    tray.Notify(TrayOperation::Modify, 0, &longer);
    tray.Notify(TrayOperation::Modify, kIconError, nullptr);
    ASSERT_EQ(tray.calls.size(), 3u);
    EXPECT_EQ(tray.calls[0].tooltip, exact);
    EXPECT_EQ(tray.calls[1].tooltip, std::string(63, 'b'));
    EXPECT_FALSE(tray.calls[2].tooltip.has_value());
    EXPECT_EQ(tray.tooltip, std::string(63, 'b'));
    EXPECT_EQ(tray.icon, kIconError);
}

class SystemTray : public ::testing::Test {
protected:
    // The icon resources must be registered before any system tray icon is created.
    void SetUp() override { InitIconResources(); }
};

// Every icon the program names must be in the resources and render.
TEST_F(SystemTray, EveryIconIdLoads) {
    // A fresh tray for each id makes every Add the first one on its tray.
    for (int id : {kIconIdle, kIconNewMail, kIconChecking, kIconError, kIconIdleOff,
                   kIconNewMailOff, kIconErrorOff, kIconBusy}) {
        auto tray = CreateSystemTrayIcon();
        const std::string tip = "Melder";
        EXPECT_TRUE(tray->Notify(TrayOperation::Add, id, &tip)) << id;
    }
}

// Add with an unknown id, and Modify or Delete before a successful Add or after a Delete, all
// report failure.
TEST_F(SystemTray, OperationsFailWhereWindowsWouldFail) {
    auto tray = CreateSystemTrayIcon();
    const std::string tip = "Melder";
    EXPECT_FALSE(tray->Notify(TrayOperation::Add, 999, &tip)) << "unknown icon";
    EXPECT_FALSE(tray->Notify(TrayOperation::Modify, kIconIdle, &tip)) << "nothing added yet";
    EXPECT_FALSE(tray->Notify(TrayOperation::Delete, 0, nullptr));
    EXPECT_TRUE(tray->Notify(TrayOperation::Add, kIconIdle, &tip));
    EXPECT_TRUE(tray->Notify(TrayOperation::Modify, kIconNewMail, nullptr));
    EXPECT_TRUE(tray->Notify(TrayOperation::Delete, 0, nullptr));
    EXPECT_FALSE(tray->Notify(TrayOperation::Modify, kIconIdle, nullptr));
}

// The 0 entry sits between the check item and help. The overview item starts greyed.
TEST(TrayMenus, ItemsInOrderWithTheirTexts) {
    auto menu = BuildTrayMenu();
    EXPECT_EQ(menu->Ids(), (std::vector<int>{CMD_PROPERTIES, CMD_START_MAILER, CMD_OVERVIEW,
                                             CMD_CHECK, 0, CMD_HELP, CMD_ABOUT,
                                             CMD_TOGGLE_ACTIVE, CMD_EXIT}));
    const std::vector<std::pair<int, std::string>> texts = {
        {CMD_PROPERTIES, "&Eigenschaften..."},
        {CMD_START_MAILER, "&Mailprogramm starten"},
        {CMD_OVERVIEW, "&\xDC" "bersicht anzeigen..."},
        {CMD_CHECK, "&Ist Post da?"},
        {CMD_HELP, "&Hilfe..."},
        {CMD_ABOUT, "&Info..."},
        {CMD_TOGGLE_ACTIVE, "&Deaktivieren"},
        {CMD_EXIT, "&Beenden"},
    };
    for (const auto& [id, text] : texts) EXPECT_EQ(menu->Text(id), text) << id;
    EXPECT_FALSE(menu->IsEnabled(CMD_OVERVIEW)) << "created greyed";
    // The Qt side carries the text as UTF-8.
    EXPECT_EQ(menu->qmenu()->actions().at(2)->text(), QString::fromUtf8("&Übersicht anzeigen..."));

    auto check = BuildCheckMenu();
    EXPECT_EQ(check->Ids(), (std::vector<int>{CMD_CANCEL_CHECK, CMD_EXIT}));
    EXPECT_EQ(check->Text(CMD_CANCEL_CHECK), "&Abbrechen der Post\xFC" "berpr\xFC" "fung");
}

// A greyed item's choice never reaches the handler.
TEST(TrayMenus, GreyedItemsCannotBeChosen) {
    auto menu = BuildTrayMenu();
    std::vector<int> chosen;
    menu->SetChoiceHandler([&](int id) { chosen.push_back(id); });
    menu->Choose(CMD_OVERVIEW);
    menu->Choose(CMD_EXIT);
    EXPECT_EQ(chosen, std::vector<int>{CMD_EXIT});
}

// The help context numbers are checked as they stand for each command.
TEST(TrayMenus, HelpContextOfEachItem) {
    const std::vector<std::pair<int, int>> contexts = {
        {CMD_EXIT, 71},  {CMD_PROPERTIES, 63}, {CMD_CHECK, 66},         {CMD_START_MAILER, 64},
        {CMD_ABOUT, 68}, {CMD_OVERVIEW, 65},   {CMD_TOGGLE_ACTIVE, 69}, {CMD_HELP, 67},
        {CMD_CANCEL_CHECK, 60}};
    for (const auto& [id, context] : contexts) EXPECT_EQ(MenuHelpContext(id), context) << id;
}

}  // namespace
}  // namespace melder::test
