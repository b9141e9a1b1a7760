/*
 * Holds the four settings dialog templates, each built once on first call as a function-local
 * static and handed out by reference. Texts are written in UTF-8 and converted to Windows-1252 by
 * Convert before the static is stored. Each control entry gives an id (-1 where the code has
 * none), a kind, a text with an optional '&' mnemonic, a rectangle in dialog units and, where
 * listed, a style and a help context id. The dialog code looks controls up by these ids, so an id
 * here must match the id enum of its dialog.
 */
#include "settings/templates.h"

#include "state/cp1252.h"

namespace melder {
namespace {

using K = ControlKind;

// Texts are written here in UTF-8 for legibility and kept in the template
// as Windows-1252, like every other program text.
DialogTemplate Convert(DialogTemplate t) {
    // Works on its own copy: only the caption and each control text change, and ids, kinds,
    // rectangles, styles and help ids pass through as they are.
    t.caption = Utf8ToCp1252(t.caption);
    for (ControlTemplate& c : t.controls) c.text = Utf8ToCp1252(c.text);
    return t;
}

}  // namespace

// Controls that belong together share a help id: for example the password edit 1004 and combo 1084
// both use 79, and the sound check box 1002, edit 1008 and buttons 1007 and 1009 all use 94, so
// context help shows one topic for the whole row. The browse and play buttons 1006, 1007 and 1009
// have no text; the dialog gives them icons.
const DialogTemplate& PropertiesTemplate() {
    // The up-down controls (1035, 1036, 1037) are placeholders here; the
    // dialog puts an up-down into each and docks it to its edit field.
    static const DialogTemplate t = Convert({101, "Melder - Eigenschaften", 244, 273, false, true, {
        {-1, K::GroupBox, "Mail - Konfiguration", 7, 3, 229, 111},
        {-1, K::Static, "&Mail-Server", 15, 15, 36, 8},
        {1000, K::Edit, "", 73, 13, 120, 12, kStyleNone, 76},
        {-1, K::Static, "P&ort", 195, 15, 14, 8},
        {1010, K::Edit, "", 210, 13, 20, 12, kStyleNone, 77},
        {-1, K::Static, "&Benutzername", 15, 29, 46, 8},
        {1003, K::Edit, "", 73, 27, 120, 12, kStyleNone, 78},
        {-1, K::Static, "&Kennwort", 15, 42, 31, 8},
        {1004, K::Edit, "", 73, 40, 120, 12, kPassword, 79},
        {1084, K::ComboBox, "", 195, 40, 36, 44, kStyleNone, 79},
        {-1, K::Static, "M&ail-Programm", 15, 56, 47, 8},
        {1005, K::Edit, "", 73, 54, 120, 12, kStyleNone, 80},
        {1006, K::Button, "", 195, 54, 16, 12, kStyleNone, 80},
        {-1, K::Static, "&Polling-Intervall", 15, 70, 48, 8},
        {1011, K::Edit, "", 73, 68, 32, 12, kStyleNone, 81},
        {1035, K::Static, "", 140, 67, 11, 12, kStyleNone, 81},
        {-1, K::Static, "Minuten", 107, 70, 26, 8},
        {1034, K::CheckBox, "Beim Sta&rt auf neue Mail prüfen", 15, 82, 115, 10, kStyleNone, 82},
        {1082, K::CheckBox, "Mailprüfung nicht durchführen, &wenn das Mailprogramm aktiv ist", 15, 92, 216, 10,
         kStyleNone, 83},
        {1013, K::CheckBox, "&Icon immer anzeigen", 15, 102, 81, 10, kStyleNone, 84},
        {-1, K::GroupBox, "Aktionen bei Posteingang", 7, 120, 229, 133},
        {1001, K::CheckBox, "An&zeige eines Meldungsfensters bei Posteingang", 15, 130, 170, 10, kStyleNone, 85},
        {1022, K::Static, "Meldungsfenster &nach", 28, 142, 72, 8},
        {1012, K::Edit, "", 101, 140, 24, 12, kStyleNone, 88},
        {1036, K::Static, "", 226, 139, 10, 14, kStyleNone, 88},
        {1023, K::Static, "Minuten automatisch schließen", 128, 142, 98, 8},
        {1026, K::CheckBox, "Ak&tuelle Position des Meldungsfensters speichern", 28, 153, 171, 10, kStyleNone, 89},
        {1021, K::CheckBox, "&Übersicht zur eingegangenen Post abrufen", 15, 166, 179, 10, kStyleNone, 90},
        {1086, K::Static, "&Vorschau mit maximal", 28, 178, 68, 8},
        {1015, K::Edit, "", 100, 176, 27, 12, kStyleNone, 91},
        {1037, K::Static, "", 225, 174, 11, 14, kStyleNone, 91},
        {1087, K::Static, "Zeilen abrufen", 132, 178, 46, 8},
        {1025, K::CheckBox, "Übersic&ht bei Doppelklick auf das Icon anzeigen", 28, 188, 166, 10, kStyleNone, 92},
        {1033, K::CheckBox, "Üb&ersicht filtern", 28, 199, 65, 10, kStyleNone, 93},
        {1027, K::Button, "&Filter...", 197, 195, 33, 14, kStyleNone, 93},
        {1002, K::CheckBox, "&Sound abspielen", 15, 214, 67, 10, kStyleNone, 94},
        {1008, K::Edit, "", 84, 213, 111, 12, kStyleNone, 94},
        {1007, K::Button, "", 197, 213, 16, 12, kStyleNone, 94},
        {1009, K::Button, "", 214, 213, 16, 12, kStyleNone, 94},
        {1014, K::CheckBox, "Mail-Pro&gramm starten", 15, 228, 85, 10, kStyleNone, 95},
        {1091, K::CheckBox, "\"Rollen\"-&LED blinken lassen", 15, 242, 105, 10, kStyleNone, 97},
        {3, K::Button, "Beenden", 7, 256, 42, 14, kStyleNone, 98},
        {1103, K::Button, "Short&cuts ...", 51, 256, 42, 14, kStyleNone, 98},
        {4, K::Button, "&DFÜ...", 95, 256, 42, 14, kStyleNone, 98},
        {1, K::DefaultButton, "OK", 150, 256, 42, 14, kStyleNone, 98},
        {2, K::Button, "Abbrechen", 194, 256, 42, 14, kStyleNone, 98},
    }});
    // The static is initialised once, on the first call; every later call returns the same
    // converted object.
    return t;
}

// Only the two links, 1125 and 1126, and OK carry ids among the About controls; the other texts
// are fixed and use kCenter, with kNoPrefix added on the freeware lines.
const DialogTemplate& AboutTemplate() {
    // The caption is replaced by the version text when the dialog opens.
    static const DialogTemplate t = Convert({111, "Info zu Melder", 208, 174, false, true, {
        {-1, K::Picture, "", 23, 7, 53, 52},   // logo (picture 138)
        {-1, K::Picture, "", 96, 18, 67, 17},  // program name (picture 139)
        {-1, K::Static, "POP3-Postmelder", 89, 43, 82, 8, kCenter},
        {-1, K::Static, "Melder ist Freeware: Sie dürfen das Programm", 14, 65, 180, 8, kCenter | kNoPrefix},
        {-1, K::Static, "kostenlos nutzen und unverändert weitergeben.", 14, 73, 180, 8, kCenter | kNoPrefix},
        {-1, K::Static, "Die Nutzung geschieht auf eigene Gefahr.", 14, 81, 180, 8, kCenter | kNoPrefix},
        {-1, K::Static, "Über Anregungen, Lob und Fehlerberichte", 14, 89, 180, 8, kCenter | kNoPrefix},
        {-1, K::Static, "per E-Mail freuen wir uns sehr:", 14, 97, 180, 8, kCenter | kNoPrefix},
        {1125, K::Picture, "", 67, 118, 72, 7},  // support e-mail link (picture 140)
        {1126, K::Picture, "", 62, 130, 83, 7},  // home page link (picture 142)
        {1, K::DefaultButton, "OK", 78, 153, 50, 14},
    }});
    return t;
}

// The two radio buttons form one group that starts at 1030 (kGroupStart); no control here sets a
// help id, while the dialog's own id is kFilterHelpId.
const DialogTemplate& FilterTemplate() {
    static const DialogTemplate t = Convert({124, "Melder - Filtereinstellungen", 220, 182, false, true, {
        {-1, K::Static, "Filtereinstellungen anzeigen für:", 7, 8, 112, 8},
        {1030, K::RadioButton, "&Absender", 122, 7, 44, 10, kGroupStart},
        {1031, K::RadioButton, "&Betreff", 170, 7, 44, 10},
        {1029, K::MultiLineEdit, "", 7, 21, 206, 120},
        {1032, K::CheckBox, "&Groß- / Kleinschreibung beachten", 7, 146, 140, 10},
        {1, K::DefaultButton, "OK", 109, 162, 50, 14},
        {2, K::Button, "Abbrechen", 163, 162, 50, 14},
    }});
    return t;
}

// The ids match ShortcutsDialog::Id: 1109, 1108 and 1107 are the group and texts the dialog
// disables when no mail program is set. The combo heights of 80 are changed by FitComboHeights
// after layout.
const DialogTemplate& ShortcutsTemplate() {
    static const DialogTemplate t = Convert({133, "Melder - Shortcuts", 190, 158, false, true, {
        {-1, K::GroupBox, "&Postüberprüfung", 7, 3, 176, 39},
        {-1, K::Static, "Startet sofort eine Postüberprüfung.", 14, 14, 162, 8},
        {1110, K::ComboBox, "", 14, 24, 110, 80, kStyleNone, 128},
        {-1, K::GroupBox, "&Meldungsfenster", 7, 45, 176, 39},
        {-1, K::Static, "Zeigt die Übersicht der neuen Post.", 14, 56, 162, 8},
        {1105, K::ComboBox, "", 14, 66, 110, 80, kStyleNone, 129},
        {1109, K::GroupBox, "Mailprogramm &starten", 7, 87, 176, 47},
        {1108, K::Static, "Startet das Mailprogramm oder holt es", 14, 98, 162, 8},
        {1107, K::Static, "in den Vordergrund.", 14, 106, 162, 8},
        {1106, K::ComboBox, "", 14, 116, 110, 80, kStyleNone, 130},
        {1, K::DefaultButton, "OK", 79, 139, 50, 14},
        {2, K::Button, "Abbrechen", 133, 139, 50, 14},
    }});
    return t;
}

}  // namespace melder
