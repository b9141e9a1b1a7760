/*
 * Checks how the new-mail sound is chosen and that a sound file reaches the audio device
 * unchanged. A recording player shows the choice between beep and file and how the file name is
 * converted. A WAV file is then played through a default ALSA device that writes to a raw capture
 * file, and the capture is searched for the samples.
 */
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/temp_dir.h"

namespace melder {
namespace {

class RecordingPlayer : public SoundPlayer {
public:
    void PlayFile(const std::string& path) override { files.push_back(path); }
    void Beep() override { ++beeps; }
    std::vector<std::string> files;
    int beeps = 0;
};

TEST(NewMailSound, EmptySoundGivesTheBeepOtherwiseTheFileByItsUtf8Name) {
    RecordingPlayer player;
    PlayNewMailSound(player, "");
    EXPECT_EQ(player.beeps, 1);
    EXPECT_TRUE(player.files.empty());
    // The bytes 0xFC and 0xF6 must arrive as the UTF-8 pairs C3 BC and C3 B6, so each one-byte
    // character is converted to UTF-8.
    PlayNewMailSound(player, "/home/j\xFC" "rgen/T\xF6ne/post.wav");
    EXPECT_EQ(player.beeps, 1);
    EXPECT_EQ(player.files, std::vector<std::string>{"/home/j\xC3\xBCrgen/T\xC3\xB6ne/post.wav"});
}

// Little-endian encoding, the byte order of WAV header fields and samples.
std::string Le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string Le16(uint16_t v) { return std::string{char(v), char(v >> 8)}; }

// The default ALSA device of this process becomes a file PCM over a null
// device: what is played ends up in a raw file.
TEST(NewMailSound, TheSoundFileIsWhatTheAudioDeviceReceives) {
    const test::TempDir dir;
    const std::string conf = dir.File("asound.conf"), capture = dir.File("capture.raw"), wav = dir.File("post.wav");
    std::ofstream(conf) << "pcm.!default { type file slave.pcm { type null } file \"" << capture
                        << "\" format \"raw\" }\n";
    setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);

    // 0.2 s of a 440 Hz tone, 16-bit mono at 22050 Hz.
    std::string samples;
    // 4410 samples are 0.2 s at 22050 Hz, at amplitude 12000.
    for (int i = 0; i < 4410; ++i)
        samples += Le16(static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(i * 2 * M_PI * 440 / 22050))));
    // PCM format 1, one channel, 22050 Hz, byte rate 44100 = 22050 x 2, block align 2, 16 bits.
    // The RIFF size of 36 + data counts "WAVE" (4), the fmt chunk (8 + 16) and the data header
    // (8).
    const std::string fmt = Le16(1) + Le16(1) + Le32(22050) + Le32(44100) + Le16(2) + Le16(16);
    std::ofstream(wav, std::ios::binary) << "RIFF" << Le32(static_cast<uint32_t>(36 + samples.size())) << "WAVEfmt "
                                         << Le32(16) << fmt << "data" << Le32(static_cast<uint32_t>(samples.size()))
                                         << samples;
    {
        // The player lives only in this block, so it is destroyed before the capture is read.
        auto player = CreateSoundPlayer();
        PlayNewMailSound(*player, wav);
        // Asynchronous: wait until the device has had all of it.
        for (int i = 0; i < 500; ++i) {
            std::error_code ec;
            // If the file does not exist yet, this overload sets ec and returns the largest value
            // instead of throwing; hence the ec check.
            if (std::filesystem::file_size(capture, ec) >= samples.size() && !ec) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    const std::string got = test::ReadBytes(capture);
    unsetenv("ALSA_CONFIG_PATH");
    ASSERT_GE(got.size(), samples.size()) << "the device received too little";
    // The capture may hold more bytes than were played, so the samples are searched for as one
    // unbroken run.
    EXPECT_NE(got.find(samples), std::string::npos) << "the samples arrive unchanged";
}

}  // namespace
}  // namespace melder
