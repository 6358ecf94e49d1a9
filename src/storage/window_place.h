#pragma once
// Where the main window was and how large it was when the program last ended, kept per user in
// the work directory ("\Korvalis_8_window.cfg", checksummed container), so the next start opens
// it there again.
//
// Payload: x | y | width | height | maximized (0 or 1) |
#include <QString>
#include <optional>

namespace kvl {

inline const QString kWindowPlaceFile = QStringLiteral("\\Korvalis_8_window.cfg");

struct t_window_place {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool operator==(const t_window_place&) const = default;
};

QString window_place_payload(const t_window_place& p);
// Nothing for a payload that is not five numbers or gives no positive size.
std::optional<t_window_place> parse_window_place(QString payload);

// The remembered place; nothing when there is none (or the file is damaged).
std::optional<t_window_place> load_window_place();
// Writes the place; failures are reported by the file layer.
bool save_window_place(const t_window_place& p);

}  // namespace kvl
