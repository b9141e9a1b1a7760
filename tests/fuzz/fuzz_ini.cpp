// The INI store and the configuration loader on a hostile file.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "state/config.h"
#include "state/ini_file.h"

// ScratchDir is created once per process, so every input overwrites the same melder.ini, and the
// history and filter paths below point into that same directory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace melder;
    const std::string dir = fuzz::ScratchDir();
    const std::string path = dir + "/melder.ini";
    fuzz::WriteWhole(path, data, size);

    IniFile ini(path);
    // These lookups run on whatever the fuzzed file parsed to. Their results are ignored, so only
    // a crash or a sanitizer report counts.
    ini.ReadString("Account", "Host", "");
    ini.ReadInt("Action", "Poll", 10);
    ini.Find("DF\xDC", "Entry");

    InstanceInfo instance;
    instance.configPath = path;
    instance.configDir = dir;
    instance.historyPath = dir + "/melder.his";
    instance.senderFilterPath = dir + "/melder.abs";
    instance.subjectFilterPath = dir + "/melder.thm";
    Settings settings;
    AppState state;
    ConfigHooks hooks;
    // The hooks are stubs: messages are dropped, and the dial-entry count and the window search
    // both give 0.
    hooks.showInfoMessage = [](int) {};
    hooks.countDialEntries = [] { return 0; };
    hooks.findWindowByTitle = [](const std::string&) { return 0UL; };
    LoadConfiguration(ini, instance, settings, state, hooks);

    // A key written through is read back, whatever the file held before.
    if (ini.WriteString("Account", "FuzzKey", "value 1")) {
        FUZZ_CHECK(ini.ReadString("Account", "FuzzKey", "") == "value 1");
        // Reading back with other letter case passes only if section and key lookups ignore case.
        FUZZ_CHECK(ini.ReadString("account", "fuzzkey", "") == "value 1");
    }
    return 0;
}
