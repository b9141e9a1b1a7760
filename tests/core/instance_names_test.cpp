// Names derived from the command line: instance key, tooltip prefix and
// the files beside the configuration.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "core/instance_names.h"
#include "core_fixture.h"

namespace melder {
namespace {

// The key is "MELDER_" plus the name upper-cased in Windows-1252, with sharp s becoming "SS". The
// prefix is the name plus ": " only when a name was given, and the name itself is kept as it was.
TEST(InstanceNames, KeyIsUpperCasedInWindows1252AndPrefixKeepsTheName) {
    const struct {
        const char* name;  // Windows-1252
        bool given;
        const char* key;
        const char* prefix;
    } cases[] = {
        {"", false, "MELDER_", ""},
        {"work", true, "MELDER_WORK", "work: "},
        {"M\xFCller", true, "MELDER_M\xDCLLER", "M\xFCller: "},          // ü -> Ü
        {"Stra\xDF" "e", true, "MELDER_STRASSE", "Stra\xDF" "e: "},      // ß -> SS
        {"\xE4\xF6\xFC", true, "MELDER_\xC4\xD6\xDC", "\xE4\xF6\xFC: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        CommandLine cl;
        cl.instanceName = c.name;
        cl.instanceGiven = c.given;
        InstanceInfo info;
        DeriveInstanceNames(cl, info);
        EXPECT_EQ(info.instanceKey, c.key);
        EXPECT_EQ(info.tooltipPrefix, c.prefix);
        EXPECT_EQ(info.instanceName, c.name);
    }
}

TEST(InstanceNames, DerivedFilesSitBesideTheConfiguration) {
    const struct {
        const char* config;
        const char* his;
        const char* abs;
    } cases[] = {
        {"/home/u/.config/melder/melder.ini", "/home/u/.config/melder/melder.his", "/home/u/.config/melder/melder.abs"},
        {"/srv/Box.ini", "/srv/Box.his", "/srv/Box.abs"},
        {"/srv/a.ini.b.ini", "/srv/a.his.b.ini", "/srv/a.abs.b.ini"},  // the first ".ini" of the name
        {"/srv/conf.ini.d/box.ini", "/srv/conf.ini.d/box.his", "/srv/conf.ini.d/box.abs"},  // never in a directory
        {"/srv/box.conf", "/srv/box.conf.his", "/srv/box.conf.abs"},  // no ".ini": appended
        {"/srv/BOX.INI", "/srv/BOX.INI.his", "/srv/BOX.INI.abs"},      // paths keep their case
        {"relative.ini", "relative.his", "relative.abs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        EXPECT_EQ(DerivedPath(c.config, ".his"), c.his);
        EXPECT_EQ(DerivedPath(c.config, ".abs"), c.abs);
        // Each config row gives a .thm path that differs from the configuration itself.
        EXPECT_NE(DerivedPath(c.config, ".thm"), c.config);
    }
}

TEST(InstanceNames, DefaultConfigurationFollowsXdg) {
    PathEnvironment env;
    env.home = "/home/u";
    EXPECT_EQ(DefaultConfigPath(env), "/home/u/.config/melder/melder.ini");
    env.xdgConfigHome = "/cfg";
    EXPECT_EQ(DefaultConfigPath(env), "/cfg/melder/melder.ini");
    // XDG_CONFIG_HOME counts only when it is absolute; otherwise home/.config is used.
    env.xdgConfigHome = "relative/cfg";  // not absolute: ignored
    EXPECT_EQ(DefaultConfigPath(env), "/home/u/.config/melder/melder.ini");
}

TEST(InstanceNames, FilePathsFromDefaultsAndOptions) {
    test::TempDir dir;
    PathEnvironment env;
    env.xdgConfigHome = dir.File("cfg");
    env.home = dir.File("home");
    env.exePath = dir.File("build/melder");
    env.dataDir = dir.File("share");

    CommandLine cl;
    cl.ignoreMailer = true;
    cl.logPath = "/tmp/x.log";
    cl.logEnabled = true;
    InstanceInfo info;
    // Without -i, the configuration goes under the XDG directory, and .his, .abs and .thm sit
    // beside it.
    DeriveFilePaths(cl, env, info);
    EXPECT_EQ(info.configPath, dir.File("cfg/melder/melder.ini"));
    EXPECT_EQ(info.configDir, dir.File("cfg/melder"));
    EXPECT_EQ(info.historyPath, dir.File("cfg/melder/melder.his"));
    EXPECT_EQ(info.senderFilterPath, dir.File("cfg/melder/melder.abs"));
    EXPECT_EQ(info.subjectFilterPath, dir.File("cfg/melder/melder.thm"));
    // The animation falls back to the executable's path plus ".avi" when dataDir has no
    // melder.avi.
    EXPECT_EQ(info.aviPath, dir.File("build/melder.avi"));  // nothing installed
    EXPECT_EQ(info.logPath, "/tmp/x.log");
    EXPECT_TRUE(info.logEnabled);
    EXPECT_TRUE(info.ignoreMailer);
    struct stat st;
    ASSERT_EQ(::stat(info.configDir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The configuration directory is created with no group or other permission bits.
    EXPECT_EQ(st.st_mode & 077, 0u);

    // The installed animation wins over the build tree's.
    ASSERT_EQ(::mkdir(env.dataDir.c_str(), 0700), 0);
    test::WriteBytes(env.dataDir + "/melder.avi", "RIFF");
    DeriveFilePaths(cl, env, info);
    // Once dataDir holds melder.avi, it wins.
    EXPECT_EQ(info.aviPath, dir.File("share/melder.avi"));

    // Options are used as typed.
    cl.configPath = dir.File("My Box.INI");
    cl.configGiven = true;
    cl.aviPath = dir.File("Anim.AVI");
    DeriveFilePaths(cl, env, info);
    // Typed paths are used as they are; configDir is the configuration's parent, and ".INI" has
    // ".his" appended because the match is case-sensitive.
    EXPECT_EQ(info.configPath, dir.File("My Box.INI"));
    EXPECT_EQ(info.configDir, dir.path());
    EXPECT_EQ(info.historyPath, dir.File("My Box.INI.his"));
    EXPECT_EQ(info.aviPath, dir.File("Anim.AVI"));
}

}  // namespace
}  // namespace melder
