#pragma once
// The file dialogs of the configuration files and the export, with the folder of the last
// chosen file remembered in the work-directory file "\last_path.cfg".
#include <QString>
#include <functional>

namespace kvl {

// Tests answer the dialogs through this hook instead of showing one. It gets the dialog's
// kind (save or open), title, initial folder, proposed file name and Qt filter, and returns the
// chosen path (empty = cancelled).
enum class pick_kind { save, open };
struct t_pick_request {
  pick_kind kind = pick_kind::open;
  QString title;
  QString folder;
  QString file_name;
  QString filter;  // Qt form: "desc (pattern);;desc (pattern)"
  QString default_ext;  // save dialog: added to a name typed without one
};
using pick_hook_t = std::function<QString(const t_pick_request&)>;
// Installs the hook (an empty one restores the real dialog); returns the previous one.
pick_hook_t set_pick_hook(pick_hook_t hook);

// "desc|pattern|desc|pattern" as Qt's "desc (pattern);;desc (pattern)"; patterns separated by
// ";" become blank-separated, "*.*" becomes "*", and patterns already written into a
// description are not shown twice.
QString qt_file_filter(const QString& filter);

// The remembered folder (with its trailing separator), empty when none is stored, and the
// storing of the folder of a chosen path. A folder holding characters the container cannot
// keep is stored percent-encoded behind a marker and decoded on reading.
QString remembered_folder();
void remember_folder_of(const QString& path);

// Save dialog. A default name with a folder opens in that folder; a bare default name is
// proposed in the remembered folder. Returns the chosen path, empty when cancelled.
QString pick_save_file(const QString& default_name, const QString& filter_desc, const QString& ext,
                       const QString& title);

// Save dialog for a new file: an existing file of the chosen name may be replaced once the user
// agrees (text 66; text 67 when it cannot be replaced). It is not deleted here: the writers
// replace it atomically, so the old file survives a failed write. `proposed_name` is offered as the file
// name. Returns the path or empty when cancelled or refused.
QString pick_new_file(const QString& title, const QString& ext, const QString& filter_desc,
                      const QString& proposed_name = QString());

// Open dialog in the remembered folder; "All Files(*.*)|*.*" is appended to the filter.
QString pick_open_file(const QString& default_name, const QString& filter, const QString& title);

}  // namespace kvl
