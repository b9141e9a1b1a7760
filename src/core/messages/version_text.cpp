/*
 * Builds the version text, or the bare name when no version is compiled in.
 */
#include "core/messages/messages.h"

namespace melder {

std::string VersionText() {
#ifdef MELDER_VERSION
    return std::string("Melder V") + MELDER_VERSION;
#else
    return "Melder";
#endif
}

}  // namespace melder
