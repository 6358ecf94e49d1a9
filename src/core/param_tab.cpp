#include "core/param_tab.h"

#include <QHash>
#include <QLatin1String>
#include <algorithm>
#include <bit>
#include <vector>

namespace kvl {

// Columns: name, kind, limit source, decimals, min, max, register, limit register low,
// second mask, mask, family, access level. Comment: row number and meaning.
const std::array<t_param_row, kParamRowCount> param_tab{{
    // Input, qor and kyr (tab_inp_qor)
    {"txt_qor_meas_beg", 0, 0, 3, 0, 21000, 97, 0, 0, 0, kRowQor, 2},  //   1 measuring range begin, mA
    {"txt_qor_meas_beg", 0, 6, -6, 0, 0, 97, 0, 0, 0, kRowKyr, 2},  //   2 measuring range begin
    {"txt_qor_meas_end", 0, 0, 3, 0, 21000, 98, 0, 0, 0, kRowQor, 2},  //   3 measuring range end, mA
    {"txt_qor_meas_end", 0, 6, -6, 0, 0, 98, 0, 0, 0, kRowKyr, 2},  //   4 measuring range end
    {"txt_qor_meas_filt", 0, 0, 1, 0, 999, 100, 0, 0, 0, kRowNotVaq, 2},  //   5 filter time, s
    {"chk_qor_meas_sqr", 7, 0, 1, 0, 1, 108, 0, 0, 0x2, kRowNotVaq, 2},  //   6 square-root the input signal
    {"txt_qor_lim_min", 0, 0, 3, 0, 22500, 72, 0, 0, 0, kRowQor, 2},  //   7 supervision MIN value, mA
    {"txt_qor_lim_min", 0, 6, -6, 0, 0, 72, 0, 0, 0, kRowKyr, 2},  //   8 supervision MIN value
    {"txt_qor_lim_max", 0, 0, 3, 0, 22500, 73, 0, 0, 0, kRowQor, 2},  //   9 supervision MAX value, mA
    {"txt_qor_lim_max", 0, 6, -6, 0, 0, 73, 0, 0, 0, kRowKyr, 2},  //  10 supervision MAX value
    {"txt_qor_phys_unit", 4, 0, 8, 0, 0, 115, 0, 0, 0, kRowNotVaq, 2},  //  11 physical unit text
    {"cmb_qor_phys_decp", 0, 0, 0, 0, 3, 82, 0, 0, 0, kRowNotVaq, 2},  //  12 decimal places of the physical display
    {"txt_qor_phys_beg", 0, 0, -1, -30000, 30000, 80, 0, 0, 0, kRowNotVaq, 2},  //  13 physical range begin
    {"txt_qor_phys_end", 0, 0, -1, -30000, 30000, 81, 0, 0, 0, kRowNotVaq, 2},  //  14 physical range end
    // Input, vaq (tab_inp_vaq)
    {"cmb_sens_type", 0, 0, 0, 0, 21, 99, 0, 0, 0, kRowVaq, 2},  //  15 sensor type code
    {"txt_vaq_meas_beg", 0, 2, -3, 0, 0, 97, 0, 0, 0, kRowVaq, 2},  //  16 measuring range begin
    {"txt_vaq_meas_end", 0, 2, -3, 0, 0, 98, 0, 0, 0, kRowVaq, 2},  //  17 measuring range end
    {"txt_vaq_meas_filt", 0, 0, 1, 0, 999, 100, 0, 0, 0, kRowVaq, 2},  //  18 filter time, s
    {"txt_vaq_lead", 0, 0, 1, 0, 1000, 74, 0, 0, 0, kRowVaq, 2},  //  19 lead resistance, Ohm
    {"txt_vaq_phys_unit", 4, 0, 8, 0, 0, 115, 0, 0, 0, kRowVaq, 2},  //  20 physical unit text
    {"cmb_vaq_phys_decp", 0, 0, 0, 0, 3, 82, 0, 0, 0, kRowVaq, 2},  //  21 decimal places of the physical display
    {"txt_vaq_phys_beg", 0, 0, -2, -30000, 30000, 80, 0, 0, 0, kRowVaq, 2},  //  22 physical range begin
    {"txt_vaq_phys_end", 0, 0, -2, -30000, 30000, 81, 0, 0, 0, kRowVaq, 2},  //  23 physical range end
    {"txt_vaq_lim_min", 0, 0, -2, -30000, 30000, 72, 0, 0, 0, kRowVaq, 2},  //  24 range limit MIN (physical)
    {"txt_vaq_lim_max", 0, 0, -2, -30000, 30000, 73, 0, 0, 0, kRowVaq, 2},  //  25 range limit MAX (physical)
    // Output, all families
    {"txt_aout_rng_beg", 1, 0, 1, 0, 220, 105, 0, 0, 0, kRowAll, 2},  //  26 output range begin
    {"txt_aout_rng_end", 1, 0, 1, 0, 220, 106, 0, 0, 0, kRowAll, 2},  //  27 output range end
    {"txt_aout_filt", 0, 0, 1, 0, 99, 107, 0, 0, 0, kRowAll, 2},  //  28 output filter, s
    {"chk_aout_sqr", 7, 0, 1, 0, 1, 108, 0, 0, 0x1, kRowAll, 2},  //  29 square-root the output signal
    {"txt_aout_lim_min", 1, 0, 1, 0, 220, 103, 0, 0, 0, kRowAll, 2},  //  30 output MIN limitation
    {"txt_aout_lim_max", 1, 0, 1, 0, 220, 104, 0, 0, 0, kRowAll, 2},  //  31 output MAX limitation
    {"txt_aout_err", 1, 0, 1, 0, 220, 102, 0, 0, 0, kRowAll, 2},  //  32 output alarm value
    // Alarms 1 to 4, gradient window
    {"txt_al1_val", 0, 3, -4, 0, 0, 109, 0, 0, 0, kRowAll, 2},  //  33 alarm value
    {"txt_al1_hyst", 0, 0, 1, 0, 999, 88, 0, 0, 0, kRowAll, 2},  //  34 hysteresis, %
    {"txt_al1_del", 0, 0, 1, 0, 99, 92, 0, 0, 0, kRowAll, 2},  //  35 delay, s
    {"cmb_al1_typ", 0, 0, 0, 0, 3, 83, 0, 0, 0x3, kRowAll, 2},  //  36 alarm type
    {"cmb_al1_fun", 0, 0, 0, 0, 3, 83, 0, 0, 0xC, kRowAll, 2},  //  37 alarm function
    {"txt_al2_val", 0, 3, -4, 0, 0, 110, 0, 0, 0, kRowAll, 2},  //  38 alarm value
    {"txt_al2_hyst", 0, 0, 1, 0, 999, 89, 0, 0, 0, kRowAll, 2},  //  39 hysteresis, %
    {"txt_al2_del", 0, 0, 1, 0, 99, 93, 0, 0, 0, kRowAll, 2},  //  40 delay, s
    {"cmb_al2_typ", 0, 0, 0, 0, 3, 84, 0, 0, 0x3, kRowAll, 2},  //  41 alarm type
    {"cmb_al2_fun", 0, 0, 0, 0, 3, 84, 0, 0, 0xC, kRowAll, 2},  //  42 alarm function
    {"txt_al3_val", 0, 3, -4, 0, 0, 111, 0, 0, 0, kRowAll, 2},  //  43 alarm value
    {"txt_al3_hyst", 0, 0, 1, 0, 999, 90, 0, 0, 0, kRowAll, 2},  //  44 hysteresis, %
    {"txt_al3_del", 0, 0, 1, 0, 99, 94, 0, 0, 0, kRowAll, 2},  //  45 delay, s
    {"cmb_al3_typ", 0, 0, 0, 0, 3, 85, 0, 0, 0x3, kRowAll, 2},  //  46 alarm type
    {"cmb_al3_fun", 0, 0, 0, 0, 3, 85, 0, 0, 0xC, kRowAll, 2},  //  47 alarm function
    {"txt_al4_val", 0, 3, -4, 0, 0, 112, 0, 0, 0, kRowAll, 2},  //  48 alarm value
    {"txt_al4_hyst", 0, 0, 1, 0, 999, 91, 0, 0, 0, kRowAll, 2},  //  49 hysteresis, %
    {"txt_al4_del", 0, 0, 1, 0, 99, 95, 0, 0, 0, kRowAll, 2},  //  50 delay, s
    {"cmb_al4_typ", 0, 0, 0, 0, 3, 86, 0, 0, 0x3, kRowAll, 2},  //  51 alarm type
    {"cmb_al4_fun", 0, 0, 0, 0, 3, 86, 0, 0, 0xC, kRowAll, 2},  //  52 alarm function
    {"txt_grad_win", 0, 0, 0, 1, 9999, 78, 0, 0, 0, kRowAll, 2},  //  53 gradient alarm time window, s
    // Supervision and reaction on errors, vaq
    {"txt_supv_meas_1", 0, 0, 1, 2, 50, 77, 0, 0, 0, kRowVaq, 2},  //  54 tolerance, thermocouple and mV input, mV
    {"txt_supv_meas_2", 0, 0, 1, 2, 50, 79, 0, 0, 0, kRowVaq,
     2},  //  55 tolerance, resistance input, % of sensor current
    {"txt_supv_meas_3", 0, 0, 1, 2, 50, 76, 0, 0, 0, kRowVaq, 2},  //  56 tolerance, analog output, % of nominal
    {"txt_supv_meas_4", 0, 0, 2, 2, 200, 128, 0, 0, 0, kRowVaq, 2},  //  57 thermocouple sensor/line break, kOhm
    {"cmb_aout_act1", 2, 0, 0, 0, 0, 75, 0, 0, 0x40, kRowVaq, 2},  //  58 output reaction to error source 1
    {"cmb_aout_act2", 2, 0, 0, 0, 0, 75, 0, 0, 0x10, kRowVaq, 2},  //  59 output reaction to error source 2
    {"cmb_aout_act3", 2, 0, 0, 0, 0, 75, 0, 0, 0x8, kRowVaq, 2},  //  60 output reaction to error source 3
    {"cmb_aout_act4", 2, 0, 0, 0, 0, 75, 0, 0, 0x20, kRowVaq, 2},  //  61 output reaction to error source 4
    {"cmb_aout_act5", 2, 0, 0, 0, 0, 75, 0, 0, 0x100, kRowVaq, 2},  //  62 output reaction to error source 5
    {"cmb_aout_act6", 2, 0, 0, 0, 0, 75, 0, 0, 0x287, kRowVaq, 2},  //  63 output reaction to error source 6
    {"cmb_rel1_act1", 3, 0, 0, 0, 70, 83, 0, 0x1000, 0x40, kRowVaq, 2},  //  64 relay 1 reaction to error source 1
    {"cmb_rel1_act2", 3, 0, 0, 0, 70, 83, 0, 0x400, 0x10, kRowVaq, 2},  //  65 relay 1 reaction to error source 2
    {"cmb_rel1_act3", 3, 0, 0, 0, 70, 83, 0, 0x200, 0x8, kRowVaq, 2},  //  66 relay 1 reaction to error source 3
    {"cmb_rel1_act4", 3, 0, 0, 0, 70, 83, 0, 0x800, 0x20, kRowVaq, 2},  //  67 relay 1 reaction to error source 4
    {"cmb_rel1_act5", 3, 0, 0, 0, 70, 83, 0, 0x4000, 0x100, kRowVaq, 2},  //  68 relay 1 reaction to error source 5
    {"cmb_rel1_act6", 3, 0, 0, 0, 70, 83, 0, 0xA1C0, 0x287, kRowVaq, 2},  //  69 relay 1 reaction to error source 6
    {"cmb_rel2_act1", 3, 0, 0, 0, 96, 84, 0, 0x1000, 0x40, kRowVaq, 2},  //  70 relay 2 reaction to error source 1
    {"cmb_rel2_act2", 3, 0, 0, 0, 96, 84, 0, 0x400, 0x10, kRowVaq, 2},  //  71 relay 2 reaction to error source 2
    {"cmb_rel2_act3", 3, 0, 0, 0, 96, 84, 0, 0x200, 0x8, kRowVaq, 2},  //  72 relay 2 reaction to error source 3
    {"cmb_rel2_act4", 3, 0, 0, 0, 96, 84, 0, 0x800, 0x20, kRowVaq, 2},  //  73 relay 2 reaction to error source 4
    {"cmb_rel2_act5", 3, 0, 0, 0, 96, 84, 0, 0x4000, 0x100, kRowVaq, 2},  //  74 relay 2 reaction to error source 5
    {"cmb_rel2_act6", 3, 0, 0, 0, 96, 84, 0, 0xA1C0, 0x287, kRowVaq, 2},  //  75 relay 2 reaction to error source 6
    {"cmb_rel3_act1", 3, 0, 0, 0, 114, 85, 0, 0x1000, 0x40, kRowVaq, 2},  //  76 relay 3 reaction to error source 1
    {"cmb_rel3_act2", 3, 0, 0, 0, 114, 85, 0, 0x400, 0x10, kRowVaq, 2},  //  77 relay 3 reaction to error source 2
    {"cmb_rel3_act3", 3, 0, 0, 0, 114, 85, 0, 0x200, 0x8, kRowVaq, 2},  //  78 relay 3 reaction to error source 3
    {"cmb_rel3_act4", 3, 0, 0, 0, 114, 85, 0, 0x800, 0x20, kRowVaq, 2},  //  79 relay 3 reaction to error source 4
    {"cmb_rel3_act5", 3, 0, 0, 0, 114, 85, 0, 0x4000, 0x100, kRowVaq, 2},  //  80 relay 3 reaction to error source 5
    {"cmb_rel3_act6", 3, 0, 0, 0, 114, 85, 0, 0xA1C0, 0x287, kRowVaq, 2},  //  81 relay 3 reaction to error source 6
    {"cmb_rel4_act1", 3, 0, 0, 0, 127, 86, 0, 0x1000, 0x40, kRowVaq, 2},  //  82 relay 4 reaction to error source 1
    {"cmb_rel4_act2", 3, 0, 0, 0, 127, 86, 0, 0x400, 0x10, kRowVaq, 2},  //  83 relay 4 reaction to error source 2
    {"cmb_rel4_act3", 3, 0, 0, 0, 127, 86, 0, 0x200, 0x8, kRowVaq, 2},  //  84 relay 4 reaction to error source 3
    {"cmb_rel4_act4", 3, 0, 0, 0, 127, 86, 0, 0x800, 0x20, kRowVaq, 2},  //  85 relay 4 reaction to error source 4
    {"cmb_rel4_act5", 3, 0, 0, 0, 127, 86, 0, 0x4000, 0x100, kRowVaq, 2},  //  86 relay 4 reaction to error source 5
    {"cmb_rel4_act6", 3, 0, 0, 0, 127, 86, 0, 0xA1C0, 0x287, kRowVaq, 2},  //  87 relay 4 reaction to error source 6
    // Supervision and reaction on errors, qor and kyr
    {"txt_supv_meas_1", 0, 0, 1, 2, 50, 74, 0, 0, 0, kRowNotVaq, 2},  //  88 tolerance, input signal, % of range
    {"txt_supv_meas_2", 0, 0, 1, 2, 50, 76, 0, 0, 0, kRowNotVaq, 2},  //  89 tolerance, output signal, % of nominal
    {"cmb_aout_act1", 2, 0, 0, 0, 0, 75, 0, 0, 0x8, kRowNotVaq, 2},  //  90 output reaction to error source 1
    {"cmb_aout_act2", 2, 0, 0, 0, 0, 75, 0, 0, 0x10, kRowNotVaq, 2},  //  91 output reaction to error source 2
    {"cmb_aout_act3", 2, 0, 0, 0, 0, 75, 0, 0, 0x20, kRowNotVaq, 2},  //  92 output reaction to error source 3
    {"cmb_aout_act4", 2, 0, 0, 0, 0, 75, 0, 0, 0x40, kRowNotVaq, 2},  //  93 output reaction to error source 4
    {"cmb_aout_act5", 2, 0, 0, 0, 0, 75, 0, 0, 0x400, kRowNotVaq, 2},  //  94 output reaction to error source 5
    {"cmb_aout_act6", 2, 0, 0, 0, 0, 75, 0, 0, 0x100, kRowNotVaq, 2},  //  95 output reaction to error source 6
    {"cmb_aout_act7", 2, 0, 0, 0, 0, 75, 0, 0, 0x287, kRowNotVaq, 2},  //  96 output reaction to error source 7
    {"cmb_rel1_act1", 3, 0, 0, 0, 79, 83, 0, 0x200, 0x10, kRowNotVaq, 2},  //  97 relay 1 reaction to error source 1
    {"cmb_rel1_act2", 3, 0, 0, 0, 79, 83, 0, 0x400, 0x20, kRowNotVaq, 2},  //  98 relay 1 reaction to error source 2
    {"cmb_rel1_act3", 3, 0, 0, 0, 79, 83, 0, 0x800, 0x40, kRowNotVaq, 2},  //  99 relay 1 reaction to error source 3
    {"cmb_rel1_act4", 3, 0, 0, 0, 79, 83, 0, 0x1000, 0x80, kRowNotVaq, 2},  // 100 relay 1 reaction to error source 4
    {"cmb_rel1_act5", 3, 0, 0, 0, 79, 79, 0, 0x1, 0x800, kRowNotVaq, 2},  // 101 relay 1 reaction to error source 5
    {"cmb_rel1_act6", 3, 0, 0, 0, 79, 83, 0, 0x4000, 0x200, kRowNotVaq, 2},  // 102 relay 1 reaction to error source 6
    {"cmb_rel1_act7", 3, 0, 0, 0, 79, 83, 0, 0xA1C0, 0x50E, kRowNotVaq, 2},  // 103 relay 1 reaction to error source 7
    {"cmb_rel2_act1", 3, 0, 0, 0, 87, 84, 0, 0x200, 0x10, kRowNotVaq, 2},  // 104 relay 2 reaction to error source 1
    {"cmb_rel2_act2", 3, 0, 0, 0, 87, 84, 0, 0x400, 0x20, kRowNotVaq, 2},  // 105 relay 2 reaction to error source 2
    {"cmb_rel2_act3", 3, 0, 0, 0, 87, 84, 0, 0x800, 0x40, kRowNotVaq, 2},  // 106 relay 2 reaction to error source 3
    {"cmb_rel2_act4", 3, 0, 0, 0, 87, 84, 0, 0x1000, 0x80, kRowNotVaq, 2},  // 107 relay 2 reaction to error source 4
    {"cmb_rel2_act5", 3, 0, 0, 0, 87, 87, 0, 0x1, 0x800, kRowNotVaq, 2},  // 108 relay 2 reaction to error source 5
    {"cmb_rel2_act6", 3, 0, 0, 0, 87, 84, 0, 0x4000, 0x200, kRowNotVaq, 2},  // 109 relay 2 reaction to error source 6
    {"cmb_rel2_act7", 3, 0, 0, 0, 87, 84, 0, 0xA1C0, 0x50E, kRowNotVaq, 2},  // 110 relay 2 reaction to error source 7
    {"cmb_rel3_act1", 3, 0, 0, 0, 96, 85, 0, 0x200, 0x10, kRowNotVaq, 2},  // 111 relay 3 reaction to error source 1
    {"cmb_rel3_act2", 3, 0, 0, 0, 96, 85, 0, 0x400, 0x20, kRowNotVaq, 2},  // 112 relay 3 reaction to error source 2
    {"cmb_rel3_act3", 3, 0, 0, 0, 96, 85, 0, 0x800, 0x40, kRowNotVaq, 2},  // 113 relay 3 reaction to error source 3
    {"cmb_rel3_act4", 3, 0, 0, 0, 96, 85, 0, 0x1000, 0x80, kRowNotVaq, 2},  // 114 relay 3 reaction to error source 4
    {"cmb_rel3_act5", 3, 0, 0, 0, 96, 96, 0, 0x1, 0x800, kRowNotVaq, 2},  // 115 relay 3 reaction to error source 5
    {"cmb_rel3_act6", 3, 0, 0, 0, 96, 85, 0, 0x4000, 0x200, kRowNotVaq, 2},  // 116 relay 3 reaction to error source 6
    {"cmb_rel3_act7", 3, 0, 0, 0, 96, 85, 0, 0xA1C0, 0x50E, kRowNotVaq, 2},  // 117 relay 3 reaction to error source 7
    {"cmb_rel4_act1", 3, 0, 0, 0, 101, 86, 0, 0x200, 0x10, kRowNotVaq, 2},  // 118 relay 4 reaction to error source 1
    {"cmb_rel4_act2", 3, 0, 0, 0, 101, 86, 0, 0x400, 0x20, kRowNotVaq, 2},  // 119 relay 4 reaction to error source 2
    {"cmb_rel4_act3", 3, 0, 0, 0, 101, 86, 0, 0x800, 0x40, kRowNotVaq, 2},  // 120 relay 4 reaction to error source 3
    {"cmb_rel4_act4", 3, 0, 0, 0, 101, 86, 0, 0x1000, 0x80, kRowNotVaq, 2},  // 121 relay 4 reaction to error source 4
    {"cmb_rel4_act5", 3, 0, 0, 0, 101, 101, 0, 0x1, 0x800, kRowNotVaq, 2},  // 122 relay 4 reaction to error source 5
    {"cmb_rel4_act6", 3, 0, 0, 0, 101, 86, 0, 0x4000, 0x200, kRowNotVaq, 2},  // 123 relay 4 reaction to error source 6
    {"cmb_rel4_act7", 3, 0, 0, 0, 101, 86, 0, 0xA1C0, 0x50E, kRowNotVaq, 2},  // 124 relay 4 reaction to error source 7
    // Service and calibration
    {"chk_blink_on_mem", 7, 0, 1, 0, 1, 113, 0, 0, 0x80, kRowAll, 2},  // 125 no blinking on error memory
    {"cmb_stype_pt100", 5, 0, 0, 0, 2, 0, 0, 0, 0, kRowVaq, 3},  // 126 Pt100 calibration sensor
    {"txt_cal1_pt100", 0, 4, 0, 0, 0, 5, 0, 0, 0, kRowVaq, 3},  // 127 Pt100 calibration point 1, °C
    {"txt_cal2_pt100", 0, 4, 0, 0, 0, 6, 0, 0, 0, kRowVaq, 3},  // 128 Pt100 calibration point 2, °C
    {"gag_cal1_pt100", 0, 0, 0, 0, 8000000, 1, 0, 0, 0, kRowVaq, 1},  // 129 raw reading point 1 (registers 1, 2)
    {"gag_cal2_pt100", 0, 0, 0, 0, 8000000, 3, 0, 0, 0, kRowVaq, 1},  // 130 raw reading point 2 (registers 3, 4)
    {"txt_cal_lead", 0, 0, 2, 0, 10000, 71, 0, 0, 0, kRowVaq, 3},  // 131 cold-junction sensor offset, Ohm
    {"txt_cal_filt", 0, 0, 0, 0, 999, 101, 0, 0, 0, kRowVaq, 3},  // 132 calibration filter value
    {"cmb_stype_th", 6, 0, 0, 0, 9, 30, 0, 0, 0, kRowVaq, 3},  // 133 thermocouple/mV calibration sensor
    {"txt_cal1_th", 0, 5, -5, 0, 0, 35, 0, 0, 0, kRowVaq, 3},  // 134 thermocouple calibration point 1
    {"txt_cal2_th", 0, 5, -5, 0, 0, 36, 0, 0, 0, kRowVaq, 3},  // 135 thermocouple calibration point 2
    {"gag_cal1_th", 0, 0, 0, 0, 8000000, 31, 0, 0, 0, kRowVaq, 1},  // 136 raw reading (registers 31, 32)
    {"gag_cal2_th", 0, 0, 0, 0, 8000000, 33, 0, 0, 0, kRowVaq, 1},  // 137 raw reading (registers 33, 34)
    {"txt_cal1_r600", 0, 0, 1, 0, 6000, 13, 0, 0, 0, kRowVaq, 3},  // 138 600 Ohm calibration point 1
    {"txt_cal2_r600", 0, 0, 1, 0, 6000, 14, 0, 0, 0, kRowVaq, 3},  // 139 600 Ohm calibration point 2
    {"txt_cal1_r5000", 0, 0, 0, 0, 5000, 19, 0, 0, 0, kRowVaq, 3},  // 140 5000 Ohm calibration point 1
    {"txt_cal2_r5000", 0, 0, 0, 0, 5000, 20, 0, 0, 0, kRowVaq, 3},  // 141 5000 Ohm calibration point 2
    {"txt_cal1_curr", 0, 0, 3, 0, 20000, 43, 0, 0, 0, kRowVaq, 3},  // 142 current calibration point 1, mA
    {"txt_cal2_curr", 0, 0, 3, 0, 20000, 44, 0, 0, 0, kRowVaq, 3},  // 143 current calibration point 2, mA
    {"txt_cal1_volt", 0, 0, 3, 0, 10000, 49, 0, 0, 0, kRowVaq, 3},  // 144 voltage calibration point 1, V
    {"txt_cal2_volt", 0, 0, 3, 0, 10000, 50, 0, 0, 0, kRowVaq, 3},  // 145 voltage calibration point 2, V
    {"gag_cal1_r600", 0, 0, 0, 0, 8000000, 9, 0, 0, 0, kRowVaq, 1},  // 146 raw reading (registers 9, 10)
    {"gag_cal2_r600", 0, 0, 0, 0, 8000000, 11, 0, 0, 0, kRowVaq, 1},  // 147 raw reading (registers 11, 12)
    {"gag_cal1_r5000", 0, 0, 0, 0, 8000000, 15, 0, 0, 0, kRowVaq, 1},  // 148 raw reading (registers 15, 16)
    {"gag_cal2_r5000", 0, 0, 0, 0, 8000000, 17, 0, 0, 0, kRowVaq, 1},  // 149 raw reading (registers 17, 18)
    {"gag_cal1_curr", 0, 0, 0, 0, 8000000, 39, 0, 0, 0, kRowVaq, 1},  // 150 raw reading (registers 39, 40)
    {"gag_cal2_curr", 0, 0, 0, 0, 8000000, 41, 0, 0, 0, kRowVaq, 1},  // 151 raw reading (registers 41, 42)
    {"gag_cal1_volt", 0, 0, 0, 0, 8000000, 45, 0, 0, 0, kRowVaq, 1},  // 152 raw reading (registers 45, 46)
    {"gag_cal2_volt", 0, 0, 0, 0, 8000000, 47, 0, 0, 0, kRowVaq, 1},  // 153 raw reading (registers 47, 48)
    {"txt_cal1_qor", 0, 0, 3, 2000, 20000, 43, 0, 0, 0, kRowQor, 3},  // 154 input calibration point 1, mA
    {"txt_cal1_qor", 0, 6, -6, 0, 0, 43, 0, 0, 0, kRowKyr, 3},  // 155 input calibration point 1
    {"txt_cal2_qor", 0, 0, 3, 2000, 20000, 44, 0, 0, 0, kRowQor, 3},  // 156 input calibration point 2, mA
    {"txt_cal2_qor", 0, 6, -6, 0, 0, 44, 0, 0, 0, kRowKyr, 3},  // 157 input calibration point 2
    {"gag_cal1_qor", 0, 0, 1, 0, 32767, 0, 0, 0, 0, kRowNotVaq, 1},  // 158 raw reading point 1 (register 0)
    {"gag_cal2_qor", 0, 0, 1, 0, 32767, 1, 0, 0, 0, kRowNotVaq, 1},  // 159 raw reading point 2 (register 1)
    {"gag_cal_isupl", 0, 0, 1, 0, 255, 6, 0, 0, 0, kRowNotVaq, 1},  // 160 supply-circuit calibration (register 6)
    {"scr_cal_4ma", 0, 0, 0, 0, 0, 57, 0, 0, 0, kRowAll, 3},  // 161 output trim at 4 mA
    {"scr_cal_20ma", 0, 0, 0, 0, 0, 58, 0, 0, 0, kRowAll, 3},  // 162 output trim at 20 mA
    {"scr_cal_2v", 0, 0, 0, 0, 0, 51, 0, 0, 0, kRowAll, 3},  // 163 output trim at 2 V
    {"scr_cal_10v", 0, 0, 0, 0, 0, 52, 0, 0, 0, kRowAll, 3},  // 164 output trim at 10 V
    // Identification
    {"txt_dev_sernum", 4, 0, 8, 0, 0, 123, 0, 0, 0, kRowAll, 2},  // 165 serial number (registers 123 to 126)
    {"txt_dev_tag", 4, 0, 8, 0, 0, 119, 0, 0, 0, kRowAll, 2},  // 166 tag number (registers 119 to 122)
    {"cmb_dev_addr", 0, 0, 1, 0, 3, 113, 0, 0, 0xFF00, kRowAll, 2},  // 167 device Modbus address, items "1" to "247"
}};

// ---------------------------------------------------------------------------
// Lookups

namespace {

// Rows of each control name in table order. The lookups by name run for every control of the
// window whenever values, access levels or the model change, so they go through this index
// instead of a walk over the whole table.
const QHash<QString, std::vector<int>>& rows_by_name() {
  static const QHash<QString, std::vector<int>> index = [] {
    QHash<QString, std::vector<int>> x;
    for (int i = 0; i < static_cast<int>(param_tab.size()); ++i)
      x[QString::fromLatin1(param_tab[static_cast<std::size_t>(i)].name)].push_back(i);
    return x;
  }();
  return index;
}

const std::vector<int>* rows_named(QStringView name) {
  const auto& index = rows_by_name();
  const auto it = index.constFind(name.toString());
  return it == index.cend() ? nullptr : &*it;
}

}  // namespace

const t_param_row* find_param_row_for(QStringView name, int model) {
  if (const std::vector<int>* rows = rows_named(name))
    for (const int i : *rows) {
      const t_param_row& row = param_tab[static_cast<std::size_t>(i)];
      if (!row_excluded_for(row.family, model)) return &row;
    }
  return nullptr;
}

const t_param_row* find_param_row(QStringView name) { return find_param_row_for(name, model_index()); }

int param_row_index(const t_param_row& row) { return static_cast<int>(&row - param_tab.data()); }

int param_access_level(QStringView name) {
  const std::vector<int>* rows = rows_named(name);
  return rows ? param_tab[static_cast<std::size_t>(rows->front())].acc_level : 0;
}

bool access_enabled(int level) {
  if (!common_setup.cfg_loaded) return false;
  switch (common_setup.acc_level) {
    case 2:
      return true;
    case 1:
      return level <= 2;
    default:
      return level <= 1;
  }
}

// ---------------------------------------------------------------------------
// Decimals and limits

namespace {

std::int32_t param_reg(int r) { return reg_low16(dev_regs[kParamBase + r]); }

// Register 82: decimal places of the physical display, one of the four list choices.
int phys_decp() { return std::clamp(param_reg(82), 0, 3); }

bool input_is_physical() { return sensor_tab[sensor_code(0)].physical; }

t_param_limits from_sensor(int model, int code) {
  const t_raw_limits l = sensor_limits(model, code);
  return {l.min, l.max};
}

}  // namespace

int get_decp(const t_param_row& row) {
  switch (row.decp) {
    case dc_phys_qor:
    case dc_phys_vaq:
      return phys_decp();
    case dc_sensor:
      return sensor_tab[sensor_code(0)].decp;
    case dc_alarm:
      if (!is_vaq(model_index()) || input_is_physical()) return phys_decp();
      return sensor_tab[sensor_code(0)].decp;
    case dc_th_cal:
      return sensor_tab[sensor_code_reg(30)].decp;
    case dc_kyr:
      return std::max(dev_tab[model_index()].kyr_decp, 0);
    default:
      return std::max(row.decp, 0);
  }
}

t_param_limits param_limits(const t_param_row& row) {
  const int model = model_index();
  switch (row.lim_src) {
    case ls_row:
      return {row.min_val, row.max_val};
    case ls_registers: {
      const auto hi = static_cast<int>(row.mask2);
      if (row.lim_reg_lo < 0 || row.lim_reg_lo >= kMaxParamRegs || hi < 0 || hi >= kMaxParamRegs) return {};
      return {param_reg(row.lim_reg_lo), param_reg(hi)};
    }
    case ls_sensor:
      return from_sensor(model, sensor_code(0));
    case ls_alarm:
      if (!is_vaq(model) || input_is_physical()) {
        const std::int32_t a = param_reg(80), b = param_reg(81);
        return {std::min(a, b), std::max(a, b)};
      }
      return from_sensor(model, sensor_code(0));
    case ls_pt100_cal:
      return from_sensor(model, sensor_code_reg(0));
    case ls_th_cal:
      return from_sensor(model, sensor_code_reg(30));
    case ls_kyr_input:
      return {dev_tab[model].in_min, dev_tab[model].in_max};
    default:
      return {};
  }
}

std::int32_t out_shown_value(std::int32_t raw) { return common_setup.aout_mode == 1 ? raw / 2 : raw; }

t_param_limits shown_limits(const t_param_row& row) {
  const t_param_limits l = param_limits(row);
  if (row.kind != pk_out_value) return l;
  return {out_shown_value(l.min), out_shown_value(l.max)};
}

// ---------------------------------------------------------------------------
// Values as shown

std::int64_t mask_field(std::int32_t v, std::uint32_t mask) {
  if (mask == 0) return v;
  const int shift = std::countr_zero(mask);
  return (static_cast<std::uint32_t>(v) >> shift) & (mask >> shift);
}

std::optional<std::int32_t> edit_shown_value(const t_param_row& row) {
  const std::int32_t v = reg_low16(dev_regs[param_address(row)]);
  if (row.kind == pk_value) return v;
  if (row.kind == pk_out_value) return out_shown_value(v);
  return std::nullopt;
}

std::optional<int> combo_item_index(const t_param_row& row) {
  std::int32_t& cell = dev_regs[param_address(row)];
  const std::int32_t v = cell;
  switch (row.kind) {
    case pk_value:
      return static_cast<int>(mask_field(v, row.mask) & 0xFFFF) - row.decp;
    case pk_flag_group:
      if ((static_cast<std::uint32_t>(v) & row.mask) == 0) return 0;
      cell = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) | row.mask);
      return 1;
    case pk_relay: {
      if (row.max_val < 0 || row.max_val >= kMaxParamRegs) return 0;
      std::int32_t& second = dev_regs[kParamBase + row.max_val];
      const bool a = (static_cast<std::uint32_t>(v) & row.mask2) != 0;
      const bool b = (static_cast<std::uint32_t>(second) & row.mask) != 0;
      if (a) cell = static_cast<std::int32_t>(static_cast<std::uint32_t>(cell) | row.mask2);
      if (b) second = static_cast<std::int32_t>(static_cast<std::uint32_t>(second) | row.mask);
      if (a && b) return 2;
      if (a) return 1;
      if (b) return 3;
      return 0;
    }
    case pk_pt100_sensor: {
      const int c = clamp_sensor_code(v);
      return (c >= 9 && c <= 11) ? c - 9 : -1;
    }
    case pk_th_sensor: {
      const int c = clamp_sensor_code(v);
      if (c <= 8) return c;
      return c == 20 ? 9 : -1;
    }
    default:
      return std::nullopt;
  }
}

int clamp_item_index(int index, int count) {
  if (count <= 0) return 0;
  return std::clamp(index, 0, count - 1);
}

std::optional<bool> check_state(const t_param_row& row) {
  if (row.kind != pk_check) return std::nullopt;
  return (static_cast<std::uint32_t>(dev_regs[param_address(row)]) & 0xFFFFu & row.mask) != 0;
}

std::optional<std::int64_t> gauge_raw_value(const t_param_row& row) {
  if (row.kind != pk_value) return std::nullopt;
  const int a = param_address(row);
  if (row.decp == 0) return join_words(dev_regs[a], dev_regs[a + 1]);
  return dev_regs[a];
}

std::optional<int> gauge_progress(const t_param_row& row, int gauge_min, int gauge_max) {
  const auto g = gauge_raw_value(row);
  if (!g) return std::nullopt;
  if (row.max_val <= 0 || gauge_max < gauge_min) return gauge_min;
  const std::int64_t p = *g * gauge_max / row.max_val;
  return static_cast<int>(std::clamp<std::int64_t>(p, gauge_min, gauge_max));
}

std::optional<int> scroll_position(const t_param_row& row, int bar_min, int bar_max) {
  if (row.kind != pk_value) return std::nullopt;
  if (bar_max < bar_min) bar_max = bar_min;
  const int pos = std::clamp(dev_regs[param_address(row)] & 0xFFFF, bar_min, bar_max);
  return row.decp != 0 ? bar_max - pos : pos;
}

}  // namespace kvl
