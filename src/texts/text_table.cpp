// The text table with its 640 default texts, the rows added after them, and the lookups on it.
#include "texts/text_table.h"

#include <QHash>
#include <cstdint>
#include <vector>

#include "core/conversions.h"
#include "core/device_model.h"

namespace kvl {

namespace {

// Notice line of the about box (row 5).
constexpr const char* kAboutNotice =
    "Konfigurations- und Kalibrierprogramm für Messumformer|"
    "Nur durch eingewiesenes Fachpersonal zu verwenden.";

// The rows, in the order that language packs address them. Kinds and masks as in t_text_kind
// and row_excluded; number = window number, message number or sensor text number by kind.
constexpr t_lbl_row kRows[] = {
    /*   0 */ {"application_name", 11, 0, 0, "Korvalis 8.0", kRowAll},
    /*   1 */ {"main_form_caption", 10, 0, 0, "Korvalis-Main", kRowAll},
    /*   2 */ {"about_form_cap", 10, 4, 0, "About...", kRowAll},
    /*   3 */ {"lbl_version", 0, 4, 0, "Version 8.00", kRowAll},
    /*   4 */ {"lbl_prod_name", 0, 4, 0, "Korvalis 8", kRowAll},
    /*   5 */ {"lbl_copywrite", 0, 4, 0, kAboutNotice, kRowAll},
    /*   6 */ {"spare", 12, 4, 0, "", kRowAll},
    /*   7 */ {"app_data_path", 25, 0, 0, "", kRowAll},
    /*   8 */ {"tab_inp_qor", 2, 0, 0, "Messeingang", kRowAll},
    /*   9 */ {"grp_qor_meas_rng", 14, 0, 0, "Messwert", kRowAll},
    /*  10 */ {"lbl_qor_meas_beg", 0, 0, 0, "Messbereichsanfang", kRowAll},
    /*  11 */ {"lbl_qor_meas_beg_u", 19, 0, 0, "mA", kRowAll},
    /*  12 */ {"lbl_qor_meas_end", 0, 0, 0, "Messbereichsende", kRowAll},
    /*  13 */ {"lbl_qor_meas_end_u", 19, 0, 0, "mA", kRowAll},
    /*  14 */ {"lbl_qor_meas_filt", 0, 0, 0, "Filterzeit", kRowAll},
    /*  15 */ {"lbl_qor_meas_filt_u", 0, 0, 0, "s", kRowAll},
    /*  16 */ {"chk_qor_meas_sqr", 0, 0, 0, "Eingangssignal radizieren", kRowAll},
    /*  17 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  18 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  19 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  20 */ {"grp_qor_meas_chk", 14, 0, 0, "Messwertüberwachung", kRowAll},
    /*  21 */ {"lbl_qor_lim_min", 0, 0, 0, "MIN - Wert", kRowAll},
    /*  22 */ {"lbl_qor_lim_min_u", 19, 0, 0, "mA", kRowAll},
    /*  23 */ {"lbl_qor_lim_max", 0, 0, 0, "MAX - Wert", kRowAll},
    /*  24 */ {"lbl_qor_lim_max_u", 19, 0, 0, "mA", kRowAll},
    /*  25 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  26 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  27 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  28 */ {"grp_qor_meas_phys", 14, 0, 0, "Physikalische Darstellung des Messwertes", kRowAll},
    /*  29 */ {"lbl_qor_phys_unit", 0, 0, 0, "Einheit", kRowAll},
    /*  30 */ {"lbl_qor_phys_decp", 0, 0, 0, "Kommastelle", kRowAll},
    /*  31 */ {"lbl_qor_phys_beg", 0, 0, 0, "Bereichsanfang", kRowAll},
    /*  32 */ {"lbl_qor_phys_beg_u", 17, 0, 0, "", kRowAll},
    /*  33 */ {"lbl_qor_phys_end", 0, 0, 0, "Bereichsende", kRowAll},
    /*  34 */ {"lbl_qor_phys_end_u", 17, 0, 0, "", kRowAll},
    /*  35 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  36 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  37 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  38 */ {"tab_inp_vaq", 2, 0, 0, "Messeingang", kRowAll},
    /*  39 */ {"grp_vaq_meas_rng", 14, 0, 0, "Messwert", kRowAll},
    /*  40 */ {"lbl_sens_type", 0, 0, 0, "Sensor/Signal", kRowAll},
    /*  41 */ {"lbl_vaq_meas_beg", 0, 0, 0, "Messbereichsanfang", kRowAll},
    /*  42 */ {"lbl_vaq_meas_beg_u", 19, 0, 0, "Ohm", kRowAll},
    /*  43 */ {"lbl_vaq_meas_end", 0, 0, 0, "Messbereichsende", kRowAll},
    /*  44 */ {"lbl_vaq_meas_end_u", 19, 0, 0, "Ohm", kRowAll},
    /*  45 */ {"lbl_vaq_meas_filt", 0, 0, 0, "Filterzeit", kRowAll},
    /*  46 */ {"lbl_vaq_meas_filt_u", 0, 0, 0, "s", kRowAll},
    /*  47 */ {"lbl_vaq_lead", 0, 0, 0, "Zuleitungswiderstand", kRowAll},
    /*  48 */ {"lbl_vaq_lead_u", 0, 0, 0, "Ohm", kRowAll},
    /*  49 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  50 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  51 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  52 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  53 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  54 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  55 */ {"grp_vaq_meas_phy", 14, 0, 0, "Physikalische Darstellung des Messwertes", kRowAll},
    /*  56 */ {"lbl_vaq_phys_unit", 0, 0, 0, "Einheit", kRowAll},
    /*  57 */ {"lbl_vaq_phys_decp", 0, 0, 0, "Kommastelle", kRowAll},
    /*  58 */ {"lbl_vaq_phys_beg", 0, 0, 0, "Bereichsanfang", kRowAll},
    /*  59 */ {"lbl_vaq_phys_beg_u", 17, 0, 0, "xxx", kRowAll},
    /*  60 */ {"lbl_vaq_phys_end", 0, 0, 0, "Bereichsende", kRowAll},
    /*  61 */ {"lbl_vaq_phys_end_u", 17, 0, 0, "xxx", kRowAll},
    /*  62 */ {"lbl_vaq_lim_min", 0, 0, 0, "Bereichsgrenze MIN", kRowAll},
    /*  63 */ {"lbl_vaq_lim_min_u", 17, 0, 0, "xxx", kRowAll},
    /*  64 */ {"lbl_vaq_lim_max", 0, 0, 0, "Bereichsgrenze MAX", kRowAll},
    /*  65 */ {"lbl_vaq_lim_max_u", 17, 0, 0, "xxx", kRowAll},
    /*  66 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  67 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  68 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  69 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  70 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  71 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  72 */ {"tab_outputs", 2, 0, 0, "Ausgang", kRowAll},
    /*  73 */ {"grp_aout_rng", 14, 0, 0, "Signalbereich", kRowAll},
    /*  74 */ {"lbl_aout_rng_beg", 0, 0, 0, "Bereichsanfang", kRowAll},
    /*  75 */ {"lbl_aout_rng_beg_u", 20, 0, 0, "mA", kRowAll},
    /*  76 */ {"lbl_aout_rng_end", 0, 0, 0, "Bereichsende", kRowAll},
    /*  77 */ {"lbl_aout_rng_end_u", 20, 0, 0, "mA", kRowAll},
    /*  78 */ {"lbl_aout_filt", 0, 0, 0, "Filterzeit", kRowAll},
    /*  79 */ {"lbl_aout_filt_u", 0, 0, 0, "s", kRowAll},
    /*  80 */ {"chk_aout_sqr", 0, 0, 0, "Ausgangssignal radizieren", kRowAll},
    /*  81 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  82 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  83 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  84 */ {"grp_aout_lim", 14, 0, 0, "Begrenzung", kRowAll},
    /*  85 */ {"lbl_aout_lim_min", 0, 0, 0, "MIN-Begrenzung", kRowAll},
    /*  86 */ {"lbl_aout_lim_min_u", 20, 0, 0, "", kRowAll},
    /*  87 */ {"lbl_aout_lim_max", 0, 0, 0, "MAX-Begrenzung", kRowAll},
    /*  88 */ {"lbl_aout_lim_max_u", 20, 0, 0, "mA", kRowAll},
    /*  89 */ {"lbl_aout_err", 0, 0, 0, "Alarmwert", kRowAll},
    /*  90 */ {"lbl_aout_err_u", 20, 0, 0, "mA", kRowAll},
    /*  91 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  92 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  93 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  94 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  95 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  96 */ {"spare", 12, 0, 0, "", kRowAll},
    /*  97 */ {"tab_alarms", 2, 0, 0, "Alarme", kRowAll},
    /*  98 */ {"grp_al_1", 14, 0, 0, "Alarm 1 (Relais 1)", kRowAll},
    /*  99 */ {"lbl_al1_val", 0, 0, 0, "Alarmwert", kRowAll},
    /* 100 */ {"lbl_al1_val_u", 17, 0, 0, "°C", kRowAll},
    /* 101 */ {"lbl_al1_typ", 0, 0, 0, "Alarmtyp", kRowAll},
    /* 102 */ {"cmb_al1_typ", 5, 0, 0, "MIN-Alarm|MAX-Alarm|Gradienten-MIN-Alarm|Gradienten-MAX-Alarm", kRowAll},
    /* 103 */ {"lbl_al1_hyst", 0, 0, 0, "Hysterese", kRowAll},
    /* 104 */ {"lbl_al1_hyst_u", 0, 0, 0, "%", kRowAll},
    /* 105 */ {"lbl_al1_fun", 0, 0, 0, "Funktion", kRowAll},
    /* 106 */ {"cmb_al1_fun", 5, 0, 0, "Keine Funktion|Arbeitsstrom|Ruhestrom", kRowAll},
    /* 107 */ {"lbl_al1_del", 0, 0, 0, "Verzögerung", kRowAll},
    /* 108 */ {"lbl_al1_del_u", 0, 0, 0, "s", kRowAll},
    /* 109 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 110 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 111 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 112 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 113 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 114 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 115 */ {"grp_al_2", 14, 0, 0, "Alarm 2 (Relais 2)", kRowAll},
    /* 116 */ {"lbl_al2_val", 0, 0, 0, "Alarmwert", kRowAll},
    /* 117 */ {"lbl_al2_val_u", 17, 0, 0, "°C", kRowAll},
    /* 118 */ {"lbl_al2_typ", 0, 0, 0, "Alarmtyp", kRowAll},
    /* 119 */ {"cmb_al2_typ", 5, 0, 0, "MIN-Alarm|MAX-Alarm|Gradienten-MIN-Alarm|Gradienten-MAX-Alarm", kRowAll},
    /* 120 */ {"lbl_al2_hyst", 0, 0, 0, "Hysterese", kRowAll},
    /* 121 */ {"lbl_al2_hyst_u", 0, 0, 0, "%", kRowAll},
    /* 122 */ {"lbl_al2_fun", 0, 0, 0, "Funktion", kRowAll},
    /* 123 */ {"cmb_al2_fun", 5, 0, 0, "Keine Funktion|Arbeitsstrom|Ruhestrom", kRowAll},
    /* 124 */ {"lbl_al2_del", 0, 0, 0, "Verzögerung", kRowAll},
    /* 125 */ {"lbl_al2_del_u", 0, 0, 0, "s", kRowAll},
    /* 126 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 127 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 128 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 129 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 130 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 131 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 132 */ {"grp_al_3", 14, 0, 0, "Alarm 3 (Transistorausgang 1)", kRowAll},
    /* 133 */ {"lbl_al3_val", 0, 0, 0, "Alarmwert", kRowAll},
    /* 134 */ {"lbl_al3_val_u", 17, 0, 0, "°C", kRowAll},
    /* 135 */ {"lbl_al3_typ", 0, 0, 0, "Alarmtyp", kRowAll},
    /* 136 */ {"cmb_al3_typ", 5, 0, 0, "MIN-Alarm|MAX-Alarm|Gradienten-MIN-Alarm|Gradienten-MAX-Alarm", kRowAll},
    /* 137 */ {"lbl_al3_hyst", 0, 0, 0, "Hysterese", kRowAll},
    /* 138 */ {"lbl_al3_hyst_u", 0, 0, 0, "%", kRowAll},
    /* 139 */ {"lbl_al3_fun", 0, 0, 0, "Funktion", kRowAll},
    /* 140 */ {"cmb_al3_fun", 5, 0, 0, "Keine Funktion|Arbeitsstrom|Ruhestrom", kRowAll},
    /* 141 */ {"lbl_al3_del", 0, 0, 0, "Verzögerung", kRowAll},
    /* 142 */ {"lbl_al3_del_u", 0, 0, 0, "s", kRowAll},
    /* 143 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 144 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 145 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 146 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 147 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 148 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 149 */ {"grp_al_4", 14, 0, 0, "Alarm 4 (Transistorausgang 2)", kRowAll},
    /* 150 */ {"lbl_al4_val", 0, 0, 0, "Alarmwert", kRowAll},
    /* 151 */ {"lbl_al4_val_u", 17, 0, 0, "°C", kRowAll},
    /* 152 */ {"lbl_al4_typ", 0, 0, 0, "Alarmtyp", kRowAll},
    /* 153 */ {"cmb_al4_typ", 5, 0, 0, "MIN-Alarm|MAX-Alarm|Gradienten-MIN-Alarm|Gradienten-MAX-Alarm", kRowAll},
    /* 154 */ {"lbl_al4_hyst", 0, 0, 0, "Hysterese", kRowAll},
    /* 155 */ {"lbl_al4_hyst_u", 0, 0, 0, "%", kRowAll},
    /* 156 */ {"lbl_al4_fun", 0, 0, 0, "Funktion", kRowAll},
    /* 157 */ {"cmb_al4_fun", 5, 0, 0, "Keine Funktion|Arbeitsstrom|Ruhestrom", kRowAll},
    /* 158 */ {"lbl_al4_del", 0, 0, 0, "Verzögerung", kRowAll},
    /* 159 */ {"lbl_al4_del_u", 0, 0, 0, "s", kRowAll},
    /* 160 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 161 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 162 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 163 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 164 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 165 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 166 */ {"lbl_grad_win", 0, 0, 0, "Gradientenalarm - Zeitfenster", kRowAll},
    /* 167 */ {"lbl_grad_win_u", 0, 0, 0, "s", kRowAll},
    /* 168 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 169 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 170 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 171 */ {"tab_monitoring", 2, 0, 0, "Überwachung", kRowAll},
    /* 172 */ {"grp_supv_meas", 14, 0, 0, "Überwachungsmesskreis für", kRowAll},
    /* 173 */ {"lbl_max_dev", 0, 0, 0, "maximale Toleranz", kRowAll},
    /* 174 */ {"lbl_supv_meas_1", 0, 0, 0, "Thermoelement- und mV-Eingang", kRowVaq},
    /* 175 */ {"lbl_supv_meas_1_u", 0, 0, 0, "mV", kRowVaq},
    /* 176 */ {"lbl_supv_meas_2", 0, 0, 0, "Widerstandseingang", kRowVaq},
    /* 177 */ {"lbl_supv_meas_2_u", 0, 0, 0, "% vom Fühlerstrom", kRowVaq},
    /* 178 */ {"lbl_supv_meas_3", 0, 0, 0, "Analogausgang", kRowVaq},
    /* 179 */ {"lbl_supv_meas_3_u", 0, 0, 0, "% vom Nominalwert (=20mA/10V)", kRowVaq},
    /* 180 */ {"lbl_supv_meas_4", 0, 0, 0, "Thermoelement-Sensor-/Leitungsbruch", kRowVaq},
    /* 181 */ {"lbl_supv_meas_4_u", 0, 0, 0, "kOhm", kRowVaq},
    /* 182 */ {"lbl_supv_meas_1", 0, 0, 0, "Eingangssignal", kRowNotVaq},
    /* 183 */ {"lbl_supv_meas_1_u", 0, 0, 0, "% vom Messbereich", kRowNotVaq},
    /* 184 */ {"lbl_supv_meas_2", 0, 0, 0, "Ausgangssignal", kRowNotVaq},
    /* 185 */ {"lbl_supv_meas_2_u", 0, 0, 0, "% vom Nominalwert (=20mA/10V)", kRowNotVaq},
    /* 186 */ {"grp_supv_out", 14, 0, 0, "Analogausgangs- und Alarmausgangs-Steuerung im Fehlerfall", kRowAll},
    /* 187 */ {"lbl_err_sources", 0, 0, 0, "Fehlerquellen", kRowAll},
    /* 188 */ {"lbl_aout_act", 0, 0, 0, "Analogausgang", kRowAll},
    /* 189 */ {"lbl_rel1_act", 0, 0, 0, "Relais 1", kRowAll},
    /* 190 */ {"lbl_rel2_act", 0, 0, 0, "Relais 2", kRowAll},
    /* 191 */ {"lbl_rel3_act", 0, 0, 0, "Logik 1", kRowAll},
    /* 192 */ {"lbl_rel4_act", 0, 0, 0, "Logik 2", kRowAll},
    /* 193 */ {"cmb_rel1_act1", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 194 */ {"cmb_rel1_act2", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 195 */ {"cmb_rel1_act3", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 196 */ {"cmb_rel1_act4", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 197 */ {"cmb_rel1_act5", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 198 */ {"cmb_rel1_act6", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 199 */ {"cmb_rel1_act7", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 200 */ {"cmb_rel2_act1", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 201 */ {"cmb_rel2_act2", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 202 */ {"cmb_rel2_act3", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 203 */ {"cmb_rel2_act4", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 204 */ {"cmb_rel2_act5", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 205 */ {"cmb_rel2_act6", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 206 */ {"cmb_rel2_act7", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 207 */ {"cmb_rel3_act1", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 208 */ {"cmb_rel3_act2", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 209 */ {"cmb_rel3_act3", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 210 */ {"cmb_rel3_act4", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 211 */ {"cmb_rel3_act5", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 212 */ {"cmb_rel3_act6", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 213 */ {"cmb_rel3_act7", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 214 */ {"cmb_rel4_act1", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 215 */ {"cmb_rel4_act2", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 216 */ {"cmb_rel4_act3", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 217 */ {"cmb_rel4_act4", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 218 */ {"cmb_rel4_act5", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 219 */ {"cmb_rel4_act6", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 220 */ {"cmb_rel4_act7", 5, 0, 0, "lim-prio|aus|an|limit", kRowAll},
    /* 221 */ {"lbl_err_src1", 0, 0, 0, "mV-Messkreisüberwachung", kRowVaq},
    /* 222 */ {"lbl_err_src2", 0, 0, 0, "Widerstandsmesskreis", kRowVaq},
    /* 223 */ {"lbl_err_src3", 0, 0, 0, "Ausgangssignal", kRowVaq},
    /* 224 */ {"lbl_err_src4", 0, 0, 0, "Sensor-/Leitungsbruch", kRowVaq},
    /* 225 */ {"lbl_err_src5", 0, 0, 0, "Relais 1, Relais 2, Relais 3", kRowVaq},
    /* 226 */ {"lbl_err_src6", 0, 0, 0, "Interner Gerätefehler", kRowVaq},
    /* 227 */ {"cmb_aout_act1", 5, 0, 0, "momentanter Wert|Alarmwert", kRowVaq},
    /* 228 */ {"cmb_aout_act2", 5, 0, 0, "momentanter Wert|Alarmwert", kRowVaq},
    /* 229 */ {"cmb_aout_act3", 5, 0, 0, "momentanter Wert|Alarmwert", kRowVaq},
    /* 230 */ {"cmb_aout_act4", 5, 0, 0, "eingefrorener Wert|Alarmwert", kRowVaq},
    /* 231 */ {"cmb_aout_act5", 5, 0, 0, "momentanter Wert|Alarmwert", kRowVaq},
    /* 232 */ {"cmb_aout_act6", 5, 0, 0, "momentanter Wert|Alarmwert", kRowVaq},
    /* 233 */ {"lbl_err_src1", 0, 0, 0, "Ausgangssignal", kRowNotVaq},
    /* 234 */ {"lbl_err_src2", 0, 0, 0, "Eingangssignal", kRowNotVaq},
    /* 235 */ {"lbl_err_src3", 0, 0, 0, "Minimaler Eingangswert", kRowNotVaq},
    /* 236 */ {"lbl_err_src4", 0, 0, 0, "Maximaler Eingangswert", kRowNotVaq},
    /* 237 */ {"lbl_err_src5", 0, 0, 0, "Transmitter-Speisestromkreis", kRowNotVaq},
    /* 238 */ {"lbl_err_src6", 0, 0, 0, "Relais 1, Relais 2, Relais 3", kRowNotVaq},
    /* 239 */ {"lbl_err_src7", 0, 0, 0, "Interner Gerätefehler", kRowNotVaq},
    /* 240 */ {"cmb_aout_act1", 5, 0, 0, "momentanter Wert|Alarmwert", kRowNotVaq},
    /* 241 */ {"cmb_aout_act2", 5, 0, 0, "momentanter Wert|Alarmwert", kRowNotVaq},
    /* 242 */ {"cmb_aout_act3", 5, 0, 0, "eingefrorener Wert|Alarmwert", kRowNotVaq},
    /* 243 */ {"cmb_aout_act4", 5, 0, 0, "eingefrorener Wert|Alarmwert", kRowNotVaq},
    /* 244 */ {"cmb_aout_act5", 5, 0, 0, "momentanter Wert|Alarmwert", kRowNotVaq},
    /* 245 */ {"cmb_aout_act6", 5, 0, 0, "momentanter Wert|Alarmwert", kRowNotVaq},
    /* 246 */ {"cmb_aout_act7", 5, 0, 0, "momentanter Wert|Alarmwert", kRowNotVaq},
    /* 247 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 248 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 249 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 250 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 251 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 252 */ {"chk_blink_on_mem", 0, 0, 0, "No blink on error memory", kRowAll},
    /* 253 */ {"tab_calib", 2, 0, 0, "Kalibrierung", kRowAll},
    /* 254 */ {"tab_cal_pt100", 2, 0, 0, "Eingang - Pt100/Thermoelement", kRowAll},
    /* 255 */ {"grp_cal_pt100", 14, 0, 0, "Pt-100", kRowAll},
    /* 256 */ {"lbl_stype_pt100", 0, 0, 0, "Sensortyp", kRowAll},
    /* 257 */ {"lbl_cal1_pt100", 0, 0, 0, "1. Kalibrierpunkt", kRowAll},
    /* 258 */ {"lbl_cal1_pt100_u", 0, 0, 0, "°C", kRowAll},
    /* 259 */ {"cmd_cal1_pt100", 0, 0, 3, "Einlesen", kRowAll},
    /* 260 */ {"lbl_cal2_pt100", 0, 0, 0, "2. Kalibrierpunkt", kRowAll},
    /* 261 */ {"lbl_cal2_pt100_u", 0, 0, 0, "°C", kRowAll},
    /* 262 */ {"cmd_cal2_pt100", 0, 0, 3, "Einlesen", kRowAll},
    /* 263 */ {"grp_t_comp", 14, 0, 0, "Vergleichsstelle", kRowAll},
    /* 264 */ {"lbl_cal_lead", 0, 0, 0, "Zuleitungswiderstand", kRowAll},
    /* 265 */ {"lbl_cal_lead_u", 0, 0, 0, "Ohm (TVG-Sensor-Offset, 0.39 Ohm/°C)", kRowAll},
    /* 266 */ {"lbl_cal_filt", 0, 0, 0, "Filterwert", kRowAll},
    /* 267 */ {"lbl_cal_filt_u", 0, 0, 0, "s", kRowAll},
    /* 268 */ {"grp_cal_th", 14, 0, 0, "Th Typ: E,J,K,L und mV Eingang", kRowAll},
    /* 269 */ {"lbl_stype_th", 0, 0, 0, "Sensortyp", kRowAll},
    /* 270 */ {"lbl_cal1_th", 0, 0, 0, "1. Kalibrierpunkt", kRowAll},
    /* 271 */ {"lbl_cal1_th_u", 24, 0, 0, "°C", kRowAll},
    /* 272 */ {"cmd_cal1_th", 0, 0, 3, "Einlesen", kRowAll},
    /* 273 */ {"lbl_cal2_th", 0, 0, 0, "2. Kalibrierpunkt", kRowAll},
    /* 274 */ {"lbl_cal2_th_u", 24, 0, 0, "°C", kRowAll},
    /* 275 */ {"cmd_cal2_th", 0, 0, 3, "Einlesen", kRowAll},
    /* 276 */ {"chk_cal_th_tvg", 0, 0, 0, "TVG bei der Kalibrierung berücksichtigen", kRowAll},
    /* 277 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 278 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 279 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 280 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 281 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 282 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 283 */ {"tab_cal_rui", 2, 0, 0, "Eingang - R/U/I", kRowAll},
    /* 284 */ {"grp_cal_r600", 14, 0, 0, "Widerstand 0-600 Ohm (Sensor in 2- oder 4-Lt. Schaltung)", kRowAll},
    /* 285 */ {"lbl_cal1_r600", 0, 0, 0, "1. Kalibrierpunkt", kRowAll},
    /* 286 */ {"lbl_cal1_r600_u", 0, 0, 0, "Ohm", kRowAll},
    /* 287 */ {"cmd_cal1_r600", 0, 0, 3, "Einlesen", kRowAll},
    /* 288 */ {"lbl_cal2_r600", 0, 0, 0, "2. Kalibrierpunkt", kRowAll},
    /* 289 */ {"lbl_cal2_r600_u", 0, 0, 0, "Ohm", kRowAll},
    /* 290 */ {"cmd_cal2_r600", 0, 0, 3, "Einlesen", kRowAll},
    /* 291 */ {"grp_cal_r5000", 14, 0, 0, "Widerstand 0-5000 Ohm (Sensor in 2- oder 4-Lt. Schaltung)", kRowAll},
    /* 292 */ {"lbl_cal1_r5000", 0, 0, 0, "1. Kalibrierpunkt", kRowAll},
    /* 293 */ {"lbl_cal1_r5000_u", 0, 0, 0, "Ohm", kRowAll},
    /* 294 */ {"cmd_cal1_r5000", 0, 0, 3, "Einlesen", kRowAll},
    /* 295 */ {"lbl_cal2_r5000", 0, 0, 0, "2. Kalibrierpunkt", kRowAll},
    /* 296 */ {"lbl_cal2_r5000_u", 0, 0, 0, "Ohm", kRowAll},
    /* 297 */ {"cmd_cal2_r5000", 0, 0, 3, "Einlesen", kRowAll},
    /* 298 */ {"grp_cal_curr", 14, 0, 0, "Stromsignal +/- 20mA", kRowAll},
    /* 299 */ {"lbl_cal1_curr", 0, 0, 0, "1. Kalibrierpunkt", kRowAll},
    /* 300 */ {"lbl_cal1_curr_u", 0, 0, 0, "mA", kRowAll},
    /* 301 */ {"cmd_cal1_curr", 0, 0, 3, "Einlesen", kRowAll},
    /* 302 */ {"lbl_cal2_curr", 0, 0, 0, "2. Kalibrierpunkt", kRowAll},
    /* 303 */ {"lbl_cal2_curr_u", 0, 0, 0, "mA", kRowAll},
    /* 304 */ {"cmd_cal2_curr", 0, 0, 3, "Einlesen", kRowAll},
    /* 305 */ {"grp_cal_volt", 14, 0, 0, "Spannungssignal +/- 10V", kRowAll},
    /* 306 */ {"lbl_cal1_volt", 0, 0, 0, "1. Kalibrierpunkt", kRowAll},
    /* 307 */ {"lbl_cal1_volt_u", 0, 0, 0, "V", kRowAll},
    /* 308 */ {"cmd_cal1_volt", 0, 0, 3, "Einlesen", kRowAll},
    /* 309 */ {"lbl_cal2_volt", 0, 0, 0, "2. Kalibrierpunkt", kRowAll},
    /* 310 */ {"lbl_cal2_volt_u", 0, 0, 0, "V", kRowAll},
    /* 311 */ {"cmd_cal2_volt", 0, 0, 3, "Einlesen", kRowAll},
    /* 312 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 313 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 314 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 315 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 316 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 317 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 318 */ {"tab_cal_qor", 2, 0, 0, "Eingang", kRowAll},
    /* 319 */ {"grp_cal_qor", 14, 0, 0, "Stromsignal +/- 20mA", kRowQor},
    /* 320 */ {"lbl_cal1_qor", 0, 0, 0, "1. Kalibrierpunkt", kRowAll},
    /* 321 */ {"lbl_cal1_qor_u", 19, 0, 0, "mA", kRowAll},
    /* 322 */ {"cmd_cal1_qor", 0, 0, 3, "Einlesen", kRowAll},
    /* 323 */ {"lbl_cal2_qor", 0, 0, 0, "2. Kalibrierpunkt", kRowAll},
    /* 324 */ {"lbl_cal2_qor_u", 19, 0, 0, "mA", kRowAll},
    /* 325 */ {"cmd_cal2_qor", 0, 0, 3, "Einlesen", kRowAll},
    /* 326 */ {"grp_cal_isupl", 14, 0, 0, "Speisestromkreis", kRowAll},
    /* 327 */ {"cmd_cal_isupl", 0, 0, 3, "Einlesen", kRowAll},
    /* 328 */ {"grp_cal_qor", 14, 0, 0, "Spannungssignal 0..1600V", kRowKyr0To1600V},
    /* 329 */ {"grp_cal_qor", 14, 0, 0, "Spannungssignal 0..80mV", kRowKyr0To80mV},
    /* 330 */ {"grp_cal_qor", 14, 0, 0, "Spannungssignal +/- 300V", kRowKyrPlusMinus300V},
    /* 331 */ {"grp_cal_qor", 14, 0, 0, "Spannungssignal +/- 1100V", kRowKyrPlusMinus1100V},
    /* 332 */ {"grp_cal_qor", 14, 0, 0, "Spannungssignal +/- 10V", kRowKyrPlusMinus10V},
    /* 333 */ {"grp_cal_qor", 14, 0, 0, "Spannungssignal 0..120V", kRowKyr0To120V},
    /* 334 */ {"tab_cal_out", 2, 0, 0, "Analogausgang", kRowAll},
    /* 335 */ {"cmd_calout_4", 0, 0, 3, "Bestätigen", kRowAll},
    /* 336 */ {"cmd_calout_20", 0, 0, 3, "Bestätigen", kRowAll},
    /* 337 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 338 */ {"grp_cal_qor", 14, 0, 0, "Spannungssignal 0..1100V", kRowKyr0To1100V},
    /* 339 */ {"grp_cal_qor", 14, 0, 0, "Spannungssignal 0..300V", kRowKyr0To300V},
    /* 340 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 341 */ {"tab_kennung", 2, 0, 0, "Kennung", kRowAll},
    /* 342 */ {"grp_dev_id", 14, 0, 0, "Gerätekennung", kRowAll},
    /* 343 */ {"lbl_dev_sernum", 0, 0, 0, "Seriennummer", kRowAll},
    /* 344 */ {"lbl_dev_tag", 0, 0, 0, "Geräte-TAG", kRowAll},
    /* 345 */ {"lbl_dev_addr", 0, 0, 0, "Modbusadresse", kRowAll},
    /* 346 */ {"grp_dev_memo", 14, 0, 0, "Gerätebeschreibung", kRowAll},
    /* 347 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 348 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 349 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 350 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 351 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 352 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 353 */ {"tab_status", 2, 0, 0, "Gerätestatus", kRowAll},
    /* 354 */ {"grp_srvc", 14, 0, 0, "Wartungsbedarf", kRowAll},
    /* 355 */ {"grp_int_err", 14, 0, 0, "Interner Gerätefehler", kRowAll},
    /* 356 */ {"lbl_dev_err_1", 0, 0, 0, "mV-Messkreisüberwachung", kRowVaq},
    /* 357 */ {"lbl_dev_err_2", 0, 0, 0, "Widerstands-Messkreisüberwachung", kRowVaq},
    /* 358 */ {"lbl_dev_err_3", 0, 0, 0, "Ausgangssignal", kRowVaq},
    /* 359 */ {"lbl_dev_err_4", 0, 0, 0, "Sensor-/Leitungsbruch", kRowVaq},
    /* 360 */ {"lbl_dev_err_5", 0, 0, 0, "Relais 1, Relais 2, Relais 3", kRowVaq},
    /* 361 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 362 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 363 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 364 */ {"lbl_int_err_1", 0, 0, 0, "Slave-Prozessor", kRowAll},
    /* 365 */ {"lbl_int_err_2", 0, 0, 0, "Versorgung für Slave-Prozessor", kRowAll},
    /* 366 */ {"lbl_int_err_3", 0, 0, 0, "Versorgung für Master-Prozessor", kRowAll},
    /* 367 */ {"lbl_int_err_4", 0, 0, 0, "RAM-/EPROM-Speicher", kRowAll},
    /* 368 */ {"lbl_int_err_5", 0, 0, 0, "EEPROM-Speicher", kRowAll},
    /* 369 */ {"lbl_err_act", 0, 0, 0, "Aktueller Fehler", kRowAll},
    /* 370 */ {"lbl_err_mem", 0, 0, 0, "Fehlerspeicher", kRowAll},
    /* 371 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 372 */ {"lbl_dev_err_1", 0, 0, 0, "Ausgangssignal", kRowNotVaq},
    /* 373 */ {"lbl_dev_err_2", 0, 0, 0, "Eingangssignal", kRowNotVaq},
    /* 374 */ {"lbl_dev_err_3", 0, 0, 0, "Minimaler Wert des Eingangssignals", kRowNotVaq},
    /* 375 */ {"lbl_dev_err_4", 0, 0, 0, "Maximaler Wert des Eingangssignals", kRowNotVaq},
    /* 376 */ {"lbl_dev_err_5", 0, 0, 0, "Transmitter-Speisestromkreis", kRowNotVaq},
    /* 377 */ {"lbl_dev_err_6", 0, 0, 0, "Relais 1, Relais 2, Relais 3", kRowNotVaq},
    /* 378 */ {"cmd_reset_errmem", 0, 0, 0, "Fehlerspeicher zurücksetzen", kRowAll},
    /* 379 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 380 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 381 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 382 */ {"tab_online", 2, 0, 0, "Messung", kRowAll},
    /* 383 */ {"grp_ol_meas", 14, 0, 0, "Messwert", kRowAll},
    /* 384 */ {"lbl_ol_meas", 0, 0, 0, "Messwert", kRowAll},
    /* 385 */ {"lbl_ol_comp", 0, 0, 0, "Vergleichsstelle", kRowAll},
    /* 386 */ {"lbl_ol_out", 0, 0, 0, "Ausgang", kRowAll},
    /* 387 */ {"lbl_ol_rl", 0, 0, 0, "Schleifenwiderstand", kRowAll},
    /* 388 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 389 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 390 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 391 */ {"grp_ol_alarm", 14, 0, 0, "Alarme", kRowAll},
    /* 392 */ {"lbl_ol_al1", 0, 0, 0, "Alarm1", kRowAll},
    /* 393 */ {"lbl_ol_al2", 0, 0, 0, "Alarm2", kRowAll},
    /* 394 */ {"lbl_ol_al3", 0, 0, 0, "Alarm3", kRowAll},
    /* 395 */ {"lbl_ol_al4", 0, 0, 0, "Alarm4", kRowAll},
    /* 396 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 397 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 398 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 399 */ {"grp_ol_bar_meas", 14, 0, 0, "Messwert", kRowAll},
    /* 400 */ {"grp_ol_bar_out", 14, 0, 0, "Ausgang", kRowAll},
    /* 401 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 402 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 403 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 404 */ {"lbl_app_title", 0, 0, 0, "Korvalis 8", kRowAll},
    /* 405 */ {"lbl_com_num", 0, 0, 0, "Schnittstelle", kRowAll},
    /* 406 */ {"lbl_mod_addr", 0, 0, 0, "Modbusadresse", kRowAll},
    /* 407 */ {"lbl_dev_type", 0, 0, 0, "Gerätetyp", kRowAll},
    /* 408 */ {"lbl_ser_num", 0, 0, 0, "Seriennummer", kRowAll},
    /* 409 */ {"lbl_tag_num", 0, 0, 0, "Tagnummer", kRowAll},
    /* 410 */ {"cmd_read_param", 0, 0, 0, "Geräteeinstellungen auslesen", kRowAll},
    /* 411 */ {"cmd_save_prog", 0, 0, 0, "Geräteparameter programmieren", kRowAll},
    /* 412 */ {"chk_off_line", 0, 0, 0, "Off-line mode", kRowAll},
    /* 413 */ {"lbl_fw_version", 0, 0, 0, "Firmwareversion", kRowAll},
    /* 414 */ {"lbl_output_mode", 0, 0, 0, "Ausgangssignal", kRowAll},
    /* 415 */ {"lbl_param_crc", 0, 0, 0, "Parameter CRC", kRowAll},
    /* 416 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 417 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 418 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 419 */ {"menm_file", 0, 0, 0, "Datei", kRowAll},
    /* 420 */ {"menm_load", 0, 0, 0, "Konfiguration laden", kRowAll},
    /* 421 */ {"menm_save", 0, 0, 0, "Konfiguration sichern", kRowAll},
    /* 422 */ {"menm_restore", 0, 0, 0, "Konfiguration wiederherstellen", kRowAll},
    /* 423 */ {"menm_export", 0, 0, 0, "Konfiguration exportieren", kRowAll},
    /* 424 */ {"menm_exit", 0, 0, 0, "Exit", kRowAll},
    /* 425 */ {"menm_comm", 0, 0, 0, "Kommunikation", kRowAll},
    /* 426 */ {"menm_dev_read", 0, 0, 0, "Gerät auslesen", kRowAll},
    /* 427 */ {"menm_prog_cal", 0, 0, 0, "Parameter und Kalibrierung programmieren", kRowAll},
    /* 428 */ {"menm_prog_param", 0, 0, 0, "Parameter programmieren", kRowAll},
    /* 429 */ {"menm_connected", 0, 0, 0, "Angeschlossene Geräte...", kRowAll},
    /* 430 */ {"menm_access", 0, 0, 0, "Zugriffsrechte", kRowAll},
    /* 431 */ {"menm_enter_pass", 0, 0, 0, "Passwort eingeben", kRowAll},
    /* 432 */ {"menm_set_pass", 0, 0, 0, "Passwort ändern", kRowAll},
    /* 433 */ {"menm_set_pass_1", 0, 0, 0, "Zugriffsebene 1", kRowAll},
    /* 434 */ {"menm_set_pass_2", 0, 0, 0, "Zugriffsebene 2", kRowAll},
    /* 435 */ {"menm_about", 0, 0, 0, "About...", kRowAll},
    /* 436 */ {"menm_info", 0, 0, 0, "Info", kRowAll},
    /* 437 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 438 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 439 */ {"spare", 12, 0, 0, "", kRowAll},
    /* 440 */ {"cmd_ok", 0, 5, 0, "OK", kRowAll},
    /* 441 */ {"cmd_abort", 0, 5, 0, "Abbrechen", kRowAll},
    /* 442 */ {"cmd_yes", 0, 5, 0, "OK", kRowAll},
    /* 443 */ {"scan_dev_caption", 10, 1, 0, "Angeschlossene Geräte...", kRowAll},
    /* 444 */ {"cmb_abort", 0, 1, 0, "Abbrechen", kRowAll},
    /* 445 */ {"lbl_stop_scan", 0, 1, 0, "Anhalten...", kRowAll},
    /* 446 */ {"lbl_start_scan", 0, 1, 0, "Scan starten", kRowAll},
    /* 447 */ {"lbl_continue", 0, 1, 0, "Scan fortsetzen", kRowAll},
    /* 448 */ {"spare", 12, 1, 0, "", kRowAll},
    /* 449 */ {"spare", 12, 1, 0, "", kRowAll},
    /* 450 */ {"spare", 12, 1, 0, "", kRowAll},
    /* 451 */
    {"sensor_text_00", 23, 0, 0,
     "Max. Messbereich: 100 bis +1800 °C|JP5, JP8 und JP9 schließen|JP6 öffnen|Eingang: Klemme  17(+) und 18(-)",
     kRowAll},
    /* 452 */
    {"sensor_text_01", 23, 1, 0,
     "Max. Messbereich: -200 bis +1000 °C|JP5, JP8 und JP9 schließen|JP6 öffnen|Eingang: Klemme  17(+) und 18(-)",
     kRowAll},
    /* 453 */
    {"sensor_text_02", 23, 2, 0,
     "Max. Messbereich: -200 bis +1000 °C|JP5, JP8 und JP9 schließen|JP6 öffnen|Eingang: Klemme  17(+) und 18(-)",
     kRowAll},
    /* 454 */
    {"sensor_text_03", 23, 3, 0,
     "Max. Messbereich: -200 bis +1200 °C|JP5, JP8 und JP9 schließen|JP6 öffnen|Eingang: Klemme  17(+) und 18(-)",
     kRowAll},
    /* 455 */
    {"sensor_text_04", 23, 4, 0,
     "Max. Messbereich: 0 bis +1700 °C|JP5, JP8 und JP9 schließen|JP6 öffnen|Eingang: Klemme  17(+) und 18(-)",
     kRowAll},
    /* 456 */
    {"sensor_text_05", 23, 5, 0,
     "Max. Messbereich: -200 bis +400 °C|JP5, JP8 und JP9 schließen|JP6 öffnen|Eingang: Klemme  17(+) und 18(-)",
     kRowAll},
    /* 457 */
    {"sensor_text_06", 23, 6, 0,
     "Max. Messbereich: 0 bis +1700 °C|JP5, JP8 und JP9 schließen|JP6 öffnen|Eingang: Klemme  17(+) und 18(-)",
     kRowAll},
    /* 458 */
    {"sensor_text_07", 23, 7, 0,
     "Max. Messbereich: -200 bis +900 °C|JP5, JP8 und JP9 schließen|JP6 öffnen|Eingang: Klemme  17(+) und 18(-)",
     kRowAll},
    /* 459 */
    {"sensor_text_08", 23, 8, 0,
     "Max. Messbereich: -200 bis +600 °C|JP5, JP8 und JP9 schließen|JP6 öffnen|Eingang: Klemme  17(+) und 18(-)",
     kRowAll},
    /* 460 */
    {"sensor_text_09", 23, 9, 0,
     "Max. Messbereich: -200 bis +800 °C|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5, JP6, JP8 und JP9 schließen|Eingang: Klemme  22 und 23",
     kRowAll},
    /* 461 */
    {"sensor_text_10", 23, 10, 0,
     "Max. Messbereich: -200 bis +800 °C|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5, JP6 und JP8 schließen|JP9 öffnen|Eingang: Klemme  22, 23 und 24",
     kRowAll},
    /* 462 */
    {"sensor_text_11", 23, 11, 0,
     "Max. Messbereich: -200 bis +800 °C|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5 und JP6 schließen|JP8 und JP9 öffnen|Eingang: Klemme  21, 22, 23 und 24",
     kRowAll},
    /* 463 */
    {"sensor_text_12", 23, 12, 0,
     "Max. Messbereich: 600 Ohm|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5, JP6, JP8 und JP9 schließen|Eingang: Klemme  22 und 23",
     kRowAll},
    /* 464 */
    {"sensor_text_13", 23, 13, 0,
     "Max. Messbereich: 600 Ohm|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5, JP6 und JP8 schließen|JP9 öffnen|Eingang: Klemme  22, 23 und 24",
     kRowAll},
    /* 465 */
    {"sensor_text_14", 23, 14, 0,
     "Max. Messbereich: 600 Ohm|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5 und JP6 schließen|JP8 und JP9 öffnen|Eingang: Klemme  21, 22, 23 und 24",
     kRowAll},
    /* 466 */
    {"sensor_text_15", 23, 15, 0,
     "Max. Messbereich: 5000 Ohm|Max. Leitungswiderstand: 50 Ohm je Leitung|JP6, JP8 und JP9 schließen|JP5 öffnen|Eingang: Klemme  22 und 23",
     kRowAll},
    /* 467 */
    {"sensor_text_16", 23, 16, 0,
     "Max. Messbereich: 5000 Ohm|Max. Leitungswiderstand: 50 Ohm je Leitung|JP6 und JP8 schließen|JP5 und JP9 öffnen|Eingang: Klemme  22, 23 und 24",
     kRowAll},
    /* 468 */
    {"sensor_text_17", 23, 17, 0,
     "Max. Messbereich: 5000 Ohm|Max. Leitungswiderstand: 50 Ohm je Leitung|JP6 schließen|JP5, JP8 und JP9 öffnen|Eingang: Klemme  21, 22, 23 und 24",
     kRowAll},
    /* 469 */
    {"sensor_text_18", 23, 18, 0,
     "Max. Messbereich: +/- 10 V|JP5, JP6, JP8 und JP9 schließen|22 mit 23 verbinden|Eingang: Klemme  15(+) und 14(-)",
     kRowAll},
    /* 470 */
    {"sensor_text_19", 23, 19, 0,
     "Max. Messbereich: +/- 20 mA|JP5, JP6, JP8 und JP9 schließen|22 mit 23 verbinden|Eingang: Klemme  13(+) und 14(-)",
     kRowAll},
    /* 471 */
    {"sensor_text_20", 23, 20, 0,
     "Max. Messbereich: -35 bis +70 mV|JP5, JP8 und JP9 schließen, JP6 öffnen|22 mit 23 verbinden|Eingang: Klemme  17(+) und 18(-)",
     kRowAll},
    /* 472 */
    {"sensor_text_21", 23, 21, 0,
     "Max. Messbereich: -40 bis +1000 °C|JP5, JP8 und JP9 schließen|JP6 öffnen|Eingang: Klemme  17(+) und 18(-)",
     kRowAll},
    /* 473 */
    {"sensor_text_22", 23, 22, 0,
     "Max. Messbereich: 0 bis +2320 °C|JP5, JP8 und JP9 schließen|JP6 öffnen|Eingang: Klemme  17(+) und 18(-)",
     kRowAll},
    /* 474 */
    {"sensor_text_23", 23, 23, 0,
     "Max. Messbereich: 0 bis +2320 °C|JP5, JP8 und JP9 schließen|JP6 öffnen|Eingang: Klemme  17(+) und 18(-)",
     kRowAll},
    /* 475 */
    {"sensor_text_24", 23, 24, 0,
     "Max. Messbereich: 0 bis +800 °C|JP5, JP8 und JP9 schließen|JP6 öffnen|Eingang: Klemme  17(+) und 18(-)", kRowAll},
    /* 476 */
    {"sensor_text_25", 23, 25, 0,
     "Max. Messbereich: -70 bis +300 °C|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5, JP6, JP8 und JP9 schließen|Eingang: Klemme  22 und 23",
     kRowAll},
    /* 477 */
    {"sensor_text_26", 23, 26, 0,
     "Max. Messbereich: -70 bis +300 °C|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5, JP6 und JP8 schließen|JP9 öffnen|Eingang: Klemme  22, 23 und 24",
     kRowAll},
    /* 478 */
    {"sensor_text_27", 23, 27, 0,
     "Max. Messbereich: -70 bis +300 °C|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5 und JP6 schließen|JP8 und JP9 öffnen|Eingang: Klemme  21, 22, 23 und 24",
     kRowAll},
    /* 479 */ {"sensor_text_28", 23, 28, 0, "", kRowAll},
    /* 480 */ {"sensor_text_29", 23, 29, 0, "", kRowAll},
    /* 481 */
    {"sensor_text_30", 23, 30, 0,
     "Max. Messbereich: 100 bis +1800 °C|JP6 öffnen, JP5, JP7, JP8 und JP9 schließen|Kontakte: d32(+) und z32(-)",
     kRowAll},
    /* 482 */
    {"sensor_text_31", 23, 31, 0,
     "Max. Messbereich: -200 bis +1000 °C|JP6 öffnen, JP5, JP7, JP8 und JP9 schließen|Kontakte: d32(+) und z32(-)",
     kRowAll},
    /* 483 */
    {"sensor_text_32", 23, 32, 0,
     "Max. Messbereich: -200 bis +1000 °C|JP6 öffnen, JP5, JP7, JP8 und JP9 schließen|Kontakte: d32(+) und z32(-)",
     kRowAll},
    /* 484 */
    {"sensor_text_33", 23, 33, 0,
     "Max. Messbereich: -200 bis +1200 °C|JP6 öffnen, JP5, JP7, JP8 und JP9 schließen|Kontakte: d32(+) und z32(-)",
     kRowAll},
    /* 485 */
    {"sensor_text_34", 23, 34, 0,
     "Max. Messbereich: 0 bis +1700 °C|JP6 öffnen, JP5, JP7, JP8 und JP9 schließen|Kontakte: d32(+) und z32(-)",
     kRowAll},
    /* 486 */
    {"sensor_text_35", 23, 35, 0,
     "Max. Messbereich: -200 bis +400 °C|JP6 öffnen, JP5, JP7, JP8 und JP9 schließen|Kontakte: d32(+) und z32(-)",
     kRowAll},
    /* 487 */
    {"sensor_text_36", 23, 36, 0,
     "Max. Messbereich: 0 bis +1700 °C|JP6 öffnen, JP5, JP7, JP8 und JP9 schließen|Kontakte: d32(+) und z32(-)",
     kRowAll},
    /* 488 */
    {"sensor_text_37", 23, 37, 0,
     "Max. Messbereich: -200 bis +900 °C|JP6 öffnen, JP5, JP7, JP8 und JP9 schließen|Kontakte: d32(+) und z32(-)",
     kRowAll},
    /* 489 */
    {"sensor_text_38", 23, 38, 0,
     "Max. Messbereich: -200 bis +600 °C|JP6 öffnen, JP5, JP7, JP8 und JP9 schließen|Kontakte: d32(+) und z32(-)",
     kRowAll},
    /* 490 */
    {"sensor_text_39", 23, 39, 0,
     "Max. Messbereich: -200 bis +800 °C|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5, JP8 und JP9 schließen|JP6 schließen, JP7 öffnen|Kontakte: d28 und z28",
     kRowAll},
    /* 491 */
    {"sensor_text_40", 23, 40, 0,
     "Max. Messbereich: -200 bis +800 °C|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5 und JP8 schließen, JP9 öffnen|JP6 schließen, JP7 öffnen|Kontakte: d28, z28 und z30",
     kRowAll},
    /* 492 */
    {"sensor_text_41", 23, 41, 0,
     "Max. Messbereich: -200 bis +800 °C|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5 schließen, JP8 und JP9 öffnen|JP6 schließen, JP7 öffnen|Kontakte: d28, z28, d30 und z30",
     kRowAll},
    /* 493 */
    {"sensor_text_42", 23, 42, 0,
     "Max. Messbereich: 600 Ohm|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5, JP8 und JP9 schließen|JP6 schließen, JP7 öffnen|Kontakte: d28 und z28",
     kRowAll},
    /* 494 */
    {"sensor_text_43", 23, 43, 0,
     "Max. Messbereich: 600 Ohm|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5 und JP8 schließen, JP9 öffnen|JP6 schließen, JP7 öffnen|Kontakte: d28, z28 und z30",
     kRowAll},
    /* 495 */
    {"sensor_text_44", 23, 44, 0,
     "Max. Messbereich: 600 Ohm|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5 schließen, JP8 und JP9 öffnen|JP6 schließen, JP7 öffnen|Kontakte: d28, z28, d30 und z30",
     kRowAll},
    /* 496 */
    {"sensor_text_45", 23, 45, 0,
     "Max. Messbereich: 5000 Ohm|Max. Leitungswiderstand: 50 Ohm je Leitung|JP8 und JP9 schließen, JP5 öffnen|JP6 schließen, JP7 öffnen|Kontakte: d28 und z28",
     kRowAll},
    /* 497 */
    {"sensor_text_46", 23, 46, 0,
     "Max. Messbereich: 5000 Ohm|Max. Leitungswiderstand: 50 Ohm je Leitung|JP8 schließen, JP5 und JP9 öffnen|JP6 schließen, JP7 öffnen|Kontakte: d28, z28 und z30",
     kRowAll},
    /* 498 */
    {"sensor_text_47", 23, 47, 0,
     "Max. Messbereich: 5000 Ohm|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5, JP8 und JP9 öffnen|JP6 schließen, JP7 öffnen|Kontakte: d28, z28, d30 und z30",
     kRowAll},
    /* 499 */
    {"sensor_text_48", 23, 48, 0,
     "Max. Messbereich: +/- 10 V|JP5, JP6, JP7, JP8 und JP9 schließen|Kontakte: z24(+) und z26(-)", kRowAll},
    /* 500 */
    {"sensor_text_49", 23, 49, 0,
     "Max. Messbereich: +/- 20 mA|JP5, JP6, JP7, JP8 und JP9 schließen|Kontakte: d24(+) und d26(-)", kRowAll},
    /* 501 */
    {"sensor_text_50", 23, 50, 0,
     "Max. Messbereich: -35 bis +70 mV|JP5, JP7, JP8 und JP9 schließen, JP6 öffnen|Kontakte: d32(+) und z32(-)",
     kRowAll},
    /* 502 */ {"sensor_text_51", 23, 51, 0, "", kRowAll},
    /* 503 */ {"sensor_text_52", 23, 52, 0, "", kRowAll},
    /* 504 */ {"sensor_text_53", 23, 53, 0, "", kRowAll},
    /* 505 */ {"sensor_text_54", 23, 54, 0, "", kRowAll},
    /* 506 */
    {"sensor_text_55", 23, 55, 0,
     "Max. Messbereich: -70 bis +300 °C|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5, JP8 und JP9 schließen|JP6 schließen, JP7 öffnen|Kontakte: d28 und z28",
     kRowAll},
    /* 507 */
    {"sensor_text_56", 23, 56, 0,
     "Max. Messbereich: -70 bis +300 °C|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5 und JP8 schließen, JP9 öffnen|JP6 schließen, JP7 öffnen|Kontakte: d28, z28 und z30",
     kRowAll},
    /* 508 */
    {"sensor_text_57", 23, 57, 0,
     "Max. Messbereich: -70 bis +300 °C|Max. Leitungswiderstand: 50 Ohm je Leitung|JP5 schließen, JP8 und JP9 öffnen|JP6 schließen, JP7 öffnen|Kontakte: d28, z28, d30 und z30",
     kRowAll},
    /* 509 */ {"sensor_text_58", 23, 58, 0, "", kRowAll},
    /* 510 */ {"sensor_text_59", 23, 59, 0, "", kRowAll},
    /* 511 */ {"sensor_text_60", 23, 60, 0, "", kRowAll},
    /* 512 */ {"sensor_names_00", 22, 0, 0, "TC Pt30%Rh/Pt Typ B", kRowAll},
    /* 513 */ {"sensor_names_01", 22, 1, 0, "Th NiCr/CuNi Typ E", kRowAll},
    /* 514 */ {"sensor_names_02", 22, 2, 0, "Th Fe/CuNi Typ J", kRowAll},
    /* 515 */ {"sensor_names_03", 22, 3, 0, "Th NiCr/Ni Typ K", kRowAll},
    /* 516 */ {"sensor_names_04", 22, 4, 0, "Th Pt13%Rh/Pt Typ R", kRowAll},
    /* 517 */ {"sensor_names_05", 22, 5, 0, "Th Cu/CuNi Typ T", kRowAll},
    /* 518 */ {"sensor_names_06", 22, 6, 0, "Th Pt10%Rh/Pt Typ S", kRowAll},
    /* 519 */ {"sensor_names_07", 22, 7, 0, "Th Fe/CuNi Typ L", kRowAll},
    /* 520 */ {"sensor_names_08", 22, 8, 0, "Th Cu/CuNi Typ U", kRowAll},
    /* 521 */ {"sensor_names_09", 22, 9, 0, "Pt-100 2-Lt.-Schaltung", kRowAll},
    /* 522 */ {"sensor_names_10", 22, 10, 0, "Pt-100 3-Lt.-Schaltung", kRowAll},
    /* 523 */ {"sensor_names_11", 22, 11, 0, "Pt-100 4-Lt.-Schaltung", kRowAll},
    /* 524 */ {"sensor_names_12", 22, 12, 0, "Potentiometer 0-600 Ohm 2-Lt.", kRowAll},
    /* 525 */ {"sensor_names_13", 22, 13, 0, "Potentiometer 0-600 Ohm 3-Lt.", kRowAll},
    /* 526 */ {"sensor_names_14", 22, 14, 0, "Potentiometer 0-600 Ohm 4-Lt.", kRowAll},
    /* 527 */ {"sensor_names_15", 22, 15, 0, "Potentiometer 0-5000 Ohm 2-Lt.", kRowAll},
    /* 528 */ {"sensor_names_16", 22, 16, 0, "Potentiometer 0-5000 Ohm 3-Lt.", kRowAll},
    /* 529 */ {"sensor_names_17", 22, 17, 0, "Potentiometer 0-5000 Ohm 4-Lt.", kRowAll},
    /* 530 */ {"sensor_names_18", 22, 18, 0, "V-Signal (+/- 10V)", kRowAll},
    /* 531 */ {"sensor_names_19", 22, 19, 0, "mA-Signal (+/- 20mA)", kRowAll},
    /* 532 */ {"sensor_names_20", 22, 20, 0, "mV-Signal (-35mV/70mV)", kRowAll},
    /* 533 */ {"sensor_names_21", 22, 21, 0, "TC NiCrSi/NiSi Typ N", kRowAll},
    /* 534 */ {"sensor_names_22", 22, 22, 0, "TC W3%Re/W25%Re Typ D", kRowAll},
    /* 535 */ {"sensor_names_23", 22, 23, 0, "TC W5%Re/W26%Re Typ C", kRowAll},
    /* 536 */ {"sensor_names_24", 22, 24, 0, "TC Cr/Co Typ XK", kRowAll},
    /* 537 */ {"sensor_names_25", 22, 25, 0, "Ni-120 2-Lt.-Schaltung", kRowAll},
    /* 538 */ {"sensor_names_26", 22, 26, 0, "Ni-120 3-Lt.-Schaltung", kRowAll},
    /* 539 */ {"sensor_names_27", 22, 27, 0, "Ni-120 4-Lt.-Schaltung", kRowAll},
    /* 540 */ {"sensor_names_28", 22, 28, 0, "", kRowAll},
    /* 541 */ {"sensor_names_29", 22, 29, 0, "", kRowAll},
    /* 542 */ {"mesage_text_00", 6, 0, 0, "Sensortyp für die Kalibrierung ungültig", kRowAll},
    /* 543 */ {"mesage_text_01", 6, 1, 0, "Passwort eingeben", kRowAll},
    /* 544 */ {"mesage_text_02", 6, 2, 0, "", kRowAll},
    /* 545 */ {"mesage_text_03", 6, 3, 0, "Eingabe zu lang. Maximale Länge: ", kRowAll},
    /* 546 */ {"mesage_text_04", 6, 4, 0, " Zeichen. Eingabe gekürzt.", kRowAll},
    /* 547 */ {"mesage_text_05", 6, 5, 0, "Der eingegeben Wert ist unzulässig. Erlaubter Bereich: ", kRowAll},
    /* 548 */ {"mesage_text_06", 6, 6, 0, "Ungültige Eingabe.", kRowAll},
    /* 549 */ {"mesage_text_07", 6, 7, 0, "", kRowAll},
    /* 550 */ {"mesage_text_08", 6, 8, 0, "Parameterlesefehler. Bitte prüfen Sie die Hardware.", kRowAll},
    /* 551 */ {"mesage_text_09", 6, 9, 0, "", kRowAll},
    /* 552 */ {"mesage_text_10", 6, 10, 0, "", kRowAll},
    /* 553 */ {"mesage_text_11", 6, 11, 0, "", kRowAll},
    /* 554 */ {"mesage_text_12", 6, 12, 0, "", kRowAll},
    /* 555 */ {"mesage_text_13", 6, 13, 0, "Strom", kRowAll},
    /* 556 */ {"mesage_text_14", 6, 14, 0, "Spannung", kRowAll},
    /* 557 */ {"mesage_text_15", 6, 15, 0, "", kRowAll},
    /* 558 */ {"mesage_text_16", 6, 16, 0, "Off-Line Modus", kRowAll},
    /* 559 */ {"mesage_text_17", 6, 17, 0, "Gerät nicht kompatibel mit Korvalis 8", kRowAll},
    /* 560 */ {"mesage_text_18", 6, 18, 0, "Geräteversion nicht kompatibel", kRowAll},
    /* 561 */ {"mesage_text_19", 6, 19, 0, "Keine Verbindung", kRowAll},
    /* 562 */ {"mesage_text_20", 6, 20, 0, "Schnittstelle nicht initialisiert", kRowAll},
    /* 563 */ {"mesage_text_21", 6, 21, 0, "Verbunden", kRowAll},
    /* 564 */ {"mesage_text_22", 6, 22, 0, "Verbindungsaufbau...", kRowAll},
    /* 565 */ {"mesage_text_23", 6, 23, 0, "", kRowAll},
    /* 566 */ {"mesage_text_24", 6, 24, 0, "Bestehende Parameter werden überschrieben. Trotzdem fortfahren?", kRowAll},
    /* 567 */
    {"mesage_text_25", 6, 25, 0,
     "Programmierung nicht möglich!|Das im Programm ausgewählte Ausgangssignal Strom (mA) oder Spannung (V) und die Jumperstellungen von JP1/2+JP3/4 auf dem Gerät sind nicht identisch.",
     kRowAll},
    /* 568 */ {"mesage_text_26", 6, 26, 0, "Der Parametersatz des Gerätes mit der Serien-Nr.:", kRowAll},
    /* 569 */
    {"mesage_text_27", 6, 27, 0,
     "wird überschrieben mit dem zuvor ausgelesenen Parametersatz des Gerätes mit der Serien-Nr.:", kRowAll},
    /* 570 */ {"mesage_text_28", 6, 28, 0, "Trotzdem fortfahren?", kRowAll},
    /* 571 */ {"mesage_text_29", 6, 29, 0, "Parameter wurden übertragen.", kRowAll},
    /* 572 */
    {"mesage_text_30", 6, 30, 0, "Verbindung zum Gerät kann nicht aufgebaut werden. Parameter wurden nicht übertragen.",
     kRowAll},
    /* 573 */ {"mesage_text_31", 6, 31, 0, "", kRowAll},
    /* 574 */ {"mesage_text_32", 6, 32, 0, "Aktuelle Adresse: ", kRowAll},
    /* 575 */ {"mesage_text_33", 6, 33, 0, "Suche abgeschlossen", kRowAll},
    /* 576 */ {"mesage_text_34", 6, 34, 0, "Adresse", kRowAll},
    /* 577 */ {"mesage_text_35", 6, 35, 0, "Ser. Num.", kRowAll},
    /* 578 */ {"mesage_text_36", 6, 36, 0, "Tag Num.", kRowAll},
    /* 579 */ {"mesage_text_37", 6, 37, 0, "Typ", kRowAll},
    /* 580 */ {"mesage_text_38", 6, 38, 0, "", kRowAll},
    /* 581 */ {"mesage_text_39", 6, 39, 0, "", kRowAll},
    /* 582 */ {"mesage_text_40", 6, 40, 0, "Keine Konfiguration geladen. Editieren nicht möglich.", kRowAll},
    /* 583 */ {"mesage_text_41", 6, 41, 0, "Zugriffsebene: Nur Lesen", kRowAll},
    /* 584 */ {"mesage_text_42", 6, 42, 0, "Zugriffsebene: Parametrieren", kRowAll},
    /* 585 */ {"mesage_text_43", 6, 43, 0, "Zugriffsebene: Voller Zugriff", kRowAll},
    /* 586 */ {"mesage_text_44", 6, 44, 0, "Fehler", kRowAll},
    /* 587 */ {"mesage_text_45", 6, 45, 0, "Information", kRowAll},
    /* 588 */ {"mesage_text_46", 6, 46, 0, "Frage", kRowAll},
    /* 589 */ {"mesage_text_47", 6, 47, 0, "", kRowAll},
    /* 590 */ {"mesage_text_48", 6, 48, 0, "", kRowAll},
    /* 591 */ {"mesage_text_49", 6, 49, 0, "", kRowAll},
    /* 592 */ {"mesage_text_50", 6, 50, 0, "Programm beenden?", kRowAll},
    /* 593 */ {"mesage_text_51", 6, 51, 0, "Parameter speichern", kRowAll},
    /* 594 */ {"mesage_text_52", 6, 52, 0, "Parameterdatei", kRowAll},
    /* 595 */ {"mesage_text_53", 6, 53, 0, "Parametersatz wiederhergestellt.", kRowAll},
    /* 596 */ {"mesage_text_54", 6, 54, 0, "Konfiguration gespeichert.", kRowAll},
    /* 597 */ {"mesage_text_55", 6, 55, 0, "Konfigurationsdatei fehlerhaft oder nicht kompatibel.", kRowAll},
    /* 598 */ {"mesage_text_56", 6, 56, 0, "Konfigurationssatz geladen.", kRowAll},
    /* 599 */ {"mesage_text_57", 6, 57, 0, "Parameter exportieren", kRowAll},
    /* 600 */ {"mesage_text_58", 6, 58, 0, "Export Datei", kRowAll},
    /* 601 */ {"mesage_text_59", 6, 59, 0, "Ja", kRowAll},
    /* 602 */ {"mesage_text_60", 6, 60, 0, "Nein", kRowAll},
    /* 603 */ {"mesage_text_61", 6, 61, 0, "", kRowAll},
    /* 604 */ {"mesage_text_62", 6, 62, 0, "", kRowAll},
    /* 605 */ {"mesage_text_63", 6, 63, 0, "", kRowAll},
    /* 606 */ {"mesage_text_64", 6, 64, 0, "", kRowAll},
    /* 607 */ {"mesage_text_65", 6, 65, 0, "Wiederherstellungsdatei nicht gefunden. Aktion abgebrochen.", kRowAll},
    /* 608 */ {"mesage_text_66", 6, 66, 0, "Datei existiert bereit. Überschreiben?", kRowAll},
    /* 609 */ {"mesage_text_67", 6, 67, 0, "Datei kann nicht überschrieben werden. Funktion abgebrochen.", kRowAll},
    /* 610 */ {"mesage_text_68", 6, 68, 0, "", kRowAll},
    /* 611 */ {"mesage_text_69", 6, 69, 0, "Parameterdatei", kRowAll},
    /* 612 */ {"mesage_text_70", 6, 70, 0, "Konfigurationsdatei laden", kRowAll},
    /* 613 */ {"mesage_text_71", 6, 71, 0, "Keine Verbindung. Kalibrierung abgebrochen.", kRowAll},
    /* 614 */
    {"mesage_text_72", 6, 72, 0,
     "Keine Verbindung! Kalibrierung abgebrochen. Bitte gesamte Gerätekonfiguration überprüfen.", kRowAll},
    /* 615 */
    {"mesage_text_73", 6, 73, 0, "Gerät nicht angeschlossen. Bitte Verbindung und Kommunikationseinstellungen prüfen",
     kRowAll},
    /* 616 */ {"mesage_text_74", 6, 74, 0, "Parameter ausgelesen", kRowAll},
    /* 617 */ {"mesage_text_75", 6, 75, 0, "Fehler beim Auslesen! Bitte Verbindung prüfen.", kRowAll},
    /* 618 */
    {"mesage_text_76", 6, 76, 0, "Parameter wurden geändert und die Änderungen nicht gespeichert. Trotzdem fortfahren?",
     kRowAll},
    /* 619 */ {"mesage_text_77", 6, 77, 0, "Datei fehlerhaft. Parameter können nicht geladen werden.", kRowAll},
    /* 620 */ {"mesage_text_78", 6, 78, 0, "Serial Port kann nicht geöffnet werden. Funktion abgebrochen.", kRowAll},
    /* 621 */ {"mesage_text_79", 6, 79, 0, "", kRowAll},
    /* 622 */ {"mesage_text_80", 6, 80, 0, "Kalibrierung abgebrochen", kRowAll},
    /* 623 */ {"mesage_text_81", 6, 81, 0, "Kalibrierungsdaten erfasst.", kRowAll},
    /* 624 */ {"mesage_text_82", 6, 82, 0, "", kRowAll},
    /* 625 */ {"mesage_text_83", 6, 83, 0, "Passwort ändern", kRowAll},
    /* 626 */ {"mesage_text_84", 6, 84, 0, "Aktuelles Passwort", kRowAll},
    /* 627 */ {"mesage_text_85", 6, 85, 0, "Neues Passwort", kRowAll},
    /* 628 */ {"mesage_text_86", 6, 86, 0, "Passwort Wiederholung", kRowAll},
    /* 629 */ {"mesage_text_87", 6, 87, 0, "Abbrechen", kRowAll},
    /* 630 */ {"mesage_text_88", 6, 88, 0, "Passwort ändern", kRowAll},
    /* 631 */ {"mesage_text_89", 6, 89, 0, "Passwort geändert!", kRowAll},
    /* 632 */
    {"mesage_text_90", 6, 90, 0, "Neues Passwort stimmt mit der Passwortwiederholung nicht überein!", kRowAll},
    /* 633 */ {"mesage_text_91", 6, 91, 0, "Altes Passwort falsch!", kRowAll},
    /* 634 */ {"mesage_text_92", 6, 92, 0, "", kRowAll},
    /* 635 */
    {"mesage_text_93", 6, 93, 0,
     "ACHTUNG! Mit einer Änderung der Kommaeinstellung wird auch die Kommastelle des Alarmwertes in der Maske \"Alarmausgänge\" verschoben.",
     kRowAll},
    /* 636 */
    {"mesage_text_94", 6, 94, 0,
     "Thermoelement loop not correctly closed. Close thermoelement loop with 1kOhm resistor. Thermolement loop calibration failed.",
     kRowAll},
    /* 637 */ {"mesage_text_95", 6, 95, 0, "Messung läuft...", kRowAll},
    /* 638 */ {"mesage_text_96", 6, 96, 0, "Kalibrierung", kRowAll},
    /* 639 */ {"mesage_text_97", 6, 97, 0, "Abbrechen", kRowAll},

};

// Pack files address rows only by position, so this count must hold exactly: a row added or
// removed here would shift every later text against existing packs, and the build stops instead.
// New rows go into kExtraRows.
static_assert(std::size(kRows) == kTextRows, "the text table has exactly 640 rows");

// Rows added after the language pack format was fixed. They follow row 639; no pack covers
// them, so they keep these texts whatever pack is loaded.
constexpr t_lbl_row kExtraRows[] = {
    /* 640 */ {"mesage_text_100", 6, kMsgDescriptionCut, 0,
               "Die Beschreibung ist länger, als ein Gerät speichern kann, und wurde auf %1 Zeichen gekürzt.", kRowAll},
    /* 641 */
    {"mesage_text_101", 6, kMsgWrongModel, 0,
     "Programmierung nicht möglich!|Das angeschlossene Gerät ist ein %1, die Parameter im Fenster gehören zu einem %2. Es wurde nichts übertragen.",
     kRowAll},
    /* 642 */
    {"mesage_text_102", 6, kMsgProgUnknownDevice, 0,
     "Das angeschlossene Gerät wurde nicht erkannt (Gerätecode %1, Variante %2), die Parameter im Fenster gehören zu einem %3. Es wurde nichts übertragen.",
     kRowAll},
    /* 643 */
    {"mesage_text_103", 6, kMsgProgFirmware, 0,
     "Die Firmware-Version %1 des angeschlossenen Geräts (%2) wird nicht unterstützt. Es wurde nichts übertragen.",
     kRowAll},
    /* 644 */
    {"mesage_text_104", 6, kMsgPartlyProgrammed, 0,
     "Übertragung unvollständig! Das Gerät ist möglicherweise nur teilweise programmiert und muss erneut programmiert werden.",
     kRowAll},
    /* 645 */ {"mesage_text_105", 6, kMsgFailedStep, 0, "Abgebrochen bei: %1", kRowAll},
    /* 646 */ {"mesage_text_106", 6, kMsgStepParamBlock, 0, "Parameterblock (Register %1 bis %2)", kRowAll},
    /* 647 */ {"mesage_text_107", 6, kMsgStepSerial, 0, "Seriennummer (Register %1 bis %2)", kRowAll},
    /* 648 */ {"mesage_text_108", 6, kMsgStepStore, 0, "Speicherbefehl (Register %1)", kRowAll},
    /* 649 */ {"mesage_text_109", 6, kMsgStepDescription, 0, "Beschreibung", kRowAll},
    /* 650 */
    {"mesage_text_110", 6, kMsgPortMissing, 0,
     "%1 ist nicht vorhanden: Adapter nicht eingesteckt oder Gerätedatei fehlt.", kRowAll},
    /* 651 */
    {"mesage_text_111", 6, kMsgPortPermission, 0,
     "Keine Berechtigung für %1. Zugriff haben Mitglieder der Gruppe „%2“.", kRowAll},
    /* 652 */ {"mesage_text_112", 6, kMsgPortPermissionNoGroup, 0, "Keine Berechtigung für %1.", kRowAll},
    /* 653 */
    {"mesage_text_113", 6, kMsgPortBusy, 0,
     "%1 wird bereits von einem anderen Programm benutzt, vielleicht von einer zweiten Instanz dieses Programms.",
     kRowAll},
    /* 654 */ {"mesage_text_114", 6, kMsgPortNotSerial, 0, "%1 ist keine serielle Schnittstelle.", kRowAll},
    /* 655 */
    {"mesage_text_115", 6, kMsgPortSettings, 0, "%1 nimmt die Schnittstelleneinstellungen (%2) nicht an.", kRowAll},
    /* 656 */ {"mesage_text_116", 6, kMsgPortOther, 0, "%1 kann nicht geöffnet werden: %2", kRowAll},
    /* 657 */ {"mesage_text_117", 6, kMsgPortUnmapped, 0, "Für %1 ist keine Gerätedatei eingerichtet.", kRowAll},
    /* 658 */ {"mesage_text_118", 6, kMsgNoAnswerAt, 0, "Keine Antwort vom Gerät mit Adresse %2 an %1.", kRowAll},
    /* 659 */
    {"mesage_text_119", 6, kMsgCalModeLeft, 0,
     "Das Gerät ist noch im Kalibriermodus und muss den Sensortyp „%1“ zurückbekommen.", kRowAll},
    /* 660 */
    {"mesage_text_120", 6, kMsgCalTypeRemembered, 0,
     "Der Sensortyp ist gespeichert: beim nächsten Auslesen dieses Geräts wird angeboten, ihn zurückzuschreiben, und die nächste Kalibrierung gibt ihn am Ende zurück.",
     kRowAll},
    /* 661 */
    {"mesage_text_121", 6, kMsgCalRestoreAsk, 0,
     "Die letzte Kalibrierung des Geräts %1 mit der Seriennummer %2 wurde nicht beendet: das Gerät ist womöglich noch im Kalibriermodus und hat nicht seinen Sensortyp „%3“.|Sensortyp „%3“ zurückschreiben und den Kalibriermodus beenden?",
     kRowAll},
    /* 662 */
    {"mesage_text_122", 6, kMsgOutputMayBeForced, 0,
     "Der Analogausgang des Gerätes mit Adresse %2 an %1 ist möglicherweise noch fest vorgegeben.", kRowAll},
    /* 663 */ {"mesage_text_123", 6, kMsgOutputForced, 0, "Analogausgang fest vorgegeben: Rohwert %1", kRowAll},
    /* 664 */
    {"mesage_text_124", 6, kMsgNetRefused, 0,
     "Die Verbindung zu %1 wurde abgelehnt: an diesem Port nimmt niemand Verbindungen an, oder das Gateway ist mit einer anderen Verbindung belegt. Adresse und Port des Gateways prüfen.",
     kRowAll},
    /* 665 */
    {"mesage_text_125", 6, kMsgNetUnreachable, 0,
     "%1 ist nicht erreichbar (%2). Netzwerkverbindung und Adresse des Gateways prüfen.", kRowAll},
    /* 666 */
    {"mesage_text_126", 6, kMsgNetConnectTimeout, 0,
     "%1 antwortet nicht: keine Verbindung innerhalb von %2 ms. Ist das Gateway eingeschaltet und im Netzwerk erreichbar?",
     kRowAll},
    /* 667 */ {"mesage_text_127", 6, kMsgNetUnknownHost, 0, "Der Rechnername „%2“ von %1 ist unbekannt.", kRowAll},
    /* 668 */
    {"mesage_text_128", 6, kMsgNetPortInvalid, 0,
     "„%1“ ist keine Netzwerkschnittstelle der Form tcp:HOST:PORT oder mbtcp:HOST:PORT.", kRowAll},
    /* 669 */ {"mesage_text_129", 6, kMsgNetPortsMenu, 0, "Netzwerkanschlüsse...", kRowAll},
    /* 670 */ {"mesage_text_130", 6, kMsgNetPortsCaption, 0, "Netzwerkanschlüsse", kRowAll},
    /* 671 */ {"mesage_text_131", 6, kMsgNetPortList, 0, "Eingerichtete Netzwerkanschlüsse", kRowAll},
    /* 672 */ {"mesage_text_132", 6, kMsgNetRemove, 0, "Entfernen", kRowAll},
    /* 673 */ {"mesage_text_133", 6, kMsgNetNewPort, 0, "Neuer Netzwerkanschluss", kRowAll},
    /* 674 */ {"mesage_text_134", 6, kMsgNetFraming, 0, "Übertragung", kRowAll},
    /* 675 */ {"mesage_text_135", 6, kMsgNetRtuOverTcp, 0, "RTU über TCP (transparentes Gateway)", kRowAll},
    /* 676 */ {"mesage_text_136", 6, kMsgNetModbusTcp, 0, "Modbus TCP (Modbus-Gateway)", kRowAll},
    /* 677 */ {"mesage_text_137", 6, kMsgNetHost, 0, "Host (Name oder IP-Adresse)", kRowAll},
    /* 678 */ {"mesage_text_138", 6, kMsgNetTcpPort, 0, "TCP-Port", kRowAll},
    /* 679 */ {"mesage_text_139", 6, kMsgNetAdd, 0, "Hinzufügen", kRowAll},
    /* 680 */ {"mesage_text_140", 6, kMsgNetTimeouts, 0, "Zeitüberschreitungen aller Netzwerkanschlüsse", kRowAll},
    /* 681 */ {"mesage_text_141", 6, kMsgNetConnectTimeoutLabel, 0, "Verbindungsaufbau", kRowAll},
    /* 682 */ {"mesage_text_142", 6, kMsgNetAnswerTimeoutLabel, 0, "Zuschlag auf die Antwortzeit", kRowAll},
    /* 683 */ {"mesage_text_143", 6, kMsgNetCancel, 0, "Abbrechen", kRowAll},
    /* 684 */
    {"mesage_text_144", 6, kMsgNetHostEmpty, 0,
     "Bitte den Host des Gateways eingeben: einen Namen oder eine IP-Adresse.", kRowAll},
    /* 685 */
    {"mesage_text_145", 6, kMsgNetHostInvalid, 0, "„%1“ ist weder ein gültiger Hostname noch eine gültige IP-Adresse.",
     kRowAll},
    /* 686 */
    {"mesage_text_146", 6, kMsgNetTcpPortRange, 0, "Der TCP-Port muss eine Zahl von 1 bis 65535 sein.", kRowAll},
    /* 687 */
    {"mesage_text_147", 6, kMsgNetPortExists, 0, "Der Netzwerkanschluss %1 ist bereits eingerichtet.", kRowAll},
    /* 688 */
    {"mesage_text_148", 6, kMsgNetTableFull, 0, "Es können höchstens %1 Netzwerkanschlüsse eingerichtet werden.",
     kRowAll},
    /* 689 */ {"mesage_text_234", 6, kMsgScanFrom, 0, "Von Adresse", kRowAll},
    /* 690 */ {"mesage_text_235", 6, kMsgScanTo, 0, "Bis Adresse", kRowAll},
    /* 691 */ {"mesage_text_236", 6, kMsgScanTimeout, 0, "Zeitüberschreitung (ms)", kRowAll},
    /* 692 */ {"mesage_text_237", 6, kMsgScanPause, 0, "Pause (ms)", kRowAll},
    /* 693 */ {"mesage_text_238", 6, kMsgScanTimeoutAuto, 0, "automatisch", kRowAll},
    /* 694 */ {"mesage_text_169", 6, kMsgReportMenu, 0, "Bericht...", kRowAll},
    /* 695 */ {"mesage_text_170", 6, kMsgReportTitle, 0, "Inbetriebnahmeprotokoll", kRowAll},
    /* 696 */ {"mesage_text_171", 6, kMsgReportPreview, 0, "Berichtsvorschau", kRowAll},
    /* 697 */ {"mesage_text_172", 6, kMsgReportSavePdf, 0, "Als PDF speichern...", kRowAll},
    /* 698 */ {"mesage_text_173", 6, kMsgReportSaveCaption, 0, "Bericht als PDF speichern", kRowAll},
    /* 699 */ {"mesage_text_174", 6, kMsgReportFileType, 0, "PDF-Dokument", kRowAll},
    /* 700 */ {"mesage_text_175", 6, kMsgReportDate, 0, "Datum", kRowAll},
    /* 701 */ {"mesage_text_176", 6, kMsgReportColParam, 0, "Parameter", kRowAll},
    /* 702 */ {"mesage_text_177", 6, kMsgReportColValue, 0, "Wert", kRowAll},
    /* 703 */ {"mesage_text_178", 6, kMsgReportColUnit, 0, "Einheit", kRowAll},
    /* 704 */ {"mesage_text_179", 6, kMsgReportColRaw, 0, "Rohwert", kRowAll},
    /* 705 */ {"mesage_text_180", 6, kMsgReportPageOf, 0, "Seite %1 von %2", kRowAll},
    /* 706 */ {"mesage_text_181", 6, kMsgReportDevice, 0, "Gerät", kRowAll},
    /* 707 */ {"mesage_text_182", 6, kMsgReportSaved, 0, "Bericht gespeichert.", kRowAll},
    /* 708 */ {"mesage_text_183", 6, kMsgReportChecked, 0, "Geprüft (Datum, Name, Unterschrift)", kRowAll},
    /* 709 */ {"mesage_text_214", 6, kMsgTrendMenu, 0, "Trend...", kRowAll},
    /* 710 */ {"mesage_text_215", 6, kMsgTrendCaption, 0, "Trend der Online-Werte", kRowAll},
    /* 711 */ {"mesage_text_216", 6, kMsgTrendStart, 0, "Aufzeichnung starten", kRowAll},
    /* 712 */ {"mesage_text_217", 6, kMsgTrendStop, 0, "Aufzeichnung stoppen", kRowAll},
    /* 713 */ {"mesage_text_218", 6, kMsgTrendMeasured, 0, "Messwert", kRowAll},
    /* 714 */ {"mesage_text_219", 6, kMsgTrendOutput, 0, "Ausgang", kRowAll},
    /* 715 */ {"mesage_text_220", 6, kMsgTrendAlarmMin, 0, "Alarm %1 (MIN)", kRowAll},
    /* 716 */ {"mesage_text_221", 6, kMsgTrendAlarmMax, 0, "Alarm %1 (MAX)", kRowAll},
    /* 717 */ {"mesage_text_222", 6, kMsgTrendTime, 0, "Uhrzeit", kRowAll},
    /* 718 */ {"mesage_text_223", 6, kMsgTrendIdle, 0, "Keine Aufzeichnung", kRowAll},
    /* 719 */ {"mesage_text_224", 6, kMsgTrendRecording, 0, "Aufzeichnung in %1: %2 Zeilen", kRowAll},
    /* 720 */ {"mesage_text_225", 6, kMsgTrendStopped, 0, "Aufzeichnung beendet: %1, %2 Zeilen", kRowAll},
    /* 721 */ {"mesage_text_226", 6, kMsgTrendSaveTitle, 0, "Aufzeichnung speichern unter", kRowAll},
    /* 722 */ {"mesage_text_227", 6, kMsgTrendFilter, 0, "CSV-Dateien", kRowAll},
    /* 723 */ {"mesage_text_228", 6, kMsgTrendCreateFailed, 0, "Die Datei %1 kann nicht angelegt werden: %2", kRowAll},
    /* 724 */
    {"mesage_text_229", 6, kMsgTrendWriteFailed, 0,
     "Die Aufzeichnung wurde beendet: in die Datei %1 kann nicht mehr geschrieben werden (%2). Die %3 bisher aufgezeichneten Zeilen bleiben erhalten.",
     kRowAll},
    /* 725 */
    {"mesage_text_230", 6, kMsgTrendFileRemoved, 0,
     "Die Aufzeichnung wurde beendet: die Datei %1 ist nicht mehr vorhanden (gelöscht, oder ihr Ordner wurde entfernt). %2 Zeilen waren aufgezeichnet.",
     kRowAll},
    /* 726 */
    {"mesage_text_231", 6, kMsgTrendNoValues, 0,
     "Noch keine Messwerte: sie erscheinen, sobald das Programm online mit dem Gerät verbunden ist.", kRowAll},
    /* 727 */ {"mesage_text_189", 6, kMsgTrafficMenu, 0, "Datenverkehr...", kRowAll},
    /* 728 */ {"mesage_text_190", 6, kMsgTrafficCaption, 0, "Datenverkehr", kRowAll},
    /* 729 */ {"mesage_text_191", 6, kMsgTrafficPause, 0, "Anhalten", kRowAll},
    /* 730 */ {"mesage_text_192", 6, kMsgTrafficResume, 0, "Fortsetzen", kRowAll},
    /* 731 */ {"mesage_text_193", 6, kMsgTrafficClear, 0, "Leeren", kRowAll},
    /* 732 */ {"mesage_text_194", 6, kMsgTrafficSave, 0, "Speichern...", kRowAll},
    /* 733 */ {"mesage_text_195", 6, kMsgTrafficTime, 0, "Zeit", kRowAll},
    /* 734 */ {"mesage_text_196", 6, kMsgTrafficDirection, 0, "Richtung", kRowAll},
    /* 735 */ {"mesage_text_197", 6, kMsgTrafficBytes, 0, "Bytes", kRowAll},
    /* 736 */ {"mesage_text_198", 6, kMsgTrafficContent, 0, "Inhalt", kRowAll},
    /* 737 */ {"mesage_text_199", 6, kMsgTrafficResult, 0, "Ergebnis", kRowAll},
    /* 738 */ {"mesage_text_200", 6, kMsgTrafficRequest, 0, "Anfrage", kRowAll},
    /* 739 */ {"mesage_text_201", 6, kMsgTrafficAnswer, 0, "Antwort", kRowAll},
    /* 740 */ {"mesage_text_202", 6, kMsgTrafficOk, 0, "ok", kRowAll},
    /* 741 */ {"mesage_text_203", 6, kMsgTrafficTimeout, 0, "Zeitüberschreitung", kRowAll},
    /* 742 */ {"mesage_text_204", 6, kMsgTrafficCrcError, 0, "CRC-Fehler", kRowAll},
    /* 743 */ {"mesage_text_205", 6, kMsgTrafficException, 0, "Ausnahme", kRowAll},
    /* 744 */ {"mesage_text_206", 6, kMsgTrafficDiscarded, 0, "verworfene Bytes", kRowAll},
    /* 745 */ {"mesage_text_207", 6, kMsgTrafficPortLost, 0, "Schnittstelle verloren", kRowAll},
    /* 746 */ {"mesage_text_208", 6, kMsgTrafficBadFrame, 0, "ungültiger Rahmen", kRowAll},
    /* 747 */ {"mesage_text_209", 6, kMsgTrafficNotSent, 0, "nicht gesendet", kRowAll},
    /* 748 */ {"mesage_text_210", 6, kMsgTrafficAddrFunc, 0, "Adr. %1, Fkt. %2", kRowAll},
    /* 749 */ {"mesage_text_211", 6, kMsgTrafficRegs, 0, "Reg. %1, Anz. %2", kRowAll},
    /* 750 */ {"mesage_text_212", 6, kMsgTrafficExceptionCode, 0, "Ausnahmecode %1", kRowAll},
    /* 751 */
    {"mesage_text_213", 6, kMsgTrafficLost, 0, "%1 Einträge nicht angezeigt: der Verkehr war schneller als die Anzeige",
     kRowAll},
    /* 752 */ {"mesage_text_149", 6, kMsgCmpSaveCaption, 0, "Vergleich als CSV speichern", kRowAll},
    /* 753 */ {"mesage_text_150", 6, kMsgCmpFileMenu, 0, "Vergleichen mit Datei...", kRowAll},
    /* 754 */ {"mesage_text_151", 6, kMsgCmpDeviceMenu, 0, "Vergleichen mit Gerät", kRowAll},
    /* 755 */ {"mesage_text_152", 6, kMsgCmpRestoreMenu, 0, "Vergleichen mit Wiederherstellungspunkt", kRowAll},
    /* 756 */ {"mesage_text_153", 6, kMsgCmpCaption, 0, "Vergleich", kRowAll},
    /* 757 */ {"mesage_text_154", 6, kMsgCmpParam, 0, "Parameter", kRowAll},
    /* 758 */ {"mesage_text_155", 6, kMsgCmpWindow, 0, "Fenster", kRowAll},
    /* 759 */ {"mesage_text_156", 6, kMsgCmpFile, 0, "Datei %1", kRowAll},
    /* 760 */ {"mesage_text_157", 6, kMsgCmpDevice, 0, "Gerät", kRowAll},
    /* 761 */ {"mesage_text_158", 6, kMsgCmpRestorePoint, 0, "Wiederherstellungspunkt", kRowAll},
    /* 762 */ {"mesage_text_159", 6, kMsgCmpCountMany, 0, "%1 Parameter unterscheiden sich.", kRowAll},
    /* 763 */ {"mesage_text_160", 6, kMsgCmpCountOne, 0, "1 Parameter unterscheidet sich.", kRowAll},
    /* 764 */ {"mesage_text_161", 6, kMsgCmpEqual, 0, "Die Parametersätze sind gleich.", kRowAll},
    /* 765 */ {"mesage_text_162", 6, kMsgCmpSaveCsv, 0, "Als CSV speichern...", kRowAll},
    /* 766 */ {"mesage_text_163", 6, kMsgCmpClose, 0, "Schließen", kRowAll},
    /* 767 */ {"mesage_text_164", 6, kMsgCmpMissing, 0, "(nicht vorhanden)", kRowAll},
    /* 768 */ {"mesage_text_165", 6, kMsgCmpTopPage, 0, "Gerätedaten", kRowAll},
    /* 769 */
    {"mesage_text_166", 6, kMsgCmpNoRestorePoint, 0,
     "Für den %1 mit der Seriennummer %2 gibt es keinen Wiederherstellungspunkt. Er entsteht beim ersten Auslesen des Geräts.",
     kRowAll},
    /* 770 */
    {"mesage_text_167", 6, kMsgCmpNoSerial, 0,
     "Der Parametersatz im Fenster hat keine Seriennummer; ohne sie gibt es keinen Wiederherstellungspunkt.", kRowAll},
    /* 771 */ {"mesage_text_168", 6, kMsgCmpPage, 0, "Seite", kRowAll},
    /* 772 */ {"mesage_text_239", 6, kMsgPortHintNone, 0, "Keine seriellen Schnittstellen gefunden", kRowAll},
    /* 773 */
    {"mesage_text_240", 6, kMsgPortHintPermission, 0,
     "Keine Berechtigung für %1 – Benutzer zur Gruppe %2 hinzufügen und neu anmelden", kRowAll},
    /* 774 */
    {"mesage_text_241", 6, kMsgPortHintPermissionNoGroup, 0,
     "Keine Berechtigung für %1 – der Benutzer braucht Lese- und Schreibrecht auf die Gerätedatei", kRowAll},
    /* 775 */ {"mesage_text_242", 6, kMsgPortHintBusy, 0, "%1 wird von einem anderen Programm benutzt", kRowAll},
    /* 776 */ {"mesage_text_243", 6, kMsgPortHintBusyMany, 0, "%1 werden von anderen Programmen benutzt", kRowAll},
    /* 777 */ {"mesage_text_244", 6, kMsgPortHintMore, 0, "%1 und %2 weitere", kRowAll},
    /* 778 */ {"mesage_text_245", 6, kMsgPortItemTip, 0, "%1: %2", kRowAll},
    /* 779 */ {"mesage_text_246", 6, kMsgPortItemTipById, 0, "%1: %2 (%3)", kRowAll},
    /* 780 */ {"mesage_text_251", 6, kMsgHelpMenu, 0, "Hilfe", kRowAll},
    /* 781 */ {"mesage_text_252", 6, kMsgHelpCaption, 0, "Hilfe", kRowAll},
    /* 782 */ {"mesage_text_253", 6, kMsgHelpClose, 0, "Schließen", kRowAll},
    /* 783 */ {"mesage_text_254", 6, kMsgHelpContents, 0, "Inhalt", kRowAll},
    /* 784 */ {"mesage_text_255", 6, kMsgHelpBack, 0, "Zurück", kRowAll},
    /* 785 */ {"mesage_text_256", 6, kMsgHelpMissing, 0, "Das Handbuch ist im Programm nicht enthalten.", kRowAll},
};

// A new entry in kExtraRows also needs kExtraTextRows raised; text_row and the row index reach
// added rows only below kAllTextRows.
static_assert(std::size(kExtraRows) == kExtraTextRows, "kExtraTextRows counts the added rows");

// Copies the rows into a std::array at compile time, so lbl_tab can be constinit and is already
// filled when dynamic initialisers such as the row index read it.
constexpr std::array<t_lbl_row, kTextRows> make_table() {
  std::array<t_lbl_row, kTextRows> t{};
  for (int i = 0; i < kTextRows; ++i) t[i] = kRows[i];
  return t;
}

// The same compile-time copy for the added rows; text_row serves rows from 640 on out of the
// resulting lbl_tab_extra.
constexpr std::array<t_lbl_row, kExtraTextRows> make_extra_table() {
  std::array<t_lbl_row, kExtraTextRows> t{};
  for (int i = 0; i < kExtraTextRows; ++i) t[i] = kExtraRows[i];
  return t;
}

// Returned by text_row for a row outside both tables, so out-of-range lookups read an empty text
// instead of memory past an array. It never enters the row index, which walks only real rows.
constexpr t_lbl_row kNoRow = {"spare", tk_spare, -1, 0, "", kRowAll};

// Covers only the pack rows, the texts a language pack replaces; added rows never enter lbl_txt
// and default_text reads them straight from the table.
std::array<QString, kTextRows> default_texts() {
  std::array<QString, kTextRows> t;
  // The literals are read as UTF-8, which their umlauts and "°" need.
  for (int i = 0; i < kTextRows; ++i) t[i] = QString::fromUtf8(kRows[i].text);
  return t;
}

// The rows by key and by kind and number, in table order (the pack rows, then the added ones).
// Every control of every window is looked up by name when texts or access levels are applied,
// so these lookups go through an index instead of a walk over all rows.
struct t_row_index {
  // Each key maps to every row that carries it, in ascending order. Keys repeat: "spare" on many
  // rows, and "lbl_supv_meas_1" on rows 174 and 182 with different family masks, which
  // control_text tells apart.
  QHash<QString, std::vector<int>> by_key;
  // Only the first row per pair is kept, so a later row with the same kind and number is never
  // found by number; pack rows come first and win over added ones.
  QHash<quint64, int> first_by_number;  // (kind, number) -> first row
};

// The kind goes in the high 32 bits and the number in the low 32. Casting through quint32 keeps a
// negative number from sign-extending over the kind: kind 6 with number 2 gives
// 0x0000000600000002, kind 0 with number -1 gives 0x00000000FFFFFFFF.
quint64 number_key(int kind, int number) {
  return (static_cast<quint64>(static_cast<quint32>(kind)) << 32) | static_cast<quint32>(number);
}

// Built once, on the first call, from the constant tables; C++ runs a function-local static's
// initialisation only once, even across threads. It holds row numbers only, never texts, so it
// stays correct after a language pack replaces lbl_txt.
const t_row_index& row_index() {
  static const t_row_index index = [] {
    t_row_index x;
    // Walks pack rows before added rows, so each by_key list is ascending and first_by_number
    // favours pack rows.
    for (int i = 0; i < kAllTextRows; ++i) {
      const t_lbl_row& r = text_row(i);
      // Keys are read as Latin-1; every key in the tables is plain ASCII, which Latin-1 and UTF-8
      // read alike.
      x.by_key[QString::fromLatin1(r.key)].push_back(i);
      const quint64 k = number_key(r.kind, r.number);
      if (!x.first_by_number.contains(k)) x.first_by_number.insert(k, i);
    }
    return x;
  }();
  return index;
}

// First row of this kind and number, or -1.
int first_row_numbered(int kind, int number) { return row_index().first_by_number.value(number_key(kind, number), -1); }

// Shared by sensor names and sensor infos: a negative number gives an empty text without any
// lookup; a found text has its "|" marks expanded.
QString sensor_text(int kind, int number) {
  if (number < 0) return {};
  const int row = first_row_numbered(kind, number);
  // A number that no row of this kind carries also gives an empty string, not the unknown-text
  // marker that msg_text uses.
  return row < 0 ? QString() : expand_line_breaks(row_text(row));
}

}  // namespace

// constinit makes the compiler check that both tables are constant-initialised, so code running
// during static initialisation in any translation unit sees them filled.
constinit const std::array<t_lbl_row, kTextRows> lbl_tab = make_table();
constinit const std::array<t_lbl_row, kExtraTextRows> lbl_tab_extra = make_extra_table();

// Rows 0 to 639 come from lbl_tab and rows from 640 up to kAllTextRows from lbl_tab_extra at r -
// 640, so row 641 is lbl_tab_extra[1], "mesage_text_101". Any other row gives kNoRow.
const t_lbl_row& text_row(int r) {
  if (r >= 0 && r < kTextRows) return lbl_tab[r];
  if (r >= kTextRows && r < kAllTextRows) return lbl_tab_extra[r - kTextRows];
  return kNoRow;
}

// Pack rows give the text currently loaded (from the pack or the defaults); added rows always give
// their built-in text; rows outside the tables give an empty string through default_text.
QString row_text(int r) {
  if (r >= 0 && r < kTextRows) return lbl_txt[r];
  return default_text(r);
}

// Filled with the defaults already at load time, so a lookup before init_texts still finds text.
std::array<QString, kTextRows> lbl_txt = default_texts();

// Discards any texts taken over from a pack, so it has to run before load_language_pack, not after
// it.
void init_texts() { lbl_txt = default_texts(); }

// Returns the built-in text of any row, pack or added, read from the table rather than lbl_txt, so
// a loaded pack does not change it. The result is empty outside 0 to kAllTextRows - 1.
QString default_text(int row) {
  if (row < 0 || row >= kAllTextRows) return {};
  return QString::fromUtf8(text_row(row).text);
}

// "|" is the table's line-break mark. Each "|" becomes CR LF, and every three "|" add one more CR
// LF at the end. For example, "a|b|c|d" gives four pieces joined by CR LF plus a trailing CR LF,
// while "a|b|c" gives three pieces with no trailing break.
QString expand_line_breaks(const QString& text) {
  const qsizetype bars = text.count(QLatin1Char('|'));
  if (bars == 0) return text;
  QString out = text;
  out.replace(QLatin1Char('|'), QStringLiteral("\r\n"));
  // This is integer division: 1 or 2 marks add nothing, 3 to 5 add one CR LF, and 6 to 8 add two.
  out += QStringLiteral("\r\n").repeated(bars / 3);
  return out;
}

// Takes the first row of the message kind with number n, pack rows before added ones, so a pack
// text wins where both share a number. An unknown number gives the kUnknownTextIndex text rather
// than an empty string.
QString msg_text(int n) {
  const int row = first_row_numbered(tk_message, n);
  if (row < 0) return QString::fromLatin1(kUnknownTextIndex);
  return expand_line_breaks(row_text(row));
}

// Looks up a window caption by window number; unlike msg_text it keeps the "|" marks, and an
// unknown window gives an empty string.
QString form_caption_text(int w) {
  const int row = first_row_numbered(tk_form_caption, w);
  return row < 0 ? QString() : row_text(row);
}

// The model comes from model_index(), not from the image passed in; the image supplies only the
// stored text at kParamBase + 115 and, for vaq models, the sensor code. Sensors flagged physical
// in sensor_tab also use the stored text; other sensors use the fixed unit of their sensor_tab
// entry.
QString phys_unit_text(const reg_image& image) {
  const int model = model_index();
  if (!is_vaq(model)) return unpack_shown_text(image, kParamBase + 115, 8);
  const int s = sensor_code_of(image);
  if (sensor_tab[s].physical) return unpack_shown_text(image, kParamBase + 115, 8);
  return QString::fromUtf8(sensor_tab[s].unit);
}

// Returns the caption or hint of a named control in window w. It picks the first row with this key
// whose hint kind matches the role, whose number equals w, and whose family mask row_excluded lets
// through. A key with two variants, such as "lbl_supv_meas_1" on rows 174 and 182, thus gives at
// most the one that passes. Some kinds are computed from device state instead of read from the
// table, and every result goes through expand_line_breaks.
QString control_text(const QString& name, text_role role, int w) {
  const bool hint = role == text_role::hint;
  int row = -1;
  // rows_with_key lists rows in table order, so the first acceptable row wins and later ones are
  // never examined.
  for (const int i : rows_with_key(name)) {
    const t_lbl_row& r = text_row(i);
    // Hint rows answer only the hint role and other rows only the other roles, so a caption and
    // its hint can share a key and window number.
    if ((r.kind == tk_hint) == hint && r.number == w && !row_excluded(r.family_mask)) {
      row = i;
      break;
    }
  }
  // With no matching row the result is empty, even for the computed unit kinds.
  if (row < 0) return {};
  QString raw;
  // The kind is read from the chosen row; the unit kinds ignore the row's text entirely, so a pack
  // cannot change them.
  switch (text_row(row).kind) {
    case tk_phys_unit:
      // Uses the global register image dev_regs, so this label follows the stored unit text and
      // sensor code held there.
      raw = phys_unit_text(dev_regs);
      break;
    case tk_input_unit: {
      const int model = model_index();
      // Vaq models take the unit of the sensor_tab entry for sensor_code(0); other models take the
      // input unit of their dev_tab entry.
      raw = is_vaq(model) ? QString::fromUtf8(sensor_tab[sensor_code(0)].unit)
                          : QString::fromUtf8(dev_tab[model].in_unit);
      break;
    }
    case tk_output_unit:
      raw = common_setup.aout_mode == 0 ? QStringLiteral("mA") : QStringLiteral("V");
      break;
    case tk_th_cal_unit:
      // Register 30 is read through the same clamp as the calibration uses it.
      raw = sensor_code_reg(30) == 20 ? QStringLiteral("mV") : QStringLiteral("°C");
      break;
    default:
      // All other kinds show the row's text, which for pack rows comes from the loaded pack.
      raw = row_text(row);
      break;
  }
  // Unit texts pass through the expansion as well; text without "|" comes back unchanged.
  return expand_line_breaks(raw);
}

// Names sensor code s under the model that model_index() currently gives.
QString sensor_name_text(int s) { return sensor_text(tk_sensor_name, sensor_name_number(model_index(), s)); }

// Same lookup, for a model supplied by the caller instead of model_index().
QString sensor_name_text(int model, int s) { return sensor_text(tk_sensor_name, sensor_name_number(model, s)); }

// Gives the info text for sensor code s of the current model; like the names, it is empty when
// sensor_hint_number gives a negative number or no row carries the number.
QString sensor_info_text(int s) { return sensor_text(tk_sensor_info, sensor_hint_number(model_index(), s)); }

// Scans every row. When several rows share one of these kinds the last one wins, and a kind no row
// has leaves its field as t_app_texts starts it. Pack rows give the loaded pack's text.
t_app_texts app_texts() {
  t_app_texts t;
  for (int i = 0; i < kAllTextRows; ++i) {
    if (text_row(i).kind == tk_app_title) t.title = row_text(i);
    if (text_row(i).kind == tk_work_dir) t.work_dir = row_text(i);
  }
  return t;
}

namespace {
// Holds the title set by apply_app_texts; until that first call, application_title returns the
// initial "Korvalis8".
QString& app_title_store() {
  static QString title = QStringLiteral("Korvalis8");
  return title;
}
}  // namespace

// Copies the title and work-directory texts out of the table, so it must run after the language
// pack is loaded for a pack's texts to count. Empty texts are taken as they are: the title then
// reads empty, and the work_dir argument is set empty.
void apply_app_texts(QString& work_dir) {
  const t_app_texts t = app_texts();
  app_title_store() = t.title;
  work_dir = t.work_dir;
}

QString application_title() { return app_title_store(); }

// The returned reference points into the static index, or to a static empty vector for an unknown
// key, so it stays valid for the whole run. Keys match case-sensitively.
const std::vector<int>& rows_with_key(const QString& key) {
  static const std::vector<int> none;
  const auto& index = row_index().by_key;
  const auto it = index.constFind(key);
  return it == index.cend() ? none : *it;
}

// Returns the lowest row with the key, or -1; for a repeated key this is its first row, e.g.
// "spare" gives row 6.
int find_text_row(const QString& key) {
  const std::vector<int>& rows = rows_with_key(key);
  return rows.empty() ? -1 : rows.front();
}

// Only CR LF pairs become LF; a lone CR or a lone LF stays as it is.
QString display_caption(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}

// Splits an expanded item text at CR LF only, consuming its by-value copy. Empty text gives an
// empty list. A CR LF at the very end adds no empty item, but one between two others does: "a", CR
// LF, CR LF, "b" gives "a", "", "b".
QStringList split_item_list(QString items) {
  QStringList out;
  while (!items.isEmpty()) {
    const qsizetype pos = items.indexOf(QStringLiteral("\r\n"));
    // With no further CR LF, the rest, including any lone CR or LF, becomes the last item.
    if (pos < 0) {
      out.append(items);
      items.clear();
    } else {
      out.append(items.left(pos));
      items.remove(0, pos + 2);
    }
  }
  return out;
}

}  // namespace kvl
