#pragma once
// The hot keys of one running instance: the three ids named by its instance
// key, registration at start-up, release at the end, and each press handed
// to the main window's hot-key dispatch.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "core/main_window.h"
#include "platform/hot_keys.h"
#include "state/settings.h"

namespace melder {

class HotKeyService : public QObject {
    Q_OBJECT
public:
    explicit HotKeyService(const std::string& instanceKey, QObject* parent = nullptr);
    ~HotKeyService() override;

    // Start-up: registers every stored key (failures are silent) and sends
    // presses to onPress, normally MainWindow::HotKeyPressed.
    void Start(const ShortcutSettings& shortcuts, std::function<void(HotKey)> onPress);
    // End of the run: releases the keys.
    void Stop();

    GlobalHotKeys& keys() { return *keys_; }
    const HotKeyIds& ids() const { return ids_; }

private:
    void Pressed(uint32_t id);

    std::unique_ptr<GlobalHotKeys> keys_;
    HotKeyIds ids_;
    std::function<void(HotKey)> onPress_;
};

}  // namespace melder
