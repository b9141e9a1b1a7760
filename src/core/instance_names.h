#pragma once
// The names derived from the command line: instance key and tooltip
// prefix, and the files the program uses.
#include <string>

#include "core/command_line.h"
#include "state/app_state.h"

namespace melder {

// Where default files are looked for; FromSystem reads the environment.
struct PathEnvironment {
    std::string xdgConfigHome;  // $XDG_CONFIG_HOME (ignored unless absolute)
    std::string home;           // $HOME, else the password database
    std::string exePath;        // /proc/self/exe
    std::string dataDir;        // installed data (MELDER_DATA_DIR)

    static PathEnvironment FromSystem();
};

// "Melder_<name>" upper-cased in Windows-1252 (ü -> Ü, ß -> SS).
std::string MakeInstanceKey(const std::string& instanceName);

// Instance name, tooltip prefix and key.
void DeriveInstanceNames(const CommandLine& cl, InstanceInfo& info);

// $XDG_CONFIG_HOME/melder/melder.ini, else ~/.config/melder/melder.ini.
std::string DefaultConfigPath(const PathEnvironment& env);

// The path with the first ".ini" of its file name replaced by extension
// (".his", ".abs", ".thm"), or extension appended when the file name has
// none, so a derived file never is the configuration itself.
std::string DerivedPath(const std::string& configPath, const std::string& extension);

// Configuration path (creating the default directory), its directory,
// history and filter paths, animation, log and -e. Paths are used as typed.
void DeriveFilePaths(const CommandLine& cl, const PathEnvironment& env, InstanceInfo& info);

}  // namespace melder
