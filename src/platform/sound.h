#pragma once
// The new-mail sound: a sound file played asynchronously, or the standard
// beep. Without a sound device nothing is heard and nothing is reported.
#include <memory>
#include <string>

namespace melder {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // path is a file-system path (UTF-8); returns at once.
    virtual void PlayFile(const std::string& path) = 0;
    virtual void Beep() = 0;
};

// libcanberra for files (its ALSA or PulseAudio back end), the window
// system's bell for the beep.
std::unique_ptr<SoundPlayer> CreateSoundPlayer();

// soundFile is the `Sound` setting (Windows-1252): empty gives the beep.
void PlayNewMailSound(SoundPlayer& player, const std::string& soundFile);

}  // namespace melder
