// The text table: its layout (row positions are the language pack format), the message catalogue
// and the lookups with family masks and computed unit labels.
#include <gtest/gtest.h>

#include <QString>
#include <set>
#include <vector>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/device_model.h"
#include "texts/text_table.h"

using namespace kvl;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Puts the program into model `model` with defaults elsewhere; restores the texts.
class TextTable : public ::testing::Test {
 protected:
  void SetUp() override {
    init_texts();
    saved_mode_ = common_setup.dev_mode;
    saved_aout_ = common_setup.aout_mode;
    saved_regs_ = dev_regs;
  }
  void TearDown() override {
    init_texts();
    common_setup.dev_mode = saved_mode_;
    common_setup.aout_mode = saved_aout_;
    dev_regs = saved_regs_;
  }
  static void use_model(int model) { common_setup.dev_mode = model_bit(model); }
  static QString caption(const char* name, int w = kWinMain) {
    return control_text(QString::fromLatin1(name), text_role::caption, w);
  }

 private:
  int saved_mode_ = 0;
  int saved_aout_ = 0;
  reg_image saved_regs_{};
};

// --- layout ------------------------------------------------------------------------------------

TEST_F(TextTable, HasExactly640RowsAndEveryAreaStartsAndEndsWhereThePacksExpect) {
  ASSERT_EQ(lbl_tab.size(), 640u);
  ASSERT_EQ(lbl_txt.size(), 640u);
  struct area {
    int first;
    const char* first_key;
    const char* first_text;
    int last;
    const char* last_key;
  };
  const area areas[] = {
      {0, "application_name", "Korvalis 8.0", 7, "app_data_path"},
      {8, "tab_inp_qor", "Messeingang", 71, "spare"},
      {72, "tab_outputs", "Ausgang", 96, "spare"},
      {97, "tab_alarms", "Alarme", 170, "spare"},
      {171, "tab_monitoring", "Überwachung", 252, "chk_blink_on_mem"},
      {253, "tab_calib", "Kalibrierung", 340, "spare"},
      {341, "tab_kennung", "Kennung", 352, "spare"},
      {353, "tab_status", "Gerätestatus", 381, "spare"},
      {382, "tab_online", "Messung", 403, "spare"},
      {404, "lbl_app_title", "Korvalis 8", 418, "spare"},
      {419, "menm_file", "Datei", 439, "spare"},
      {440, "cmd_ok", "OK", 442, "cmd_yes"},
      {443, "scan_dev_caption", "Angeschlossene Geräte...", 450, "spare"},
      {451, "sensor_text_00",
       "Max. Messbereich: 100 bis +1800 °C|JP5, JP8 und JP9 schließen|JP6 öffnen|Eingang: Klemme  17(+) und 18(-)", 511,
       "sensor_text_60"},
      {512, "sensor_names_00", "TC Pt30%Rh/Pt Typ B", 541, "sensor_names_29"},
      {542, "mesage_text_00", "Sensortyp für die Kalibrierung ungültig", 639, "mesage_text_97"},
  };
  int expected_first = 0;
  for (const area& a : areas) {
    SCOPED_TRACE(a.first_key);
    EXPECT_EQ(a.first, expected_first);  // the areas tile the table
    EXPECT_STREQ(lbl_tab[a.first].key, a.first_key);
    EXPECT_EQ(default_text(a.first), q(a.first_text));
    EXPECT_EQ(lbl_txt[a.first], q(a.first_text));
    EXPECT_STREQ(lbl_tab[a.last].key, a.last_key);
    expected_first = a.last + 1;
  }
  EXPECT_EQ(expected_first, 640);
  EXPECT_EQ(default_text(639), q("Abbrechen"));
  EXPECT_EQ(default_text(541), QString());
  EXPECT_EQ(default_text(252), q("No blink on error memory"));
  EXPECT_EQ(default_text(-1), QString());
  EXPECT_EQ(default_text(kAllTextRows), QString());
}

// Fault caught: an added message placed inside rows 0..639 (every pack would then overwrite it,
// or the rows behind it would shift), or numbered into the translated catalogue 0..97.
TEST_F(TextTable, AddedRowsFollowThePackRowsAndAreFoundByNumber) {
  ASSERT_EQ(lbl_tab_extra.size(), static_cast<std::size_t>(kAllTextRows - kTextRows));
  ASSERT_EQ(kTextRows, 640);
  std::set<int> numbers;
  for (int r = kTextRows; r < kAllTextRows; ++r) {
    SCOPED_TRACE(r);
    const t_lbl_row& row = text_row(r);
    EXPECT_EQ(&row, &lbl_tab_extra[r - kTextRows]);
    EXPECT_EQ(row.kind, tk_message);
    EXPECT_GE(row.number, 100);
    EXPECT_TRUE(numbers.insert(row.number).second) << "message " << row.number << " twice";
    EXPECT_EQ(QString::fromLatin1(row.key), QStringLiteral("mesage_text_%1").arg(row.number));
    EXPECT_FALSE(default_text(r).isEmpty());
    EXPECT_EQ(row_text(r), default_text(r));
    EXPECT_EQ(msg_text(row.number), expand_line_breaks(default_text(r)));
    EXPECT_EQ(find_text_row(QString::fromLatin1(row.key)), r);
  }
  // The texts the window and the device operations rely on, exactly.
  EXPECT_EQ(msg_text(kMsgDescriptionCut).arg(1999),
            q("Die Beschreibung ist länger, als ein Gerät speichern kann, und wurde auf 1999 Zeichen gekürzt."));
  EXPECT_EQ(msg_text(kMsgWrongModel).arg("QOR21", "VAQ21"),
            q("Programmierung nicht möglich!\r\nDas angeschlossene Gerät ist ein QOR21, die Parameter im Fenster "
              "gehören zu einem VAQ21. Es wurde nichts übertragen."));
  // The numbers between the catalogue and the added messages stay unknown.
  for (int n : {98, 99}) EXPECT_EQ(msg_text(n), QString::fromLatin1(kUnknownTextIndex)) << n;
  // Outside the whole table: an empty spare row.
  EXPECT_EQ(text_row(kAllTextRows).kind, tk_spare);
  EXPECT_EQ(text_row(-1).kind, tk_spare);
  EXPECT_EQ(row_text(kAllTextRows), QString());
}

TEST_F(TextTable, ReservedRowsAreExactlyTheListedRuns) {
  struct run {
    int first, last, window;
  };
  const run runs[] = {{6, 6, 4},     {17, 19, 0},   {25, 27, 0},   {35, 37, 0},   {49, 54, 0},   {66, 71, 0},
                      {81, 83, 0},   {91, 96, 0},   {109, 114, 0}, {126, 131, 0}, {143, 148, 0}, {160, 165, 0},
                      {168, 170, 0}, {247, 251, 0}, {277, 282, 0}, {312, 317, 0}, {337, 337, 0}, {340, 340, 0},
                      {347, 352, 0}, {361, 363, 0}, {371, 371, 0}, {379, 381, 0}, {388, 390, 0}, {396, 398, 0},
                      {401, 403, 0}, {416, 418, 0}, {437, 439, 0}, {448, 450, 1}};
  std::set<int> expected;
  for (const run& r : runs) {
    for (int i = r.first; i <= r.last; ++i) {
      SCOPED_TRACE(i);
      expected.insert(i);
      EXPECT_STREQ(lbl_tab[i].key, "spare");
      EXPECT_EQ(lbl_tab[i].kind, tk_spare);
      EXPECT_EQ(lbl_tab[i].number, r.window);
      EXPECT_EQ(lbl_tab[i].family_mask, 0u);
      EXPECT_STREQ(lbl_tab[i].text, "");
    }
  }
  for (int i = 0; i < kTextRows; ++i) {
    const bool spare = lbl_tab[i].kind == tk_spare;
    EXPECT_EQ(spare, expected.count(i) == 1) << "row " << i;
    EXPECT_EQ(QString::fromLatin1(lbl_tab[i].key) == QLatin1String("spare"), spare) << "row " << i;
  }
}

TEST_F(TextTable, RowsCarryTheirKindNumberLevelAndMask) {
  struct row {
    int pos;
    const char* key;
    int kind, number, level;
    std::uint32_t mask;
    const char* text;
  };
  const row rows[] = {
      {0, "application_name", 11, 0, 0, 0, "Korvalis 8.0"},
      {1, "main_form_caption", 10, 0, 0, 0, "Korvalis-Main"},
      {2, "about_form_cap", 10, 4, 0, 0, "About..."},
      {7, "app_data_path", 25, 0, 0, 0, ""},
      {11, "lbl_qor_meas_beg_u", 19, 0, 0, 0, "mA"},
      {32, "lbl_qor_phys_beg_u", 17, 0, 0, 0, ""},
      {59, "lbl_vaq_phys_beg_u", 17, 0, 0, 0, "xxx"},
      {86, "lbl_aout_lim_min_u", 20, 0, 0, 0, ""},
      {102, "cmb_al1_typ", 5, 0, 0, 0, "MIN-Alarm|MAX-Alarm|Gradienten-MIN-Alarm|Gradienten-MAX-Alarm"},
      {174, "lbl_supv_meas_1", 0, 0, 0, 0x1FFF80, "Thermoelement- und mV-Eingang"},
      {182, "lbl_supv_meas_1", 0, 0, 0, 0x7F, "Eingangssignal"},
      {230, "cmb_aout_act4", 5, 0, 0, 0x1FFF80, "eingefrorener Wert|Alarmwert"},
      {246, "cmb_aout_act7", 5, 0, 0, 0x7F, "momentanter Wert|Alarmwert"},
      {259, "cmd_cal1_pt100", 0, 0, 3, 0, "Einlesen"},
      {265, "lbl_cal_lead_u", 0, 0, 0, 0, "Ohm (TVG-Sensor-Offset, 0.39 Ohm/°C)"},
      {271, "lbl_cal1_th_u", 24, 0, 0, 0, "°C"},
      {319, "grp_cal_qor", 14, 0, 0, 0x80000180, "Stromsignal +/- 20mA"},
      {328, "grp_cal_qor", 14, 0, 0, 0x800C0200, "Spannungssignal 0..1600V"},
      {339, "grp_cal_qor", 14, 0, 0, 0x80010000, "Spannungssignal 0..300V"},
      {378, "cmd_reset_errmem", 0, 0, 0, 0, "Fehlerspeicher zurücksetzen"},
      {412, "chk_off_line", 0, 0, 0, 0, "Off-line mode"},
      {442, "cmd_yes", 0, 5, 0, 0, "OK"},
      {444, "cmb_abort", 0, 1, 0, 0, "Abbrechen"},
      {479, "sensor_text_28", 23, 28, 0, 0, ""},
      {536, "sensor_names_24", 22, 24, 0, 0, "TC Cr/Co Typ XK"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.pos);
    EXPECT_STREQ(lbl_tab[r.pos].key, r.key);
    EXPECT_EQ(lbl_tab[r.pos].kind, r.kind);
    EXPECT_EQ(lbl_tab[r.pos].number, r.number);
    EXPECT_EQ(lbl_tab[r.pos].req_level, r.level);
    EXPECT_EQ(lbl_tab[r.pos].family_mask, r.mask);
    EXPECT_EQ(default_text(r.pos), q(r.text));
  }
  // Level 3 is on the calibration buttons and nowhere else.
  const std::set<int> level3 = {259, 262, 272, 275, 287, 290, 294, 297, 301, 304, 308, 311, 322, 325, 327, 335, 336};
  for (int i = 0; i < kTextRows; ++i) EXPECT_EQ(lbl_tab[i].req_level, level3.count(i) ? 3 : 0) << "row " << i;
  // No hint rows; no line breaks other than "|" in any default text.
  for (int i = 0; i < kTextRows; ++i) {
    EXPECT_NE(lbl_tab[i].kind, tk_hint) << "row " << i;
    EXPECT_FALSE(default_text(i).contains(u'\r') || default_text(i).contains(u'\n')) << "row " << i;
  }
}

TEST_F(TextTable, SensorRowsAreNumberedByPositionAndTheListedOnesAreEmpty) {
  const std::set<int> empty_hints = {28, 29, 51, 52, 53, 54, 58, 59, 60};
  for (int n = 0; n <= 60; ++n) {
    const int pos = 451 + n;
    EXPECT_EQ(QString::fromLatin1(lbl_tab[pos].key), QStringLiteral("sensor_text_%1").arg(n, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(lbl_tab[pos].kind, tk_sensor_info);
    EXPECT_EQ(lbl_tab[pos].number, n);
    EXPECT_EQ(default_text(pos).isEmpty(), empty_hints.count(n) == 1) << "hint " << n;
  }
  for (int n = 0; n <= 29; ++n) {
    const int pos = 512 + n;
    EXPECT_EQ(QString::fromLatin1(lbl_tab[pos].key), QStringLiteral("sensor_names_%1").arg(n, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(lbl_tab[pos].kind, tk_sensor_name);
    EXPECT_EQ(lbl_tab[pos].number, n);
    EXPECT_EQ(default_text(pos).isEmpty(), n >= 28) << "name " << n;
  }
}

TEST_F(TextTable, AboutNoticeIsAGermanLineWithoutCompanyNames) {
  const QString t = default_text(5);
  EXPECT_STREQ(lbl_tab[5].key, "lbl_copywrite");
  EXPECT_EQ(lbl_tab[5].number, kWinAbout);
  EXPECT_FALSE(t.isEmpty());
  EXPECT_EQ(control_text(QStringLiteral("lbl_copywrite"), text_role::caption, kWinAbout), expand_line_breaks(t));
}

// --- message catalogue ------------------------------------------------------------------------

// What msg_text returns for 0 .. 97 with the default texts.
const char* const kMessages[98] = {
    /*  0 */ "Sensortyp für die Kalibrierung ungültig",
    /*  1 */ "Passwort eingeben",
    /*  2 */ "",
    /*  3 */ "Eingabe zu lang. Maximale Länge: ",
    /*  4 */ " Zeichen. Eingabe gekürzt.",
    /*  5 */ "Der eingegeben Wert ist unzulässig. Erlaubter Bereich: ",
    /*  6 */ "Ungültige Eingabe.",
    /*  7 */ "",
    /*  8 */ "Parameterlesefehler. Bitte prüfen Sie die Hardware.",
    /*  9 */ "",
    /* 10 */ "",
    /* 11 */ "",
    /* 12 */ "",
    /* 13 */ "Strom",
    /* 14 */ "Spannung",
    /* 15 */ "",
    /* 16 */ "Off-Line Modus",
    /* 17 */ "Gerät nicht kompatibel mit Korvalis 8",
    /* 18 */ "Geräteversion nicht kompatibel",
    /* 19 */ "Keine Verbindung",
    /* 20 */ "Schnittstelle nicht initialisiert",
    /* 21 */ "Verbunden",
    /* 22 */ "Verbindungsaufbau...",
    /* 23 */ "",
    /* 24 */ "Bestehende Parameter werden überschrieben. Trotzdem fortfahren?",
    /* 25 */
    "Programmierung nicht möglich!\r\nDas im Programm ausgewählte Ausgangssignal Strom (mA) oder Spannung (V) und die Jumperstellungen von JP1/2+JP3/4 auf dem Gerät sind nicht identisch.",
    /* 26 */ "Der Parametersatz des Gerätes mit der Serien-Nr.:",
    /* 27 */ "wird überschrieben mit dem zuvor ausgelesenen Parametersatz des Gerätes mit der Serien-Nr.:",
    /* 28 */ "Trotzdem fortfahren?",
    /* 29 */ "Parameter wurden übertragen.",
    /* 30 */ "Verbindung zum Gerät kann nicht aufgebaut werden. Parameter wurden nicht übertragen.",
    /* 31 */ "",
    /* 32 */ "Aktuelle Adresse: ",
    /* 33 */ "Suche abgeschlossen",
    /* 34 */ "Adresse",
    /* 35 */ "Ser. Num.",
    /* 36 */ "Tag Num.",
    /* 37 */ "Typ",
    /* 38 */ "",
    /* 39 */ "",
    /* 40 */ "Keine Konfiguration geladen. Editieren nicht möglich.",
    /* 41 */ "Zugriffsebene: Nur Lesen",
    /* 42 */ "Zugriffsebene: Parametrieren",
    /* 43 */ "Zugriffsebene: Voller Zugriff",
    /* 44 */ "Fehler",
    /* 45 */ "Information",
    /* 46 */ "Frage",
    /* 47 */ "",
    /* 48 */ "",
    /* 49 */ "",
    /* 50 */ "Programm beenden?",
    /* 51 */ "Parameter speichern",
    /* 52 */ "Parameterdatei",
    /* 53 */ "Parametersatz wiederhergestellt.",
    /* 54 */ "Konfiguration gespeichert.",
    /* 55 */ "Konfigurationsdatei fehlerhaft oder nicht kompatibel.",
    /* 56 */ "Konfigurationssatz geladen.",
    /* 57 */ "Parameter exportieren",
    /* 58 */ "Export Datei",
    /* 59 */ "Ja",
    /* 60 */ "Nein",
    /* 61 */ "",
    /* 62 */ "",
    /* 63 */ "",
    /* 64 */ "",
    /* 65 */ "Wiederherstellungsdatei nicht gefunden. Aktion abgebrochen.",
    /* 66 */ "Datei existiert bereit. Überschreiben?",
    /* 67 */ "Datei kann nicht überschrieben werden. Funktion abgebrochen.",
    /* 68 */ "",
    /* 69 */ "Parameterdatei",
    /* 70 */ "Konfigurationsdatei laden",
    /* 71 */ "Keine Verbindung. Kalibrierung abgebrochen.",
    /* 72 */ "Keine Verbindung! Kalibrierung abgebrochen. Bitte gesamte Gerätekonfiguration überprüfen.",
    /* 73 */ "Gerät nicht angeschlossen. Bitte Verbindung und Kommunikationseinstellungen prüfen",
    /* 74 */ "Parameter ausgelesen",
    /* 75 */ "Fehler beim Auslesen! Bitte Verbindung prüfen.",
    /* 76 */ "Parameter wurden geändert und die Änderungen nicht gespeichert. Trotzdem fortfahren?",
    /* 77 */ "Datei fehlerhaft. Parameter können nicht geladen werden.",
    /* 78 */ "Serial Port kann nicht geöffnet werden. Funktion abgebrochen.",
    /* 79 */ "",
    /* 80 */ "Kalibrierung abgebrochen",
    /* 81 */ "Kalibrierungsdaten erfasst.",
    /* 82 */ "",
    /* 83 */ "Passwort ändern",
    /* 84 */ "Aktuelles Passwort",
    /* 85 */ "Neues Passwort",
    /* 86 */ "Passwort Wiederholung",
    /* 87 */ "Abbrechen",
    /* 88 */ "Passwort ändern",
    /* 89 */ "Passwort geändert!",
    /* 90 */ "Neues Passwort stimmt mit der Passwortwiederholung nicht überein!",
    /* 91 */ "Altes Passwort falsch!",
    /* 92 */ "",
    /* 93 */
    "ACHTUNG! Mit einer Änderung der Kommaeinstellung wird auch die Kommastelle des Alarmwertes in der Maske \"Alarmausgänge\" verschoben.",
    /* 94 */
    "Thermoelement loop not correctly closed. Close thermoelement loop with 1kOhm resistor. Thermolement loop calibration failed.",
    /* 95 */ "Messung läuft...",
    /* 96 */ "Kalibrierung",
    /* 97 */ "Abbrechen",
};

TEST_F(TextTable, MessageCatalogueHoldsEveryDefaultMessage) {
  for (int n = 0; n < 98; ++n) {
    SCOPED_TRACE(n);
    const int pos = 542 + n;
    EXPECT_EQ(QString::fromLatin1(lbl_tab[pos].key), QStringLiteral("mesage_text_%1").arg(n, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(lbl_tab[pos].kind, tk_message);
    EXPECT_EQ(lbl_tab[pos].number, n);
    EXPECT_EQ(lbl_tab[pos].family_mask, 0u);
    EXPECT_EQ(msg_text(n), q(kMessages[n]));
  }
  // No other row is a message.
  for (int i = 0; i < 542; ++i) EXPECT_NE(lbl_tab[i].kind, tk_message) << "row " << i;
}

TEST_F(TextTable, UnknownMessageNumbersGiveTheUnknownText) {
  for (int n : {98, -1, 1000, INT32_MIN}) EXPECT_EQ(msg_text(n), QStringLiteral("text index unknown...")) << n;
  EXPECT_EQ(msg_text(2), QString());
  EXPECT_TRUE(msg_text(2).isEmpty());
}

TEST_F(TextTable, LookupsReadTheTextsInUse) {
  lbl_txt[542 + 74] = QStringLiteral("Parameters read|done|now|here");
  lbl_txt[1] = QStringLiteral("Main|window");
  lbl_txt[419] = QStringLiteral("File");
  EXPECT_EQ(msg_text(74), QStringLiteral("Parameters read\r\ndone\r\nnow\r\nhere\r\n"));
  EXPECT_EQ(form_caption_text(kWinMain), QStringLiteral("Main|window"));  // captions are not expanded
  EXPECT_EQ(caption("menm_file"), QStringLiteral("File"));
  init_texts();
  EXPECT_EQ(msg_text(74), q("Parameter ausgelesen"));
  EXPECT_EQ(caption("menm_file"), q("Datei"));
}

// --- line breaks ------------------------------------------------------------------------------

TEST_F(TextTable, LineBreakExpansionAddsOneBreakPerThreeBars) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"a|b", "a\r\nb"},
      {"a|b|c", "a\r\nb\r\nc"},
      {"a|b|c|d", "a\r\nb\r\nc\r\nd\r\n"},
      {"|||", "\r\n\r\n\r\n\r\n"},
      {"1|2|3|4|5|6|7", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n\r\n"},
      {"1|2|3|4|5|6|7|8|9", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n\r\n"},  // 8 bars: two more
      {"a|b|c|d|e|f|g|h|i|", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\n\r\n\r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand_line_breaks(q(c.in)), q(c.out)) << c.in;
  EXPECT_EQ(caption("cmb_al1_fun"), q("Keine Funktion\r\nArbeitsstrom\r\nRuhestrom"));
  EXPECT_EQ(caption("cmb_al1_typ"), q("MIN-Alarm\r\nMAX-Alarm\r\nGradienten-MIN-Alarm\r\nGradienten-MAX-Alarm\r\n"));
}

// --- window and control lookups ---------------------------------------------------------------

TEST_F(TextTable, FormCaptionsByWindowNumber) {
  EXPECT_EQ(form_caption_text(kWinMain), q("Korvalis-Main"));
  EXPECT_EQ(form_caption_text(kWinScan), q("Angeschlossene Geräte..."));
  EXPECT_EQ(form_caption_text(kWinAbout), q("About..."));
  EXPECT_EQ(form_caption_text(kWinDlgBox), QString());
  EXPECT_EQ(form_caption_text(2), QString());
}

TEST_F(TextTable, ControlTextMatchesNameAndWindowExactly) {
  use_model(m_vaq20);
  EXPECT_EQ(caption("menm_restore"), q("Konfiguration wiederherstellen"));
  EXPECT_EQ(caption("lbl_version", kWinAbout), q("Version 8.00"));
  EXPECT_EQ(caption("lbl_version", kWinMain), QString());  // other window
  EXPECT_EQ(caption("cmd_ok", kWinDlgBox), q("OK"));
  EXPECT_EQ(caption("cmd_abort", kWinDlgBox), q("Abbrechen"));
  EXPECT_EQ(caption("lbl_start_scan", kWinScan), q("Scan starten"));
  EXPECT_EQ(caption("MENM_FILE"), QString());  // case-sensitive
  EXPECT_EQ(caption("menm_fil"), QString());
  EXPECT_EQ(caption("no_such_control"), QString());
  EXPECT_EQ(caption("spare"), QString());  // reserved rows have an empty text
  EXPECT_EQ(caption("grp_al_1"), q("Alarm 1 (Relais 1)"));
  EXPECT_EQ(caption("tab_monitoring"), q("Überwachung"));
}

TEST_F(TextTable, EveryHintIsEmptyWithTheDefaultTable) {
  for (int model : {0, 7, 9}) {
    use_model(model);
    for (int i = 0; i < kTextRows; ++i)
      for (int w : {0, 1, 4, 5})
        EXPECT_TRUE(control_text(QString::fromLatin1(lbl_tab[i].key), text_role::hint, w).isEmpty()) << i;
  }
}

TEST_F(TextTable, FamilyMasksChooseTheRowForTheCurrentModel) {
  for (int model = 0; model < kModelCount; ++model) {
    SCOPED_TRACE(model);
    use_model(model);
    const bool vaq = model <= 6;
    EXPECT_EQ(caption("lbl_supv_meas_1"), vaq ? q("Thermoelement- und mV-Eingang") : q("Eingangssignal"));
    EXPECT_EQ(caption("lbl_supv_meas_1_u"), vaq ? q("mV") : q("% vom Messbereich"));
    EXPECT_EQ(caption("lbl_supv_meas_3"), vaq ? q("Analogausgang") : QString());  // vaq only
    EXPECT_EQ(caption("lbl_err_src7"), vaq ? QString() : q("Interner Gerätefehler"));
    EXPECT_EQ(caption("cmb_aout_act3"),
              vaq ? q("momentanter Wert\r\nAlarmwert") : q("eingefrorener Wert\r\nAlarmwert"));
    EXPECT_EQ(caption("lbl_dev_err_3"), vaq ? q("Ausgangssignal") : q("Minimaler Wert des Eingangssignals"));
  }
}

TEST_F(TextTable, CalibrationGroupCaptionFollowsTheModel) {
  const char* expected[kModelCount] = {
      "",
      "",
      "",
      "",
      "",
      "",
      "",  // vaq: no row applies
      "Stromsignal +/- 20mA",
      "Stromsignal +/- 20mA",  // QOR20, QOR21
      "Spannungssignal 0..1600V",  // KYR-DX
      "Spannungssignal 0..80mV",  // KYR-DV
      "Spannungssignal +/- 300V",  // KYR-DP-LoV
      "Spannungssignal +/- 1100V",  // KYR-DP-HiV
      "Spannungssignal +/- 10V",  // KYR3-DP LoV
      "Spannungssignal +/- 300V",  // KYR3-DP HiV
      "Spannungssignal 0..120V",  // KYR3-DX LoV
      "Spannungssignal 0..300V",  // KYR3-DX AC
      "Spannungssignal 0..1100V",  // KYR3-DX HiV
      "Spannungssignal 0..1600V",  // KYR4-DX DC
      "Spannungssignal 0..1600V",  // KYR4-DX AC
      "Spannungssignal +/- 1100V",  // KYR4-DP
  };
  for (int model = 0; model < kModelCount; ++model) {
    use_model(model);
    EXPECT_EQ(caption("grp_cal_qor"), q(expected[model])) << "model " << model;
  }
}

TEST_F(TextTable, InvalidModelMaskCountsAsQor21) {
  common_setup.dev_mode = 0x300;
  EXPECT_EQ(caption("grp_cal_qor"), q("Stromsignal +/- 20mA"));
  EXPECT_EQ(common_setup.dev_mode, 0x100);
}

// --- computed unit labels ---------------------------------------------------------------------

TEST_F(TextTable, OutputUnitFollowsTheOutputModeWhateverTheRowSays) {
  for (const char* name : {"lbl_aout_rng_beg_u", "lbl_aout_lim_min_u", "lbl_aout_err_u"}) {
    common_setup.aout_mode = 0;
    EXPECT_EQ(caption(name), QStringLiteral("mA")) << name;
    common_setup.aout_mode = 1;
    EXPECT_EQ(caption(name), QStringLiteral("V")) << name;
  }
}

TEST_F(TextTable, InputUnitComesFromTheSensorOrTheModel) {
  use_model(m_vaq21);
  const struct {
    int code;
    const char* unit;
  } sensors[] = {{0, "°C"},  {11, "°C"}, {12, "Ohm"}, {17, "Ohm"}, {18, "V"},
                 {19, "mA"}, {20, "mV"}, {-3, "°C"},  {25, "mV"}};
  for (const auto& s : sensors) {
    dev_regs[kParamBase + 99] = s.code;
    EXPECT_EQ(caption("lbl_vaq_meas_beg_u"), q(s.unit)) << s.code;
    EXPECT_EQ(caption("lbl_qor_lim_max_u"), q(s.unit)) << s.code;
  }
  dev_regs[kParamBase + 99] = 12;  // ignored outside the vaq family
  const struct {
    int model;
    const char* unit;
  } models[] = {{m_qor20, "mA"}, {m_qor21, "mA"}, {m_kyr_dx, "V"}, {m_kyr_dv, "mV"}, {m_kyr4_dp, "V"}};
  for (const auto& m : models) {
    use_model(m.model);
    EXPECT_EQ(caption("lbl_cal1_qor_u"), q(m.unit)) << m.model;
  }
}

TEST_F(TextTable, PhysicalUnitIsTheUserUnitOrTheTemperatureUnit) {
  pack_text(dev_regs, kParamBase + 115, 8, QStringLiteral("bar"));
  reg_image other{};
  pack_text(other, kParamBase + 115, 8, QStringLiteral("m3/h"));
  other[kParamBase + 99] = 0;

  use_model(m_vaq20);
  dev_regs[kParamBase + 99] = 3;  // thermocouple: shown in °C
  EXPECT_EQ(caption("lbl_al1_val_u"), q("°C"));
  EXPECT_EQ(phys_unit_text(dev_regs), q("°C"));
  dev_regs[kParamBase + 99] = 19;  // mA signal: physical display
  EXPECT_EQ(caption("lbl_vaq_phys_beg_u"), QStringLiteral("bar     "));
  EXPECT_EQ(phys_unit_text(other), q("°C"));  // each image by its own sensor code
  other[kParamBase + 99] = 12;
  EXPECT_EQ(phys_unit_text(other), QStringLiteral("m3/h    "));
  // The sensor code is the register word, as everywhere else: a wider cell whose low word is 9
  // (Pt100) still shows °C.
  other[kParamBase + 99] = 0x10009;
  EXPECT_EQ(phys_unit_text(other), q("°C"));
  other[kParamBase + 99] = 0xFFFF;  // -1 reads as code 0, a thermocouple
  EXPECT_EQ(phys_unit_text(other), q("°C"));
  other[kParamBase + 99] = 12;

  // A unit padded with zero bytes shows blanks in their place.
  const std::int32_t mbar[] = {'m' | ('b' << 8), 'a' | ('r' << 8), 0, 0};
  for (int i = 0; i < 4; ++i) other[kParamBase + 115 + i] = mbar[i];
  EXPECT_EQ(phys_unit_text(other), QStringLiteral("mbar    "));
  other[kParamBase + 118] = 0x1F7F;
  EXPECT_EQ(phys_unit_text(other), QStringLiteral("mbar    "));
  pack_text(other, kParamBase + 115, 8, QStringLiteral("m3/h"));

  use_model(m_kyr_dv);
  dev_regs[kParamBase + 99] = 3;  // not used outside the vaq family
  EXPECT_EQ(caption("lbl_qor_phys_end_u"), QStringLiteral("bar     "));
  other[kParamBase + 99] = 0;
  EXPECT_EQ(phys_unit_text(other), QStringLiteral("m3/h    "));
}

TEST_F(TextTable, ThermocoupleCalibrationUnitIsMillivoltForTheMvInput) {
  use_model(m_vaq21);
  for (int code : {0, 8, 19}) {
    dev_regs[kParamBase + 30] = code;
    EXPECT_EQ(caption("lbl_cal1_th_u"), q("°C")) << code;
  }
  dev_regs[kParamBase + 30] = 20;
  EXPECT_EQ(caption("lbl_cal1_th_u"), q("mV"));
  EXPECT_EQ(caption("lbl_cal2_th_u"), q("mV"));
}

// --- sensor texts -----------------------------------------------------------------------------

TEST_F(TextTable, SensorNamesAndHintsGoThroughTheModelsNumberTables) {
  const struct {
    int model, code;
    const char* name;
    const char* hint_start;
  } cases[] = {
      {m_vaq20, 9, "Pt-100 2-Lt.-Schaltung", "Max. Messbereich: -200 bis +800 °C\r\nMax. Leitungswiderstand"},
      {m_vaq20, 0, "TC Pt30%Rh/Pt Typ B", "Max. Messbereich: 100 bis +1800 °C\r\nJP6 öffnen, JP5, JP7"},
      {m_vaq20_ni120, 10, "Ni-120 3-Lt.-Schaltung", "Max. Messbereich: -70 bis +300 °C"},
      {m_vaq21, 0, "TC Pt30%Rh/Pt Typ B", "Max. Messbereich: 100 bis +1800 °C\r\nJP5, JP8 und JP9"},
      {m_vaq21_thcd, 7, "TC W3%Re/W25%Re Typ D", "Max. Messbereich: 0 bis +2320 °C"},
      {m_vaq21_thcd, 8, "TC W5%Re/W26%Re Typ C", "Max. Messbereich: 0 bis +2320 °C"},
      {m_vaq21_thn, 0, "TC NiCrSi/NiSi Typ N", "Max. Messbereich: -40 bis +1000 °C"},
      {m_vaq21_ni120, 11, "Ni-120 4-Lt.-Schaltung", "Max. Messbereich: -70 bis +300 °C"},
      {m_vaq21_thxk, 8, "TC Cr/Co Typ XK", "Max. Messbereich: 0 bis +800 °C"},
      {m_vaq21, 25, "mV-Signal (-35mV/70mV)", "Max. Messbereich: -35 bis +70 mV"},  // clamped to 20
      {m_vaq21, -4, "TC Pt30%Rh/Pt Typ B", "Max. Messbereich: 100 bis +1800 °C"},  // clamped to 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << "/" << c.code);
    use_model(c.model);
    EXPECT_EQ(sensor_name_text(c.code), q(c.name));
    EXPECT_TRUE(sensor_info_text(c.code).startsWith(q(c.hint_start))) << sensor_info_text(c.code).toStdString();
  }
  // A hint of four lines ends with one extra line break.
  use_model(m_vaq21);
  EXPECT_EQ(sensor_info_text(0), q("Max. Messbereich: 100 bis +1800 °C\r\nJP5, JP8 und JP9 schließen\r\nJP6 öffnen\r\n"
                                   "Eingang: Klemme  17(+) und 18(-)\r\n"));
  for (int model = m_qor20; model < kModelCount; ++model) {
    use_model(model);
    EXPECT_EQ(sensor_name_text(0), QString()) << model;
    EXPECT_EQ(sensor_info_text(0), QString()) << model;
  }
}

// --- application texts ------------------------------------------------------------------------

TEST_F(TextTable, ApplicationTitleAndWorkDirectoryComeFromTheTexts) {
  t_app_texts t = app_texts();
  EXPECT_EQ(t.title, q("Korvalis 8.0"));
  EXPECT_EQ(t.work_dir, QString());
  lbl_txt[0] = QStringLiteral("Korvalis|EN");
  lbl_txt[7] = QStringLiteral("\\Firma\\Werkzeug\\");
  QString work_dir = QStringLiteral("old");
  apply_app_texts(work_dir);
  EXPECT_EQ(work_dir, QStringLiteral("\\Firma\\Werkzeug\\"));
  EXPECT_EQ(app_texts().title, QStringLiteral("Korvalis|EN"));  // not expanded
}

TEST_F(TextTable, FindTextRowGivesTheFirstRowOfAKey) {
  EXPECT_EQ(find_text_row(QStringLiteral("application_name")), 0);
  EXPECT_EQ(find_text_row(QStringLiteral("lbl_supv_meas_1")), 174);
  EXPECT_EQ(find_text_row(QStringLiteral("grp_cal_qor")), 319);
  EXPECT_EQ(find_text_row(QStringLiteral("spare")), 6);
  EXPECT_EQ(find_text_row(QStringLiteral("mesage_text_97")), 639);
  EXPECT_EQ(find_text_row(QStringLiteral("nothing")), -1);
}

}  // namespace
