// File dialogs with the remembered folder.
#include "ui/file_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include "core/user_messages.h"
#include "storage/sum_file.h"
#include "storage/work_dir.h"
#include "texts/text_table.h"
#include "ui/dlg_box.h"

namespace kvl {

namespace {

const QString kLastPathFile = QStringLiteral("\\last_path.cfg");
// A folder that the container cannot hold as it is (characters above U+00FF) is stored
// percent-encoded (UTF-8) behind this marker. A stored absolute folder always starts with "/",
// so the marker cannot be mistaken for a plain folder.
const QString kEncodedMark = QStringLiteral("%utf8:");
const QString kAllFiles = QStringLiteral("All Files(*.*)|*.*");

pick_hook_t g_pick_hook;

QString show_dialog(const t_pick_request& r) {
  if (g_pick_hook) return g_pick_hook(r);
  // The dialog belongs to the window the user works in: the main window, or a window of its own
  // such as the compare window, which gets the keyboard back when the dialog closes.
  QWidget* parent = QApplication::activeWindow() ? QApplication::activeWindow() : main_window();
  QFileDialog dlg(parent, r.title, r.folder, r.filter);
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  if (r.kind == pick_kind::save) {
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);  // pick_new_file asks itself
    dlg.setDefaultSuffix(r.default_ext);
  } else {
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
  }
  if (!r.file_name.isEmpty()) dlg.selectFile(r.file_name);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().constFirst();
}

QString start_folder(const QString& folder) {
  return folder.isEmpty() ? QDir::currentPath() + QLatin1Char('/') : folder;
}

// The folder part of a path including its trailing separator ("" when it has none).
QString folder_part(const QString& path) {
  const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
  return i < 0 ? QString() : path.left(i + 1);
}

QString name_part(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

bool replaceable_file(const QFileInfo& fi) {
  if (fi.isDir() || !fi.isWritable()) return false;
  const QFileInfo dir(fi.absolutePath());
  return dir.isDir() && dir.isWritable();
}

QString finish(const QString& chosen) {
  if (!chosen.isEmpty()) remember_folder_of(QFileInfo(chosen).absoluteFilePath());
  return chosen;
}

}  // namespace

pick_hook_t set_pick_hook(pick_hook_t hook) {
  pick_hook_t old = std::move(g_pick_hook);
  g_pick_hook = std::move(hook);
  return old;
}

QString qt_file_filter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    // The description may carry its patterns already ("Parameterdatei(*.vaq)"); Qt shows them
    // from the pattern part, so they are not repeated.
    QString desc = parts[i].trimmed();
    if (desc.endsWith(QLatin1Char(')')) && desc.contains(QLatin1Char('(')))
      desc = desc.left(desc.lastIndexOf(QLatin1Char('('))).trimmed();
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns)
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");  // names without a dot as well
    out << desc + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out.join(QStringLiteral(";;"));
}

QString remembered_folder() {
  QString stored = read_work_file(kLastPathFile);
  if (!stored.startsWith(kEncodedMark)) return stored;
  return QUrl::fromPercentEncoding(stored.mid(kEncodedMark.size()).toLatin1());
}

void remember_folder_of(const QString& path) {
  const QString folder = folder_part(path);
  if (folder.isEmpty()) return;
  const QString payload = fits_sum_file(folder) && !folder.startsWith(kEncodedMark)
                              ? folder
                              : kEncodedMark + QString::fromLatin1(QUrl::toPercentEncoding(folder, "/"));
  write_work_file(kLastPathFile, payload);
}

QString pick_save_file(const QString& default_name, const QString& filter_desc, const QString& ext,
                       const QString& title) {
  QString folder, name;
  if (!default_name.isEmpty()) {
    folder = folder_part(default_name);
    name = name_part(default_name);
  }
  if (folder.isEmpty()) folder = remembered_folder();
  t_pick_request r;
  r.kind = pick_kind::save;
  r.title = title;
  r.folder = start_folder(folder);
  r.file_name = name;
  r.filter = qt_file_filter(filter_desc + QStringLiteral("(*.") + ext + QStringLiteral(")|*.") + ext +
                            QLatin1Char('|') + kAllFiles);
  r.default_ext = ext;
  return finish(show_dialog(r));
}

QString pick_new_file(const QString& title, const QString& ext, const QString& filter_desc,
                      const QString& proposed_name) {
  QString name = proposed_name;
  if (!name.isEmpty() && !ext.isEmpty()) name += QLatin1Char('.') + ext;
  QString path = pick_save_file(name, filter_desc, ext, title);
  if (path.isEmpty()) return {};
  const QFileInfo fi(path);
  if (!fi.exists() && !fi.isSymLink()) return path;
  if (dlg_question(msg_text(kMsgFileExists)) != kDlgConfirm) return {};
  // The old file stays until the new one is completely written (the writers replace it
  // atomically), so a failed write cannot lose it. Here it is only checked that it can be
  // replaced: a plain, writable file in a writable folder.
  if (!replaceable_file(fi)) {
    dlg_error(msg_text(kMsgFileNotReplaced));
    return {};
  }
  return path;
}

QString pick_open_file(const QString& default_name, const QString& filter, const QString& title) {
  QString f = filter;
  if (!f.isEmpty()) f += QLatin1Char('|');
  f += kAllFiles;
  t_pick_request r;
  r.kind = pick_kind::open;
  r.title = title;
  r.folder = start_folder(remembered_folder());
  r.file_name = default_name;
  r.filter = qt_file_filter(f);
  return finish(show_dialog(r));
}

}  // namespace kvl
