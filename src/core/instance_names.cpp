/*
 * Works out the names and file paths a run uses from the command line and the environment.
 * PathEnvironment::FromSystem gathers the environment once; DeriveInstanceNames and
 * DeriveFilePaths then fill InstanceInfo from it and the parsed options, a non-empty path given on
 * the command line taking precedence over the default.
 */
#include "core/instance_names.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "state/text_utils.h"

namespace melder {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Fallback when HOME is unset or empty: the home directory from the password entry of the real
// uid, read into a 16 KiB buffer; empty when the lookup fails.
std::string HomeFromPasswd() {
    std::vector<char> buffer(16384);
    struct passwd pw;
    struct passwd* result = nullptr;
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return "";
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // The part before the last slash, e.g. "/a/b.ini" gives "/a"; empty when there is no slash or
    // the slash is the first character.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// mkdir -p; new directories are private to the user.
void MakeDirectories(const std::string& dir) {
    if (dir.empty()) return;
    // Starting at 1 skips the root itself; "/a/b" tries "/a" and then "/a/b", and the first
    // failure other than EEXIST stops the walk.
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos == dir.size() || dir[pos] == '/') {
            std::string part = dir.substr(0, pos);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
        }
    }
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

PathEnvironment PathEnvironment::FromSystem() {
    PathEnvironment env;
    env.xdgConfigHome = Env("XDG_CONFIG_HOME");
    env.home = Env("HOME");
    if (env.home.empty()) env.home = HomeFromPasswd();
    char exe[4096];
    // readlink adds no terminating zero, so only the n bytes returned are taken; on failure
    // exePath stays empty.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) env.exePath.assign(exe, static_cast<size_t>(n));
#ifdef MELDER_DATA_DIR
    env.dataDir = MELDER_DATA_DIR;
#endif
    return env;
}

std::string MakeInstanceKey(const std::string& instanceName) {
    std::string key = "Melder_" + instanceName;
    ToUpperGerman(key, 2);
    return key;
}

void DeriveInstanceNames(const CommandLine& cl, InstanceInfo& info) {
    info.instanceName = cl.instanceName;
    // Only an explicit -p gives a tooltip prefix, e.g. "-p work" yields "work: ".
    info.tooltipPrefix = cl.instanceGiven ? cl.instanceName + ": " : std::string();
    info.instanceKey = MakeInstanceKey(cl.instanceName);
}

std::string DefaultConfigPath(const PathEnvironment& env) {
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored and HOME is used instead.
    if (!env.xdgConfigHome.empty() && env.xdgConfigHome[0] == '/')
        base = env.xdgConfigHome;
    else
        base = env.home + "/.config";
    return base + "/melder/melder.ini";
}

std::string DerivedPath(const std::string& configPath, const std::string& extension) {
    // Only the file name is looked at: a ".ini" in a directory name must
    // not move the history into another directory.
    size_t nameStart = configPath.rfind('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    std::string name = configPath.substr(nameStart);
    // E.g. "/x/melder.ini" with ".his" gives "/x/melder.his", "a.ini.bak" gives "a.his.bak", and
    // "config" gives "config.his".
    if (name.find(".ini") == std::string::npos) return configPath + extension;
    ReplaceFirst(name, ".ini", extension);
    return configPath.substr(0, nameStart) + name;
}

void DeriveFilePaths(const CommandLine& cl, const PathEnvironment& env, InstanceInfo& info) {
    // A -i with an empty path falls back to the default; only the default's directory is created,
    // a given path is taken as typed.
    if (cl.configGiven && !cl.configPath.empty()) {
        info.configPath = cl.configPath;
    } else {
        info.configPath = DefaultConfigPath(env);
        MakeDirectories(DirectoryOf(info.configPath));
    }
    info.configDir = DirectoryOf(info.configPath);
    info.historyPath = DerivedPath(info.configPath, ".his");
    info.senderFilterPath = DerivedPath(info.configPath, ".abs");
    info.subjectFilterPath = DerivedPath(info.configPath, ".thm");

    if (!cl.aviPath.empty()) {
        info.aviPath = cl.aviPath;
    } else {
        // The animation comes from -a, else the installed data directory when the file exists
        // there, else the directory of the executable.
        std::string installed = env.dataDir.empty() ? std::string() : env.dataDir + "/melder.avi";
        if (!installed.empty() && FileExists(installed))
            info.aviPath = installed;
        else
            info.aviPath = DirectoryOf(env.exePath) + "/melder.avi";
    }
    info.logPath = cl.logPath;
    info.logEnabled = cl.logEnabled;
    info.ignoreMailer = cl.ignoreMailer;
}

}  // namespace melder
