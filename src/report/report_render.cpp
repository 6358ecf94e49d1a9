// Drawing a report on a paged paint device.
#include "report/report_render.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextOption>
#include <functional>
#include <memory>
#include <vector>

#include "core/atomic_file.h"
#include "texts/text_table.h"

namespace kvl {

namespace {

// Page and type (millimetres, points).
const QMarginsF kMarginsMm(20.0, 14.0, 15.0, 14.0);  // left, top, right, bottom
constexpr double kHeadMm = 10.0;  // head line band at the top of the printable area
constexpr double kFootMm = 10.0;  // foot line band at the bottom
constexpr double kCellPadMm = 0.9;  // above and below the text of a table row
constexpr double kCellGapMm = 2.0;  // between two columns
constexpr double kBodyPt = 9.5;
constexpr double kSmallPt = 8.0;
constexpr double kGroupPt = 10.0;
constexpr double kPagePt = 12.0;
constexpr double kTitlePt = 18.0;
const QString kFontFamily = QStringLiteral("Liberation Sans");
const QColor kHeadingBand(0xE4, 0xE8, 0xEE);
const QColor kStripe(0xF4, 0xF4, 0xF4);
const QColor kRule(0x80, 0x80, 0x80);

QFont font_of(double pt, bool bold = false) {
  QFont f(kFontFamily);
  f.setPointSizeF(pt);
  f.setBold(bold);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

// A piece of the body that is placed as a whole: drawn at the given top edge.
struct t_block {
  double height = 0;
  bool keep_with_next = false;  // a heading stays on the page of what follows it
  std::function<void(QPainter&, double top)> draw;
  // Blocks drawn again above this one when it starts a page (the heading and the column
  // headings of a table that runs on); empty when none.
  std::shared_ptr<std::vector<t_block>> repeat;
};

// Texts break between words, and a word longer than its column (a long number, a path in the
// description) inside the word, so nothing runs into the next column or off the page.
QTextOption wrapped() {
  QTextOption o(Qt::AlignLeft | Qt::AlignTop);
  o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return o;
}

// Column layout of a table: shares of the width (summing to 1).
using t_columns = std::vector<double>;

class page_layout_builder {
 public:
  // `p` paints on `dev`; texts are measured with it as they will be drawn.
  page_layout_builder(QPagedPaintDevice& dev, QPainter& p)
      : p_(p), mm_(dev.logicalDpiY() / 25.4), width_(dev.width()) {}

  double mm(double v) const { return v * mm_; }
  double width() const { return width_; }

  // Height of a text set into `w` with word wrap.
  double text_height(const QString& text, const QFont& f, double w) const {
    p_.setFont(f);
    if (text.isEmpty()) return QFontMetricsF(p_.font(), p_.device()).height();
    return p_.boundingRect(QRectF(0, 0, w, 1e6), text, wrapped()).height();
  }

  // A table row: cells over the columns, each wrapped in its column.
  t_block row(const QStringList& cells, const t_columns& cols, const QFont& f, bool stripe, bool rule_below = false) {
    std::vector<QRectF> rects;
    double x = 0, h = 0;
    const double gap = mm(kCellGapMm), pad = mm(kCellPadMm);
    for (size_t i = 0; i < cols.size(); ++i) {
      const double w = cols[i] * width_;
      const QRectF cell(x + gap / 2, pad, w - gap, 0);
      const QString text = i < static_cast<size_t>(cells.size()) ? cells[static_cast<qsizetype>(i)] : QString();
      h = std::max(h, text_height(text, f, cell.width()));
      rects.push_back(cell);
      x += w;
    }
    t_block b;
    b.height = h + 2 * pad;
    const double full = width_;
    b.draw = [cells, rects, f, stripe, rule_below, full, height = b.height, h](QPainter& p, double top) {
      if (stripe) p.fillRect(QRectF(0, top, full, height), kStripe);
      p.setFont(f);
      p.setPen(Qt::black);
      for (size_t i = 0; i < rects.size(); ++i) {
        QRectF r = rects[i].translated(0, top);
        r.setHeight(h + 1);
        const QString text = i < static_cast<size_t>(cells.size()) ? cells[static_cast<qsizetype>(i)] : QString();
        p.drawText(r, text, wrapped());
      }
      if (rule_below) {
        p.setPen(QPen(kRule, 0));
        p.drawLine(QPointF(0, top + height), QPointF(full, top + height));
      }
    };
    return b;
  }

  // A heading on a band across the page (a page of the window) or in bold (a group).
  t_block heading(const QString& text, double pt, bool band, double space_above_mm) {
    const QFont f = font_of(pt, true);
    const double pad = mm(band ? 1.2 : 0.6), above = mm(space_above_mm);
    const double th = text_height(text, f, width_ - mm(3));
    t_block b;
    b.height = above + th + 2 * pad;
    b.keep_with_next = true;
    const double full = width_;
    const double indent = mm(1.5);
    b.draw = [text, f, band, pad, above, th, full, indent](QPainter& p, double top) {
      if (band) p.fillRect(QRectF(0, top + above, full, th + 2 * pad), kHeadingBand);
      p.setFont(f);
      p.setPen(Qt::black);
      p.drawText(QRectF(indent, top + above + pad, full - 2 * indent, th + 1), text, wrapped());
    };
    return b;
  }

  // Free text (the description): one block per line, so a long text runs on to the next page.
  void paragraph(std::vector<t_block>& out, const QString& text, const QFont& f) {
    const double indent = mm(1.5);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      const double h = text_height(line, f, width_ - 2 * indent);
      t_block b;
      b.height = h;
      const double w = width_ - 2 * indent;
      b.draw = [line, f, h, w, indent](QPainter& p, double top) {
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRectF(indent, top, w, h + 1), line, wrapped());
      };
      out.push_back(b);
    }
  }

  t_block space(double v_mm) {
    t_block b;
    b.height = mm(v_mm);
    b.draw = [](QPainter&, double) {};
    return b;
  }

 private:
  QPainter& p_;
  double mm_;
  double width_;
};

QStringList cells_of(const t_report_row& r, bool with_raw) {
  QStringList c{r.caption, r.value, r.unit};
  if (with_raw) c << r.raw;
  return c;
}

std::vector<t_block> body_blocks(const t_report& r, page_layout_builder& b) {
  std::vector<t_block> out;
  const QFont body = font_of(kBodyPt), bold = font_of(kBodyPt, true);
  const t_columns params{0.46, 0.26, 0.28}, cal{0.40, 0.24, 0.20, 0.16}, ident{0.35, 0.65};

  // Title.
  t_block title = b.heading(r.title, kTitlePt, false, 0);
  title.keep_with_next = false;
  out.push_back(title);
  out.push_back(b.space(2));

  // Identity.
  out.push_back(b.heading(r.device_heading, kPagePt, true, 2));
  bool stripe = false;
  for (const t_report_row& row : r.identity) {
    out.push_back(b.row({row.caption, row.unit.isEmpty() ? row.value : row.value + QLatin1Char(' ') + row.unit}, ident,
                        body, stripe));
    stripe = !stripe;
  }
  if (!r.description.isEmpty()) {
    out.push_back(b.heading(r.description_caption, kGroupPt, false, 3));
    b.paragraph(out, r.description, body);
  }

  // The pages of the window, then the calibration pages. A table that runs on to the next page
  // gets its page heading and column headings again there.
  QString page, group;
  bool first = true;
  std::shared_ptr<std::vector<t_block>> repeat;
  for (const t_report_section& s : r.sections) {
    const t_columns& cols = s.calibration ? cal : params;
    QStringList head{r.col_caption, r.col_value, r.col_unit};
    if (s.calibration) head << r.col_raw;
    t_block h = b.row(head, cols, bold, false, true);
    h.keep_with_next = true;
    if (first || s.page != page) {
      out.push_back(b.heading(s.page, kPagePt, true, 5));
      out.push_back(h);
      repeat = std::make_shared<std::vector<t_block>>();
      repeat->push_back(b.heading(s.page, kPagePt, true, 0));
      repeat->push_back(h);
      page = s.page;
      group.clear();
      first = false;
    }
    if (!s.group.isEmpty()) {
      out.push_back(b.heading(s.group, kGroupPt, false, 2));
    } else if (!group.isEmpty()) {
      out.push_back(b.space(2));  // lines of the page outside the group above
    }
    group = s.group;
    stripe = false;
    for (const t_report_row& row : s.rows) {
      out.push_back(b.row(cells_of(row, s.calibration), cols, body, stripe));
      out.back().repeat = repeat;
      stripe = !stripe;
    }
  }

  // The signature line.
  t_block sign;
  const QFont small = font_of(kSmallPt);
  const double line_at = b.mm(14), text_h = b.text_height(r.checked, small, b.width());
  sign.height = line_at + b.mm(1) + text_h;
  const double w = b.width() * 0.6;
  const QString checked = r.checked;
  const double gap = b.mm(1);
  sign.draw = [line_at, w, small, checked, text_h, gap](QPainter& p, double top) {
    p.setPen(QPen(Qt::black, 0));
    p.drawLine(QPointF(0, top + line_at), QPointF(w, top + line_at));
    p.setFont(small);
    p.drawText(QRectF(0, top + line_at + gap, w, text_h + 1), Qt::AlignLeft | Qt::AlignTop, checked);
  };
  out.push_back(sign);
  return out;
}

// Splits the blocks into pages: a block that does not fit starts a new page, and a heading
// moves along with the block after it.
std::vector<std::vector<std::pair<const t_block*, double>>> paginate(const std::vector<t_block>& blocks, double top,
                                                                     double bottom) {
  std::vector<std::vector<std::pair<const t_block*, double>>> pages(1);
  double y = top;
  for (size_t i = 0; i < blocks.size(); ++i) {
    double need = blocks[i].height;
    for (size_t j = i; j + 1 < blocks.size() && blocks[j].keep_with_next; ++j) need += blocks[j + 1].height;
    if (y + need > bottom && y > top) {
      pages.emplace_back();
      y = top;
      if (blocks[i].repeat)
        for (const t_block& again : *blocks[i].repeat) {
          pages.back().emplace_back(&again, y);
          y += again.height;
        }
    }
    pages.back().emplace_back(&blocks[i], y);
    y += blocks[i].height;
  }
  return pages;
}

void draw_head_and_foot(QPainter& p, const t_report& r, const page_layout_builder& b, double bottom, int n, int count) {
  const QFont head = font_of(kSmallPt, true), foot = font_of(kSmallPt);
  const double w = b.width();
  const double head_h = b.mm(kHeadMm) - b.mm(3);
  p.setPen(Qt::black);
  p.setFont(head);
  p.drawText(QRectF(0, 0, w * 0.75, head_h), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, r.page_header());
  p.setFont(foot);
  p.drawText(QRectF(w * 0.75, 0, w * 0.25, head_h), Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, r.date);
  p.setPen(QPen(kRule, 0));
  p.drawLine(QPointF(0, head_h + b.mm(1)), QPointF(w, head_h + b.mm(1)));

  const double foot_top = bottom + b.mm(2);
  p.drawLine(QPointF(0, foot_top), QPointF(w, foot_top));
  p.setPen(Qt::black);
  const QRectF foot_rect(0, foot_top + b.mm(1), w, b.mm(kFootMm) - b.mm(3));
  p.drawText(foot_rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
             r.title + QStringLiteral("  |  ") + r.checksum_caption + QLatin1Char(' ') + r.checksum);
  p.drawText(foot_rect, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, r.page_of.arg(n).arg(count));
}

}  // namespace

void prepare_report_page(QPagedPaintDevice& dev) {
  dev.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, kMarginsMm, QPageLayout::Millimeter));
}

int render_report(const t_report& r, QPagedPaintDevice& dev) {
  QPainter p;
  if (!p.begin(&dev)) return 0;
  page_layout_builder b(dev, p);
  const std::vector<t_block> blocks = body_blocks(r, b);
  const double top = b.mm(kHeadMm + 2), bottom = dev.height() - b.mm(kFootMm);
  const auto pages = paginate(blocks, top, bottom);
  const int count = static_cast<int>(pages.size());
  for (int n = 0; n < count; ++n) {
    if (n > 0 && !dev.newPage()) {
      p.end();
      return 0;
    }
    draw_head_and_foot(p, r, b, bottom, n + 1, count);
    for (const auto& [block, y] : pages[static_cast<size_t>(n)]) block->draw(p, y);
  }
  return p.end() ? count : 0;
}

QByteArray report_pdf(const t_report& r) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return {};
  {
    QPdfWriter pdf(&buffer);
    pdf.setResolution(600);
    pdf.setTitle(r.title + QStringLiteral(" ") + r.page_header());
    pdf.setCreator(application_title());
    prepare_report_page(pdf);
    if (render_report(r, pdf) == 0) return {};
  }
  buffer.close();
  return bytes;
}

bool write_report_pdf(const t_report& r, const QString& path, QString* error) {
  const QByteArray pdf = report_pdf(r);
  QString why;
  if (pdf.isEmpty()) {
    why = QStringLiteral("the report could not be drawn");
  } else if (write_file_atomically(path, pdf, &why)) {
    return true;
  }
  if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
  return false;
}

}  // namespace kvl
