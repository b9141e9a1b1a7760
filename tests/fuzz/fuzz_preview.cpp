// The MIME preview writer and the dot unstuffing of a "top" reply.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "pop3/preview_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace melder;
    std::vector<char> buffer(data, data + size);
    // UnstuffDotLines works in place on the copy and returns the new length, which may only
    // shrink, hence the check against size.
    const size_t length = UnstuffDotLines(buffer.data(), buffer.size());
    FUZZ_CHECK(length <= size);
    const std::string_view text(buffer.data(), length);
    std::string out;
    // WritePreview runs once with 1 and once with 0 as third argument, and each returned end must
    // lie within the unstuffed text.
    const size_t end = WritePreview(out, text, 1, "unbekannt");
    FUZZ_CHECK(end <= text.size());
    std::string inner;
    FUZZ_CHECK(WritePreview(inner, text, 0, "unbekannt") <= text.size());
    return 0;
}
