#pragma once
// Commands of the main window (also the tray menu item ids), check origins
// and the program's window messages. The numbers are part of the protocol
// between two instances and of the menus, so they never change.
namespace melder {

enum Command : int {
    CMD_EXIT = 3,
    CMD_PROPERTIES = 101,
    CMD_CHECK = 103,
    CMD_START_MAILER = 104,
    CMD_ABOUT = 105,
    CMD_OVERVIEW = 106,
    CMD_CANCEL_CHECK = 108,
    CMD_TOGGLE_ACTIVE = 110,
    CMD_HELP = 113,
};

enum CheckOrigin : int {
    kOriginMenu = 0,
    kOriginStartup = 1,
    kOriginAutomatic = 2,
    kOriginRefresh = 3,
    kOriginHotKey = 4,
};

// The two system messages a second start may hand over (with WM_APP_RELOAD).
constexpr int WM_QUERYENDSESSION = 0x0011;
constexpr int WM_COMMAND = 0x0111;

constexpr int WM_APP = 0x8000;
enum WindowMessage : int {
    WM_APP_TRAY = WM_APP + 100,
    WM_APP_REFRESH = WM_APP + 101,
    WM_APP_FITCOLUMNS = WM_APP + 102,
    WM_APP_BUSY = WM_APP + 103,
    WM_APP_NAVIGATE = WM_APP + 104,
    WM_APP_DELETE_DONE = WM_APP + 105,
    WM_APP_RELOAD = WM_APP + 106,
    WM_NETLOOKUP = WM_APP + 200,
    WM_NETCANCEL = WM_APP + 201,
    WM_NETTIMEOUT = WM_APP + 202,
    WM_NETSOCKET = WM_APP + 203,
};

// Timers of the main window.
enum MainTimer : int {
    kTimerPoll = 1,
    kTimerClose = 2,
    kTimerHangup = 3,
    kTimerConnectionWatch = 4,
    kTimerConnectDelay = 5,
};

}  // namespace melder
