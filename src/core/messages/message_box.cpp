// Message boxes and strings by string-table id.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "core/messages/messages.h"
#include "res/string_table.h"

namespace melder {

namespace {

// Texts of the table and formatted messages hold at most this many
// characters.
constexpr size_t kTextMax = 1023;

MessagePresenter* g_presenter = nullptr;
std::string g_applicationName;

std::string FormatV(const char* format, va_list args) {
    char buffer[kTextMax + 1];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    return std::string(buffer, std::min(static_cast<size_t>(n), kTextMax));
}

std::string FormatMissing(int id) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, res::kMissingStringText, id);
    return buffer;
}

// The text of id formatted with args; the fallback names the id and has
// no placeholders of its own, so the caller's arguments are not applied.
std::string FormatStringV(int id, va_list args) {
    const char* text = res::FindString(id);
    if (!text) return FormatMissing(id);
    std::string raw(text);
    if (raw.size() > kTextMax) raw.resize(kTextMax);
    return FormatV(raw.c_str(), args);
}

// Without any display a box cannot be answered: it is written to stderr
// and answered with its default button.
class StderrPresenter : public MessagePresenter {
public:
    int Present(QWidget*, unsigned flags, const std::string& text, const std::string& caption) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return DefaultButton(flags);
    }
    void Beep(unsigned) override {}
};

MessagePresenter& Presenter() {
    static StderrPresenter fallback;
    return g_presenter ? *g_presenter : fallback;
}

}  // namespace

int DefaultButton(unsigned flags) {
    const bool second = (flags & kMbDefMask) == kMbDefButton2;
    switch (flags & kMbTypeMask) {
        case kMbOkCancel: return second ? kIdCancel : kIdOk;
        case kMbYesNo: return second ? kIdNo : kIdYes;
        case kMbRetryCancel: return second ? kIdCancel : kIdRetry;
        default: return kIdOk;
    }
}

MessagePresenter* SetMessagePresenter(MessagePresenter* presenter) {
    return std::exchange(g_presenter, presenter);
}

void SetApplicationName(std::string name) { g_applicationName = std::move(name); }

std::string MessageCaption(unsigned flags) {
    std::string caption = g_applicationName.empty() ? "Quellwerk" : g_applicationName;
    // Exclamation is both bits of 0x30, so it is tested before its parts.
    if ((flags & kMbIconExclamation) == kMbIconExclamation) return caption + " - Fehler";
    if (flags & kMbIconQuestion) return caption + " - Frage";
    if (flags & kMbIconStop) return caption + " - Schwerer Fehler";
    if (flags & kMbIconInformation) return caption + " - Information";
    return caption + " - Hinweis";
}

int ShowMessage(QWidget* owner, unsigned flags, int id, ...) {
    va_list args;
    va_start(args, id);
    std::string text = FormatStringV(id, args);
    va_end(args);
    MessagePresenter& presenter = Presenter();
    presenter.Beep(flags & kMbIconMask);
    return presenter.Present(owner, flags, text, MessageCaption(flags));
}

std::string StringText(int id) {
    const char* text = res::FindString(id);
    if (!text) return FormatMissing(id);
    std::string raw(text);
    if (raw.size() > kTextMax) raw.resize(kTextMax);
    return raw;
}

std::string LoadStringV(size_t size, int id, va_list args) {
    std::string text = FormatStringV(id, args);
    if (size == 0) return std::string();
    if (text.size() > size - 1) text.resize(size - 1);
    return text;
}

std::string LoadString(size_t size, int id, ...) {
    va_list args;
    va_start(args, id);
    std::string text = LoadStringV(size, id, args);
    va_end(args);
    return text;
}

}  // namespace melder
