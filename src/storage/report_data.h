#pragma once
// The report of a parameter set (a commissioning sheet) as plain data: the device's identity,
// every parameter the pages show for its model with caption, value and unit, grouped by page and
// group, the calibration values of the calibration pages and the parameter checksum. The texts
// are those the window shows for the same set (set_view.h); the headings come from the text
// table, so a language pack applies. Drawing it is the report renderer's business
// (report/report_render.h); both the window and the program without windows make it here.
#include <QDateTime>
#include <QString>
#include <vector>

#include "storage/set_view.h"

namespace kvl {

// One line of a table of the report.
struct t_report_row {
  QString caption;
  QString value;  // as the window shows it
  QString unit;  // the unit label after the value (may be empty)
  QString raw;  // calibration: the captured raw reading or trim position (empty elsewhere)
  bool operator==(const t_report_row&) const = default;
};

// The lines under one page heading and, within the page, one group heading.
struct t_report_section {
  QString page;  // caption of the page
  QString group;  // caption of the group on the page (empty for lines outside a group)
  bool calibration = false;  // a section of the calibration pages (tables with a raw column)
  std::vector<t_report_row> rows;
};

struct t_report {
  // Headings and fixed words, from the text table.
  QString title;  // "Inbetriebnahmeprotokoll"
  QString device_heading;  // "Gerät"
  QString col_caption, col_value, col_unit, col_raw;  // table column headings
  QString page_of;  // "Seite %1 von %2"
  QString checked;  // caption of the signature line
  QString description_caption;  // caption of the description (the window's group caption)
  QString checksum_caption;  // caption of the checksum panel

  // The device.
  QString model;
  QString firmware;
  QString serial;  // as the window shows it, without padding blanks
  QString tag;
  QString serial_caption, tag_caption;  // their captions on the identification page
  QString checksum;  // parameter checksum as the window's panel shows it
  QString date;  // when the report was made, "dd.MM.yyyy HH:mm"
  QString description;  // lines separated by "\n"

  // Caption | value lines of the identity block: the head of the listing (type, firmware,
  // checksum, serial number, tag, address), the output mode and the date.
  std::vector<t_report_row> identity;
  // The parameters of the pages in page order, then the calibration pages.
  std::vector<t_report_section> sections;

  // The identity line repeated at the head of every page: model, serial number and tag with
  // their captions.
  QString page_header() const;
};

// The report of a set as the window would show it, dated `when`.
t_report make_report(const t_param_set& s, const QDateTime& when);

// Every caption | value of the report in reading order (identity, then each section), for
// listing it as text and for checking a rendering against it.
std::vector<t_report_row> report_rows(const t_report& r);

}  // namespace kvl
