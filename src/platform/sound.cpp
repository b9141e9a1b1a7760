#include "platform/sound.h"

#include <canberra.h>

#include <QApplication>

#include "state/cp1252.h"

namespace melder {
namespace {

// One context for the whole run, never destroyed: destroying it unloads
// the audio back end while its playback thread may still be on its way
// out, which crashes. The program plays one sound at a time anyway.
ca_context* SharedContext() {
    static ca_context* context = [] {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS) return static_cast<ca_context*>(nullptr);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Melder", nullptr);
        return c;
    }();
    return context;
}

class CanberraPlayer : public SoundPlayer {
public:
    void PlayFile(const std::string& path) override {
        ca_context* context = SharedContext();
        if (!context) return;
        // A new sound replaces one still playing, as a second asynchronous
        // play does on the original platform.
        ca_context_cancel(context, kSoundId);
        ca_context_play(context, kSoundId, CA_PROP_MEDIA_FILENAME, path.c_str(), CA_PROP_MEDIA_ROLE, "event",
                        nullptr);
    }

    void Beep() override {
        if (QApplication::instance()) QApplication::beep();
    }

private:
    static constexpr uint32_t kSoundId = 1;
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
