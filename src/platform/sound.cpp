#include "platform/sound.h"

#include <canberra.h>

#include <QApplication>

#include "state/cp1252.h"

namespace melder {
namespace {

class CanberraPlayer : public SoundPlayer {
public:
    CanberraPlayer() {
        if (ca_context_create(&context_) != CA_SUCCESS) context_ = nullptr;
        if (context_) ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Melder", nullptr);
    }
    ~CanberraPlayer() override {
        // Destroying the context ends a sound that is still playing.
        if (context_) ca_context_destroy(context_);
    }

    void PlayFile(const std::string& path) override {
        if (!context_) return;
        // A new sound replaces one still playing, as a second asynchronous
        // play does on the original platform.
        ca_context_cancel(context_, kSoundId);
        ca_context_play(context_, kSoundId, CA_PROP_MEDIA_FILENAME, path.c_str(), CA_PROP_MEDIA_ROLE, "event",
                        nullptr);
    }

    void Beep() override {
        if (QApplication::instance()) QApplication::beep();
    }

private:
    static constexpr uint32_t kSoundId = 1;
    ca_context* context_ = nullptr;
};

}  // namespace

std::unique_ptr<SoundPlayer> CreateSoundPlayer() { return std::make_unique<CanberraPlayer>(); }

void PlayNewMailSound(SoundPlayer& player, const std::string& soundFile) {
    if (soundFile.empty()) {
        player.Beep();
        return;
    }
    // Settings hold Windows-1252 text; the file system speaks UTF-8.
    player.PlayFile(Cp1252ToUtf8(soundFile));
}

}  // namespace melder
