#pragma once
// Drawing a report (storage/report_data.h) on paper: A4 portrait, a head line with the device's
// identity and a foot line with the checksum and "Seite n von m" on every page, then the title,
// the identity block, the description and the tables (caption | value | unit, on the
// calibration pages with the raw reading) under their page and group headings, and a line for
// the signature. One routine draws on any paged paint device, so the PDF file and the printout
// (and its preview) are the same pages.
#include <QByteArray>
#include <QString>

#include "storage/report_data.h"

class QPagedPaintDevice;

namespace kvl {

// A4 portrait with the report's margins, set on the device before drawing (a QPdfWriter or a
// QPrinter).
void prepare_report_page(QPagedPaintDevice& dev);

// Draws the report on the device, page after page. Returns the number of pages; 0 when nothing
// could be drawn (the device refused the painter).
int render_report(const t_report& r, QPagedPaintDevice& dev);

// The report as a PDF document; empty when it could not be drawn.
QByteArray report_pdf(const t_report& r);

// Writes the report as a PDF file: through a temporary file beside it, so the file is complete
// or not there (an old file stays as it was). On failure `error` holds "path: reason".
bool write_report_pdf(const t_report& r, const QString& path, QString* error = nullptr);

}  // namespace kvl
