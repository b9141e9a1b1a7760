#pragma once
// Shared pieces of the core tests: a private directory with whole-file
// reads and writes (support/temp_dir.h), and a presenter that records.
#include "support/scripted_presenter.h"
#include "support/temp_dir.h"

namespace melder::test {

// Records every box shown while it lives.
class RecordingTest {
protected:
    ScriptedPresenter presenter;
    ScopedPresenter installed{&presenter};
};

}  // namespace melder::test
