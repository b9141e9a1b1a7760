// The string table holds the texts the program shows, byte for byte in
// Windows-1252.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "res/string_table.h"

namespace melder {
namespace {

// One expected entry. The text is compared byte for byte with the table, so each escape stands for
// a single byte.
struct Sample {
    int id;
    const char* text;  // Windows-1252
};

// A sample across the table: umlauts and sharp s as single bytes, line
// breaks turned into real ones, placeholders and odd spellings kept.
const Sample kSamples[] = {
    {6, "%sKeine Post da"},
    {8, "Fehler beim \xD6" "ffnen des Absender-Filters \"%s\"!"},
    {17, "Melder l\xE4sst derzeit keine Bearbeitung der Eigenschaften zu. Versuchen Sie es sp\xE4ter noch einmal ..."},
    {25, "%sKeine Post da (%d Nachricht%s gefiltert)"},
    {27, "Um mit einem Doppelklick automatisch das Mailprogramm aktivieren zu k\xF6nnen, m\xFCssen Sie zun\xE4" "chst "
         "\xEDn den Eigenschaften das zu startende Programm eintragen."},
    {28, "Das Programm \"%s\" konnte nicht gestartet werden.\n\nFehlercode %ld:  %s"},
    {30, "Die Registrierung von Melder schlug fehl. Das Programm kann nicht gestartet werden."},
    {32, "*.%s#*.%s#Alle Dateien (*.*)#*.*#"},
    {40, "%s: Aufbau der DF\xDC-Verbindung (%d. Versuch)"},
    {49, "Gr\xF6\xDF" "e"},
    {54, "Auf die Konfigurationsdatei \"%s\" kann nicht zugegriffen werden. Bitte \xFC" "berpr\xFC" "fen Sie Ihre "
         "Angabe und stellen Sie sicher das ein Schreibzugriff existiert.\n\nDas System meldete: %s"},
    {56, "Um die Nachrichten-Vorschau nutzen zu k\xF6nnen,\r\nm\xFCssen Sie eine erneute Post\xFC" "berpr\xFC" "fung "
         "durchf\xFChren.\r\nHalten Sie dabei bitte die Umschalt-Taste (Shift-Taste) gedr\xFC" "ckt."},
    {71, "zur Post\xFC" "berp\xFC" "fung"},
    {75, "Melder wird beendet ..."},
    {80, "Sie haben Melder mit der Option \"-a %s\" aufgerufen.\n\nEs kann aber nicht auf die angegebene AVI-Datei "
         "zugegriffen werden. Deshalb wird die Standard-AVI-Datei eingestellt (sofern vorhanden)."},
    {81, "Sie haben Melder mit der Option -l zur Protokollierung der Netzzugriffe aufgerufen. Auf die Datei \"%s\" "
         "kann jedoch nicht schreibend zugegriffen werden. Aus diesem Grund wird die Protokollierung ausgeschaltet."},
    {83, "Die Optionen \"-r\" und \"-i\" schlie\xDF" "en sich gegenseitig aus. Melder kann aus diesem Grund nicht "
         "gestartet werden."},
};

// ASSERT_NE leaves the whole test at the first missing id, so the samples after it are not
// compared.
TEST(StringTable, SampleTextsAreExactBytes) {
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.id);
        const char* text = res::FindString(s.id);
        ASSERT_NE(text, nullptr);
        // Both sides are compared as std::string, which stops at the first NUL, so the texts must
        // agree up to their terminator.
        EXPECT_EQ(std::string(text), std::string(s.text));
    }
}

TEST(StringTable, HoldsEveryQuotedIdAndNoOther) {
    // These are the ids the program is expected to look up. Finding every one of them, together
    // with the size check below, means the table holds these and no others, given that the ids are
    // unique as the next test checks.
    const int quoted[] = {3,  4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22, 25, 26, 27, 28, 29, 30,
                          32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 49, 50, 51, 53, 54, 55, 56, 57, 58, 59,
                          60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83};
    for (int id : quoted) EXPECT_NE(res::FindString(id), nullptr) << id;
    // Probes gaps inside the range (5, 23, 31), ids below 3 and above 83, and a negative and a
    // large id.
    for (int id : {0, 1, 2, 5, 23, 31, 84, -1, 65535}) EXPECT_EQ(res::FindString(id), nullptr) << id;
    EXPECT_EQ(res::kStringTableSize, std::size(quoted));
}

TEST(StringTable, IsSortedAndTextsFitTheLoadBuffer) {
    for (size_t i = 0; i < res::kStringTableSize; ++i) {
        // At most 1023 bytes, so a text plus its terminating NUL fits in 1024 bytes.
        EXPECT_LE(std::strlen(res::kStringTable[i].text), 1023u) << res::kStringTable[i].id;
        if (i > 0) {
            // Strictly increasing, which also rules out duplicate ids.
            EXPECT_LT(res::kStringTable[i - 1].id, res::kStringTable[i].id);
        }
    }
}

}  // namespace
}  // namespace melder
