/*
 * Checks how a file chooser is prepared from a field's text: the folder and proposed name it
 * starts with, and the name filters and default suffix built from the extension.
 */
#include <gtest/gtest.h>

#include "settings/file_chooser.h"

namespace melder {
namespace {

TEST(FileChooser, TheFieldProposesFolderAndName) {
    struct Case {
        const char* text;
        const char* extension;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/home/u/sounds/ding.wav", "wav", "/home/u/sounds", "ding.wav"},
        {"ding.wav", "wav", "/usr/share/sounds", "ding.wav"},
        {"/ding.wav", "wav", "/", "ding.wav"},
        {"/home/u/sounds/", "wav", "/home/u/sounds", ""},
        {"", "wav", "/usr/share/sounds", "*.wav"},
        {"", "", "/usr/share/sounds", ""},
    };
    // A bare name starts in startFolder, and a trailing slash gives the folder with no name. An
    // empty field proposes *.<extension>, or nothing when there is no extension.
    for (const Case& c : cases) {
        FileChooserRequest r;
        r.currentText = c.text;
        r.extension = c.extension;
        r.startFolder = "/usr/share/sounds";
        const FileChooserSetup s = PrepareFileChooser(r);
        EXPECT_EQ(s.folder, c.folder) << c.text;
        EXPECT_EQ(s.proposedName, c.name) << c.text;
    }
}

TEST(FileChooser, FiltersComeFromTheStringTable) {
    FileChooserRequest r;
    r.extension = "wav";
    EXPECT_EQ(PrepareFileChooser(r).nameFilters,
              QStringList({"*.wav (*.wav)", "Alle Dateien (*.*) (*)"}));
    EXPECT_EQ(PrepareFileChooser(r).defaultSuffix, "wav");
    // Programs have no extension here: only "all files" remains.
    r.extension.clear();
    EXPECT_EQ(PrepareFileChooser(r).nameFilters, QStringList({"Alle Dateien (*.*) (*)"}));
}

}  // namespace
}  // namespace melder
