/*
 * Reports no connection and clears the self-dialed flag.
 */
#include "core/dialup_ops.h"

#include "state/app_state.h"

namespace melder {

int UnboundDialup::IsConnected() {
    state_.selfDialed = 0;
    return 0;
}

}  // namespace melder
