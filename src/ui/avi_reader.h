#pragma once
// A small reader for the AVI clips an animation control plays: one video
// stream, uncompressed (1, 4, 8, 16, 24 or 32 bits per pixel) or RLE8,
// with palette changes; other streams (sound) are skipped. Plain C++; the
// frames come out as 0xAARRGGBB pixels, rows top-down.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace melder {

class AviClip {
public:
    // Reads and checks a whole file (at most 64 MiB). On failure returns
    // nothing and, when error is given, a short reason.
    static std::optional<AviClip> Load(const std::string& path, std::string* error = nullptr);
    static std::optional<AviClip> Parse(std::string bytes, std::string* error = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }
    // Time each frame stays on screen.
    uint32_t microSecondsPerFrame() const { return usPerFrame_; }
    size_t frameCount() const { return frames_.size(); }

    // Where a frame's or palette change's data lies in the file.
    struct Chunk {
        size_t offset = 0;
        size_t size = 0;
        bool paletteChange = false;
    };
    struct FrameEntry {
        std::vector<Chunk> paletteChanges;  // applied before the frame
        Chunk data;
    };

private:
    friend class AviDecoder;

    std::string bytes_;
    int width_ = 0;
    int height_ = 0;
    bool topDown_ = false;
    int bitCount_ = 0;
    uint32_t compression_ = 0;
    uint32_t usPerFrame_ = 0;
    std::vector<uint32_t> palette_;  // 0xFFRRGGBB
    std::vector<FrameEntry> frames_;
};

// Decodes the frames of a clip. Compressed frames may change only part of
// the picture, so frames are meant to be decoded in order; going back to
// frame 0 starts from a blank picture.
class AviDecoder {
public:
    explicit AviDecoder(const AviClip& clip);
    // The picture after frame index; width() * height() pixels.
    const std::vector<uint32_t>& Frame(size_t index);

private:
    void Reset();
    void ApplyPaletteChange(const AviClip::Chunk& chunk);
    void DecodeRgb(const AviClip::Chunk& chunk);
    void DecodeRle8(const AviClip::Chunk& chunk);
    void SetIndex(int x, int row, uint8_t value);  // row counted from the bottom
    void Render();

    const AviClip& clip_;
    std::vector<uint32_t> palette_;
    std::vector<uint8_t> indices_;  // palettised formats, top-down
    std::vector<uint32_t> pixels_;
    size_t next_ = 0;
};

}  // namespace melder
