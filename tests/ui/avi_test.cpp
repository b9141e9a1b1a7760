/*
 * Tests the AVI reader on small RIFF files built byte by byte, checking the pixels AviDecoder
 * returns. Build lays out RIFF and AVI, an hdrl list with the main header and one or two stream
 * lists, then a movi list holding the given chunks as they are. Expected pixels are 0xAARRGGBB
 * with full alpha, listed from the top row down. The tests cover uncompressed 8, 16, 24 and 32 bit
 * frames, RLE8 with deltas, palette changes, refused files, damaged RLE data and the animation in
 * the source tree.
 */
#include "ui/avi_reader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace melder {
namespace {

// Builds small AVI files in memory.
std::string Le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string Le16(uint16_t v) { return std::string{char(v), char(v >> 8)}; }
std::string Chunk(const std::string& id, const std::string& data) {
    // Chunks are padded to even length while the size field keeps the unpadded length: a 3-byte
    // payload takes 4 + 4 + 3 + 1 = 12 bytes.
    return id + Le32(static_cast<uint32_t>(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}
// The LIST size covers the four-character kind as well as the payload.
std::string List(const std::string& kind, const std::string& payload) { return Chunk("LIST", kind + payload); }

// The defaults give a 2x2, 8-bit uncompressed clip with a four-colour palette at 50000 us per
// frame.
struct ClipSpec {
    int width = 2, height = 2;
    int bitCount = 8;
    uint32_t compression = 0;
    std::vector<uint32_t> palette{0x000000, 0xFF0000, 0x00FF00, 0x0000FF};  // 0xRRGGBB
    uint32_t usPerFrame = 50000;
    std::vector<std::string> movi;   // whole chunks
    bool audioStreamFirst = false;
};

std::string Build(const ClipSpec& c) {
    // Main header: microseconds per frame first, width and height last before 16 reserved bytes;
    // the stream count is 1 even when an audio stream is added.
    std::string avih = Le32(c.usPerFrame) + Le32(0) + Le32(0) + Le32(0) + Le32(1) + Le32(0) + Le32(1) + Le32(0) +
                       Le32(c.width) + Le32(static_cast<uint32_t>(c.height)) + std::string(16, '\0');
    // Video stream header with scale 1 and rate 20.
    std::string strh = "vids" + std::string(4, '\0') + Le32(0) + Le16(0) + Le16(0) + Le32(0) + Le32(1) + Le32(20) +
                       std::string(24, '\0') + std::string(8, '\0');
    // BITMAPINFOHEADER of size 40; a negative height keeps its bits through the cast, and colours
    // used equals the palette size.
    std::string bih = Le32(40) + Le32(c.width) + Le32(static_cast<uint32_t>(c.height)) + Le16(1) + Le16(c.bitCount) +
                      Le32(c.compression) + Le32(0) + Le32(0) + Le32(0) + Le32(static_cast<uint32_t>(c.palette.size())) +
                      Le32(0);
    // Palette entries are written as blue, green, red and a zero byte.
    for (uint32_t rgb : c.palette) bih += std::string{char(rgb), char(rgb >> 8), char(rgb >> 16), '\0'};
    std::string streams;
    // Putting the audio stream list first makes the video stream number 01, so its chunk ids must
    // begin with "01".
    if (c.audioStreamFirst) {
        std::string auds = "auds" + std::string(52, '\0');
        streams += List("strl", Chunk("strh", auds) + Chunk("strf", std::string(18, '\0')));
    }
    streams += List("strl", Chunk("strh", strh) + Chunk("strf", bih));
    std::string movi;
    for (const std::string& m : c.movi) movi += m;
    const std::string body = "AVI " + List("hdrl", Chunk("avih", avih) + streams) + List("movi", movi);
    // The RIFF size covers everything after the size field.
    return "RIFF" + Le32(static_cast<uint32_t>(body.size())) + body;
}

constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

TEST(AviReader, UncompressedEightBitRowsAreBottomUp) {
    ClipSpec c;
    // Rows of 2 pixels padded to 4 bytes; the first row in the file is the bottom one.
    c.movi = {Chunk("00db", std::string("\x01\x02\0\0\x03\x00\0\0", 8))};
    auto clip = AviClip::Parse(Build(c));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->width(), 2);
    EXPECT_EQ(clip->height(), 2);
    EXPECT_EQ(clip->microSecondsPerFrame(), 50000u);
    AviDecoder d(*clip);
    // Output lists the top row first, so the file's second row (3, 0: blue, black) comes before
    // its first row (1, 2: red, green).
    EXPECT_EQ(d.Frame(0), (std::vector<uint32_t>{kBlue, kBlack, kRed, kGreen}));
}

TEST(AviReader, TrueColourFormats) {
    struct Case {
        int bits;
        int height;  // negative: top-down
        std::string data;
        std::vector<uint32_t> expected;
    };
    // In the 24-bit case the last pixel is stored 10 20 30, blue first, so it reads as 0xFF302010.
    const Case cases[] = {
        // 24 bits, top-down, BGR; rows padded to 8 bytes.
        {24, -2, std::string("\x00\x00\xFF\x00\xFF\x00\0\0\xFF\x00\x00\x10\x20\x30\0\0", 16),
         {kRed, kGreen, kBlue, 0xFF302010}},
        // 32 bits, bottom-up, BGRX.
        {32, 2, std::string("\x01\x02\x03\x00\x04\x05\x06\x00\x07\x08\x09\x00\x0A\x0B\x0C\x00", 16),
         {0xFF090807, 0xFF0C0B0A, 0xFF030201, 0xFF060504}},
        // 16 bits 5-5-5, bottom-up: 0x7C00 red, 0x03E0 green, 0x001F blue, 0 black.
        {16, 2, std::string("\x00\x7C\xE0\x03\x1F\x00\x00\x00", 8), {kBlue, kBlack, kRed, kGreen}},
    };
    for (const Case& k : cases) {
        ClipSpec c;
        c.bitCount = k.bits;
        c.height = k.height;
        // With the palette cleared, colours used is 0 and no table follows the header.
        c.palette.clear();
        c.movi = {Chunk("00db", k.data)};
        auto clip = AviClip::Parse(Build(c));
        ASSERT_TRUE(clip) << k.bits;
        AviDecoder d(*clip);
        EXPECT_EQ(d.Frame(0), k.expected) << k.bits << " bits";
    }
}

TEST(AviReader, Rle8RunsLiteralsDeltasAndFramesBuildingOnEachOther) {
    ClipSpec c;
    c.width = 4;
    c.height = 3;
    c.compression = 1;
    // Frame 0: bottom row run of 4 x 1; middle row literal 2,3,1 (odd length,
    // padded); top row: end of picture before it (stays 0).
    const std::string f0("\x04\x01\x00\x00\x00\x03\x02\x03\x01\x00\x00\x00\x00\x01", 14);
    // Frame 1: a delta of 2 right and 1 up, then one pixel of 3, end: only
    // that pixel changes.
    const std::string f1("\x00\x02\x02\x01\x01\x03\x00\x01", 8);
    // The third chunk is empty and so draws nothing.
    c.movi = {Chunk("00dc", f0), Chunk("00dc", f1), Chunk("00dc", "")};
    auto clip = AviClip::Parse(Build(c));
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->frameCount(), 3u);
    AviDecoder d(*clip);
    const std::vector<uint32_t> first{kBlack, kBlack, kBlack, kBlack,  // top
                                      kGreen, kBlue, kRed, kBlack,     // middle
                                      kRed, kRed, kRed, kRed};         // bottom
    EXPECT_EQ(d.Frame(0), first);
    std::vector<uint32_t> second = first;
    // The delta starts from the bottom-left corner and lands on column 2 of the middle row, which
    // is index 4 + 2 in top-first order.
    second[4 + 2] = kBlue;
    EXPECT_EQ(d.Frame(1), second);
    EXPECT_EQ(d.Frame(2), second) << "an empty chunk repeats the picture";
    EXPECT_EQ(d.Frame(0), first) << "going back starts afresh";
}

TEST(AviReader, PaletteChangesAndOtherStreams) {
    ClipSpec c;
    c.width = 1;
    c.height = 1;
    c.audioStreamFirst = true;  // the video is stream 01
    const std::string frame = Chunk("01db", std::string("\x01\0\0\0", 4));
    // AVIPALCHANGE: first entry 1, one entry, flags; PALETTEENTRY red, green, blue, flags.
    const std::string change = Chunk("01pc", std::string("\x01\x01\0\0\x11\x22\x33\0", 8));
    // The 00db chunk belongs to stream 00, the audio stream, so its index 2 is never drawn; the
    // second 01db frame shows entry 1 as the changed colour.
    c.movi = {Chunk("00wb", "sound"), frame, change, Chunk("00db", std::string("\x02\0\0\0", 4)), frame};
    auto clip = AviClip::Parse(Build(c));
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->frameCount(), 2u) << "only the video stream's frames count";
    AviDecoder d(*clip);
    EXPECT_EQ(d.Frame(0), std::vector<uint32_t>{kRed});
    EXPECT_EQ(d.Frame(1), std::vector<uint32_t>{0xFF112233});
}

TEST(AviReader, RefusesWhatItCannotPlayWithoutReadingOutOfBounds) {
    ClipSpec good;
    good.movi = {Chunk("00db", std::string(8, '\0'))};
    const std::string valid = Build(good);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases{
        {"empty", ""},
        {"not riff", "RIFX" + valid.substr(4)},
        {"wave file", valid.substr(0, 8) + "WAVE" + valid.substr(12)},
        {"cut in the header", valid.substr(0, 60)},
    };
    {
        ClipSpec c = good;
        c.compression = 2;  // RLE4
        cases.push_back({"rle4", Build(c)});
        c = good;
        c.compression = 0x64697678;  // a codec
        cases.push_back({"codec", Build(c)});
        c = good;
        c.width = 0;
        cases.push_back({"zero width", Build(c)});
        c = good;
        c.width = 100000;
        cases.push_back({"huge", Build(c)});
        c = good;
        c.movi.clear();
        cases.push_back({"no frames", Build(c)});
        c = good;
        c.bitCount = 12;
        cases.push_back({"odd depth", Build(c)});
    }
    // A chunk whose size runs past the file.
    std::string overlong = valid;
    // The only "00db" in the valid file is the frame chunk's id; its size is set to 1000 while
    // just 8 bytes follow.
    const size_t movi = overlong.find("00db");
    overlong.replace(movi + 4, 4, Le32(1000));
    cases.push_back({"overlong chunk", overlong});
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AviClip::Parse(c.bytes, &error)) << c.name;
        // A refused file must also come with a reason.
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(AviReader, DamagedFrameDataLeavesThePictureIntact) {
    ClipSpec c;
    c.width = 4;
    c.height = 2;
    c.compression = 1;
    // A literal run longer than the chunk, a delta without its bytes, and
    // runs that leave the picture: none may write outside it.
    c.movi = {Chunk("00dc", std::string("\x04\x01\x00\x00\x04\x02", 6)), Chunk("00dc", std::string("\x00\x09\x01", 3)),
              Chunk("00dc", std::string("\x00\x02", 2)), Chunk("00dc", std::string("\xFF\x03\xFF\x03\x00\x02\xFF\xFF\x01\x02", 10))};
    auto clip = AviClip::Parse(Build(c));
    ASSERT_TRUE(clip);
    AviDecoder d(*clip);
    // Chunk 0 has no end marker; its two runs leave the bottom row red and the top row green.
    const std::vector<uint32_t> first{kGreen, kGreen, kGreen, kGreen, kRed, kRed, kRed, kRed};
    EXPECT_EQ(d.Frame(0), first);
    // Frames build on the one before, so each damaged chunk must leave frame 0's pixels exactly as
    // they were.
    EXPECT_EQ(d.Frame(1), first);
    EXPECT_EQ(d.Frame(2), first);
    // 255 x blue clipped to the row, then a move past the top: bottom row blue.
    const std::vector<uint32_t> last{kGreen, kGreen, kGreen, kGreen, kBlue, kBlue, kBlue, kBlue};
    EXPECT_EQ(d.Frame(3), last);
}

TEST(AviReader, TheShippedAnimationPlays) {
    std::string error;
    // Reads the clip from the source tree through MELDER_SOURCE_DIR; the error text is printed if
    // loading fails.
    auto clip = AviClip::Load(MELDER_SOURCE_DIR "/src/res/melder.avi", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->width(), 64);
    EXPECT_EQ(clip->height(), 48);
    EXPECT_EQ(clip->frameCount(), 10u);
    EXPECT_EQ(clip->microSecondsPerFrame(), 120000u);
    AviDecoder d(*clip);
    const std::vector<uint32_t> first = d.Frame(0);
    const std::vector<uint32_t> last = d.Frame(9);
    EXPECT_NE(first, last) << "the letter has risen";
    EXPECT_EQ(first.front(), 0xFFEFEFEF) << "background colour in the corner";
    // A missing file gives no clip.
    EXPECT_FALSE(AviClip::Load("/nonexistent/melder.avi", &error));
}

}  // namespace
}  // namespace melder
