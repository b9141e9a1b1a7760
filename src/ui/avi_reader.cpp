/*
 * Reads a whole AVI file into memory and walks its RIFF chunks with a recursive Parser. The Parser
 * records the first video stream's format, palette and the offsets of that stream's frame and
 * palette-change chunks. Parse then groups those chunks into frames and keeps the bytes.
 * AviDecoder reads pixel data from the stored bytes at those offsets. It keeps a palette-index
 * buffer for formats up to 8 bits and renders into a 0xFFRRGGBB pixel buffer, building each
 * picture on top of the previous one.
 */
#include "ui/avi_reader.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace melder {
namespace {

// 64 << 20 is 67108864 bytes.
constexpr size_t kMaxFileSize = 64u << 20;
// Caps the pixel buffers at 4096 × 4096 pixels.
constexpr int kMaxDimension = 4096;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;

// Little-endian read; the caller must make sure four bytes exist at at, e.g. bytes 10 00 00 00
// give 16.
uint32_t Le32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
// True only when the four bytes at at equal cc.
bool IsFourCc(const std::string& b, size_t at, const char* cc) { return b.compare(at, 4, cc, 4) == 0; }

// An opaque pixel 0xFFRRGGBB.
uint32_t Opaque(uint32_t red, uint32_t green, uint32_t blue) { return 0xFF000000u | red << 16 | green << 8 | blue; }
// The pixel of three bytes blue, green, red, as bitmap palettes and
// 24- and 32-bit pixels store them.
uint32_t FromBgr(const std::string& b, size_t at) {
    return Opaque(static_cast<uint8_t>(b[at + 2]), static_cast<uint8_t>(b[at + 1]), static_cast<uint8_t>(b[at]));
}

// Half-open byte range [begin, end) within the file.
struct Span {
    size_t begin;
    size_t end;
};

// Collects what the chunk walk finds; b refers to the caller's bytes, which must outlive the
// parser.
struct Parser {
    explicit Parser(const std::string& bytes) : b(bytes) {}
    const std::string& b;
    std::string error;
    bool haveHeader = false;
    bool haveFormat = false;
    int streamIndex = -1;   // index of the strl list being read
    int videoStream = -1;   // the first video stream
    uint32_t usPerFrame = 0;
    uint32_t scale = 0, rate = 0;
    int width = 0, height = 0;
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = 0;
    std::vector<uint32_t> palette;
    bool haveMovi = false;
    std::vector<AviClip::Chunk> movi;  // frame and palette chunks in order

    // Keeps the innermost, first reason and returns false, so a failure can be returned straight
    // up through the nested walks.
    bool Fail(const char* why) {
        if (error.empty()) error = why;
        return false;
    }

    // Walks the chunks in [span) and hands each to the visitor.
    template <class Visit>
    bool Walk(Span span, Visit visit) {
        // Each chunk is a four-character id and a 32-bit size, then data padded to even length; a
        // tail shorter than a header is ignored.
        size_t at = span.begin;
        while (at + 8 <= span.end) {
            const uint32_t size = Le32(b, at + 4);
            const size_t dataBegin = at + 8;
            // Compared against the room left so that a huge size cannot overflow dataBegin + size.
            if (size > span.end - dataBegin) return Fail("chunk runs past its list");
            if (!visit(at, Span{dataBegin, dataBegin + size})) return false;
            // Odd sizes skip a pad byte: a chunk at 12 with size 5 has data 20..25, and the next
            // one starts at 26.
            at = dataBegin + size + (size & 1);
        }
        return true;
    }

    bool HeaderList(Span span) {
        return Walk(span, [&](size_t at, Span data) {
            if (IsFourCc(b, at, "avih")) {
                if (data.end - data.begin < 40) return Fail("short main header");
                usPerFrame = Le32(b, data.begin);
                haveHeader = true;
            } else if (IsFourCc(b, at, "LIST") && data.end - data.begin >= 4 && IsFourCc(b, data.begin, "strl")) {
                // Counted before descending, so streams are numbered 0, 1, … in file order, as the
                // movi chunk ids number them.
                ++streamIndex;
                return StreamList(Span{data.begin + 4, data.end});
            }
            return true;
        });
    }

    // isVideo lives across the chunks of this stream list, so a strf is parsed only when this
    // list's strh named the first video stream.
    bool StreamList(Span span) {
        bool isVideo = false;
        return Walk(span, [&](size_t at, Span data) {
            const size_t n = data.end - data.begin;
            if (IsFourCc(b, at, "strh")) {
                if (n < 32) return Fail("short stream header");
                isVideo = IsFourCc(b, data.begin, "vids") && videoStream < 0;
                if (isVideo) {
                    videoStream = streamIndex;
                    // Stream header scale and rate give rate / scale frames per second, used when
                    // the main header has no frame time.
                    scale = Le32(b, data.begin + 20);
                    rate = Le32(b, data.begin + 24);
                }
            } else if (IsFourCc(b, at, "strf") && isVideo) {
                return Format(data);
            }
            return true;
        });
    }

    // Bitmap header: width at 4, height at 8 (negative for rows stored top-down), bit count at 14,
    // compression at 16, colours used at 32. The colour table follows the headerSize bytes.
    bool Format(Span data) {
        const size_t n = data.end - data.begin;
        if (n < 40) return Fail("short bitmap header");
        const uint32_t headerSize = Le32(b, data.begin);
        if (headerSize < 40 || headerSize > n) return Fail("bad bitmap header size");
        const int32_t w = static_cast<int32_t>(Le32(b, data.begin + 4));
        const int32_t h = static_cast<int32_t>(Le32(b, data.begin + 8));
        bitCount = Le16(b, data.begin + 14);
        compression = Le32(b, data.begin + 16);
        const uint32_t used = Le32(b, data.begin + 32);
        if (w <= 0 || w > kMaxDimension || h == 0 || h < -kMaxDimension || h > kMaxDimension)
            return Fail("bad frame size");
        width = w;
        topDown = h < 0;
        height = h < 0 ? -h : h;
        if (compression == kBiRle8) {
            if (bitCount != 8 || topDown) return Fail("RLE8 needs 8 bits, bottom-up");
        } else if (compression == kBiRgb) {
            if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
                return Fail("unsupported bit count");
        } else {
            return Fail("unsupported compression");
        }
        if (bitCount <= 8) {
            // Zero colours used means 2^bitCount, e.g. 16 for 4 bits.
            size_t colours = used ? used : (size_t{1} << bitCount);
            if (colours > 256) return Fail("palette too large");
            const size_t available = (n - headerSize) / 4;
            // Only entries present in the chunk are read; the palette always has 2^bitCount slots,
            // the rest opaque black, so any index the pixel data holds has an entry.
            if (colours > available) colours = available;
            palette.assign(size_t{1} << bitCount, 0xFF000000u);
            for (size_t i = 0; i < colours && i < palette.size(); ++i) {
                const size_t at = data.begin + headerSize + i * 4;
                palette[i] = FromBgr(b, at);
            }
        }
        haveFormat = true;
        return true;
    }

    // Keeps only the chunks of the video stream, in file order, descending into rec lists. Ids are
    // two decimal digits of the stream number then db or dc for a frame, or pc for a palette
    // change, e.g. 00dc for stream 0.
    bool MoviList(Span span) {
        haveMovi = true;
        return Walk(span, [&](size_t at, Span data) {
            if (IsFourCc(b, at, "LIST") && data.end - data.begin >= 4 && IsFourCc(b, data.begin, "rec "))
                return MoviList(Span{data.begin + 4, data.end});
            const char d0 = b[at], d1 = b[at + 1];
            if (d0 < '0' || d0 > '9' || d1 < '0' || d1 > '9') return true;
            if ((d0 - '0') * 10 + (d1 - '0') != videoStream) return true;
            const bool frame = b[at + 2] == 'd' && (b[at + 3] == 'b' || b[at + 3] == 'c');
            const bool pal = b[at + 2] == 'p' && b[at + 3] == 'c';
            if (frame || pal) movi.push_back({data.begin, data.end - data.begin, pal});
            return true;
        });
    }

    // A RIFF header, its size counted from byte 8, then the AVI form type; the top-level LISTs are
    // walked from byte 12.
    bool Top() {
        if (b.size() < 12 || !IsFourCc(b, 0, "RIFF") || !IsFourCc(b, 8, "AVI ")) return Fail("not an AVI file");
        size_t riffEnd = 8 + static_cast<size_t>(Le32(b, 4));
        if (riffEnd > b.size()) riffEnd = b.size();  // tolerate a truncated tail
        return Walk(Span{12, riffEnd}, [&](size_t at, Span data) {
            if (!IsFourCc(b, at, "LIST") || data.end - data.begin < 4) return true;
            const Span inner{data.begin + 4, data.end};
            if (IsFourCc(b, data.begin, "hdrl")) return HeaderList(inner);
            if (IsFourCc(b, data.begin, "movi")) {
                // Chunk ids are matched against the video stream number, so the header list must
                // already have been read.
                if (videoStream < 0) return Fail("no video stream");
                return MoviList(inner);
            }
            return true;
        });
    }
};

}  // namespace

std::optional<AviClip> AviClip::Load(const std::string& path, std::string* error) {
    // The file is closed on every return.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        if (error) *error = "cannot open the file";
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    size_t got;
    // A read error ends the loop like end of file; parsing then sees what was read.
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.append(buffer, got);
        if (bytes.size() > kMaxFileSize) {
            if (error) *error = "file too large";
            return std::nullopt;
        }
    }
    return Parse(std::move(bytes), error);
}

std::optional<AviClip> AviClip::Parse(std::string bytes, std::string* error) {
    Parser p(bytes);
    bool ok = p.Top();
    // Parse succeeds only with a main header, a usable video format and a movi list.
    if (ok && (!p.haveHeader || !p.haveFormat)) ok = p.Fail("no video format");
    if (ok && !p.haveMovi) ok = p.Fail("no frames");
    if (!ok) {
        if (error) *error = p.error;
        return std::nullopt;
    }
    AviClip clip;
    clip.width_ = p.width;
    clip.height_ = p.height;
    clip.topDown_ = p.topDown;
    clip.bitCount_ = p.bitCount;
    clip.compression_ = p.compression;
    clip.palette_ = std::move(p.palette);
    clip.usPerFrame_ = p.usPerFrame;
    // Frame time falls back to scale × 1000000 / rate in 64 bits, e.g. scale 1 and rate 15 give
    // 66666 µs, and then to 100000 µs.
    if (clip.usPerFrame_ == 0 && p.rate != 0)
        clip.usPerFrame_ = static_cast<uint32_t>(uint64_t{p.scale} * 1000000u / p.rate);
    if (clip.usPerFrame_ == 0) clip.usPerFrame_ = 100000;
    // Palette changes are attached to the next frame chunk; those after the last frame are
    // dropped.
    std::vector<Chunk> pending;
    for (const Chunk& c : p.movi) {
        if (c.paletteChange) {
            pending.push_back(c);
        } else {
            clip.frames_.push_back({std::move(pending), c});
            pending.clear();
        }
    }
    if (clip.frames_.empty()) {
        if (error) *error = "no frames";
        return std::nullopt;
    }
    // Chunks hold offsets, not pointers, so they stay valid in the moved bytes.
    clip.bytes_ = std::move(bytes);
    return clip;
}

// Keeps a reference: the clip must outlive the decoder.
AviDecoder::AviDecoder(const AviClip& clip) : clip_(clip) { Reset(); }

// Back to the clip's own palette and a picture of palette entry 0 (or opaque black); the index
// buffer exists only for formats up to 8 bits.
void AviDecoder::Reset() {
    palette_ = clip_.palette_;
    const size_t n = static_cast<size_t>(clip_.width_) * static_cast<size_t>(clip_.height_);
    indices_.assign(clip_.bitCount_ <= 8 ? n : 0, 0);
    pixels_.assign(n, palette_.empty() ? 0xFF000000u : palette_[0]);
    next_ = 0;
}

// Index wraps: with 5 frames, 7 gives 2. Moving forward decodes only frames next_..index on top of
// the current picture. Any lower or equal index resets and replays from frame 0, because later
// frames may change only part of the picture.
const std::vector<uint32_t>& AviDecoder::Frame(size_t index) {
    if (clip_.frames_.empty()) return pixels_;
    index %= clip_.frames_.size();
    if (index < next_) Reset();
    while (next_ <= index) {
        const AviClip::FrameEntry& f = clip_.frames_[next_++];
        for (const AviClip::Chunk& c : f.paletteChanges) ApplyPaletteChange(c);
        // An empty chunk repeats the previous picture.
        if (f.data.size > 0) {
            if (clip_.compression_ == kBiRle8)
                DecodeRle8(f.data);
            else
                DecodeRgb(f.data);
        }
    }
    Render();
    return pixels_;
}

// Palette-change layout: first entry, count (0 means 256) and two flag bytes, then 4-byte entries.
// Writing stops at the chunk's or the palette's end, so first 250 with count 0 on 256 entries sets
// 250..255. Clips with more than 8 bits have no palette and ignore it.
void AviDecoder::ApplyPaletteChange(const AviClip::Chunk& chunk) {
    const std::string& b = clip_.bytes_;
    if (chunk.size < 4 || palette_.empty()) return;
    const size_t first = static_cast<uint8_t>(b[chunk.offset]);
    size_t count = static_cast<uint8_t>(b[chunk.offset + 1]);
    if (count == 0) count = 256;
    for (size_t i = 0; i < count && 4 + i * 4 + 4 <= chunk.size && first + i < palette_.size(); ++i) {
        const size_t at = chunk.offset + 4 + i * 4;  // PALETTEENTRY: red, green, blue, flags
        palette_[first + i] =
            Opaque(static_cast<uint8_t>(b[at]), static_cast<uint8_t>(b[at + 1]), static_cast<uint8_t>(b[at + 2]));
    }
}

// Rows count from the bottom as RLE8 stores them: with height 10, row 0 lands in buffer row 9.
// Positions outside the picture are dropped.
void AviDecoder::SetIndex(int x, int row, uint8_t value) {
    const int w = clip_.width_, h = clip_.height_;
    if (x < 0 || x >= w || row < 0 || row >= h) return;
    indices_[static_cast<size_t>(h - 1 - row) * w + x] = value;
}

// Rows are padded to 4 bytes: width 10 at 4 bits is 40 bits, so the stride is 8. Up to 8 bits
// write indices for Render; 16, 24 and 32 bits write pixels directly.
void AviDecoder::DecodeRgb(const AviClip::Chunk& chunk) {
    const std::string& b = clip_.bytes_;
    const int w = clip_.width_, h = clip_.height_, bpp = clip_.bitCount_;
    const size_t stride = (static_cast<size_t>(w) * bpp + 31) / 32 * 4;
    // A chunk too small for every row leaves the previous picture.
    if (chunk.size < stride * h) return;  // a short frame is skipped
    for (int r = 0; r < h; ++r) {
        const size_t src = chunk.offset + static_cast<size_t>(r) * stride;
        const int y = clip_.topDown_ ? r : h - 1 - r;
        for (int x = 0; x < w; ++x) {
            const size_t out = static_cast<size_t>(y) * w + x;
            switch (bpp) {
            case 1:
                // Bit 7 of each byte is the leftmost pixel.
                indices_[out] = (static_cast<uint8_t>(b[src + x / 8]) >> (7 - x % 8)) & 1;
                break;
            case 4:
                // The high nibble is the left pixel.
                indices_[out] = (static_cast<uint8_t>(b[src + x / 2]) >> (x % 2 ? 0 : 4)) & 0x0F;
                break;
            case 8:
                indices_[out] = static_cast<uint8_t>(b[src + x]);
                break;
            case 16: {
                const uint16_t v = Le16(b, src + static_cast<size_t>(x) * 2);
                // 5-5-5 with the top bit unused; repeating the high bits fills 8: 31 gives 255,
                // and 16 gives 132.
                const uint32_t r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
                pixels_[out] = Opaque(r5 << 3 | r5 >> 2, g5 << 3 | g5 >> 2, b5 << 3 | b5 >> 2);
                break;
            }
            default: {
                // Blue, green, red at every bpp / 8 bytes; the fourth byte of 32-bit pixels is
                // ignored.
                const size_t at = src + static_cast<size_t>(x) * (bpp / 8);
                pixels_[out] = FromBgr(b, at);
            }
            }
        }
    }
}

// Count, value pairs: a nonzero count repeats value. A zero count escapes: 0 ends the line, 1 ends
// the picture, 2 moves by two following bytes, and 3..255 are literal bytes padded to even length,
// so 3 literals advance 4. Pixels not written keep the previous frame's indices.
void AviDecoder::DecodeRle8(const AviClip::Chunk& chunk) {
    const std::string& b = clip_.bytes_;
    size_t at = chunk.offset;
    const size_t end = chunk.offset + chunk.size;
    int x = 0, row = 0;
    while (at + 2 <= end) {
        const uint8_t count = static_cast<uint8_t>(b[at]);
        const uint8_t value = static_cast<uint8_t>(b[at + 1]);
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i) SetIndex(x++, row, value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of picture
            return;
        } else if (value == 2) {  // move right and up
            if (at + 2 > end) return;
            x += static_cast<uint8_t>(b[at]);
            row += static_cast<uint8_t>(b[at + 1]);
            at += 2;
        } else {  // literal run, padded to a word
            if (at + value > end) return;
            for (int i = 0; i < value; ++i) SetIndex(x++, row, static_cast<uint8_t>(b[at + i]));
            at += value + (value & 1);
        }
        // Nothing more can land in the picture once past its top row.
        if (row >= clip_.height_) return;
    }
}

void AviDecoder::Render() {
    // Pixel formats over 8 bits have no indices; their pixels are already final.
    if (indices_.empty()) return;
    for (size_t i = 0; i < indices_.size(); ++i)
        pixels_[i] = indices_[i] < palette_.size() ? palette_[indices_[i]] : 0xFF000000u;
}

}  // namespace melder
