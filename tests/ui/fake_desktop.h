/*
 * A DesktopWindows implementation driven by plain fields. Queries answer from the windows map, so
 * an id that is not a key counts as absent. RestoreNoActivate and Activate append their target to
 * restored and activated only when they succeed.
 */
#pragma once
// A desktop of windows described by the test: titles, processes, states;
// records what was asked of it.
#include <map>
#include <vector>

#include "platform/desktop_windows.h"

namespace melder::test {

class FakeDesktop : public DesktopWindows {
public:
    struct Window {
        std::string title;  // Windows-1252
        long pid = 0;
        bool iconic = false;
        bool withdrawn = false;
        bool dialog = false;
    };
    // Ordered by id, so TopLevelWindows lists ids in ascending order and a search over them meets
    // lower ids first.
    std::map<WindowId, Window> windows;
    std::vector<WindowId> restored, activated;
    WindowId active = 0;
    bool refuseActivation = false;

    std::vector<WindowId> TopLevelWindows() override {
        std::vector<WindowId> ids;
        for (const auto& [id, w] : windows) ids.push_back(id);
        return ids;
    }
    std::string Title(WindowId id, size_t maxLen) override {
        auto it = windows.find(id);
        return it == windows.end() ? std::string() : it->second.title.substr(0, maxLen);
    }
    // The count checks come before operator[], so asking about an unknown id never inserts an
    // empty window.
    long ProcessId(WindowId id) override { return windows.count(id) ? windows[id].pid : 0; }
    bool IsWindow(WindowId id) override { return windows.count(id) != 0; }
    bool IsIconic(WindowId id) override { return windows.count(id) && windows[id].iconic; }
    bool IsMainWindow(WindowId id) override { return windows.count(id) && !windows[id].dialog; }
    // A withdrawn window refuses to be restored. A successful restore clears iconic, so a second
    // restore sees a normal window.
    bool RestoreNoActivate(WindowId id) override {
        if (!windows.count(id) || windows[id].withdrawn) return false;
        restored.push_back(id);
        windows[id].iconic = false;
        return true;
    }
    // While refuseActivation is set, every Activate fails, records nothing and leaves active
    // unchanged.
    bool Activate(WindowId id) override {
        if (!windows.count(id) || refuseActivation) return false;
        activated.push_back(id);
        active = id;
        return true;
    }
    WindowId ActiveWindow() override { return active; }
    // Erasing the entry makes every later query treat the id as gone.
    bool Close(WindowId id) override { return windows.erase(id) != 0; }
};

}  // namespace melder::test
