// The work directory below the per-user folder and the files inside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "storage_fixture.h"

namespace kvl::test {
namespace {

using WorkDir = StorageTest;

// Every folder below `root`, relative to it, sorted.
QStringList folders_below(const QString& root) {
  QStringList out;
  QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
  out.sort();
  return out;
}

TEST_F(WorkDir, CreatesEachLevelAndNormalisesTheText) {
  struct Row {
    QString text;  // as a language pack gives it
    QString work_dir;  // afterwards
    QStringList folders;  // below the per-user folder
  };
  const Row rows[] = {
      {"", "\\Halvorn\\Korvalis8", {"Halvorn", "Halvorn/Korvalis8"}},
      {"\\", "\\Halvorn\\Korvalis8", {"Halvorn", "Halvorn/Korvalis8"}},
      {"\\Firma\\Werkzeug\\", "\\Firma\\Werkzeug", {"Firma", "Firma/Werkzeug"}},
      {"Firma\\\\Werkzeug", "\\Firma\\Werkzeug", {"Firma", "Firma/Werkzeug"}},  // empty part skipped
      {"Einzeln", "\\Einzeln", {"Einzeln"}},
      {QString::fromUtf8("\\Größe\\Maß"),
       QString::fromUtf8("\\Größe\\Maß"),
       {QString::fromUtf8("Größe"), QString::fromUtf8("Größe/Maß")}},
      {"\\.hidden\\...\\a b", "\\.hidden\\...\\a b", {".hidden", ".hidden/...", ".hidden/.../a b"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text.toStdString());
    QDir(config_).removeRecursively();
    work_dir = r.text;
    ASSERT_TRUE(create_work_dir());
    EXPECT_EQ(work_dir, r.work_dir);
    EXPECT_EQ(folders_below(config_), r.folders);
    // Running it again over existing folders is fine and changes nothing.
    EXPECT_TRUE(create_work_dir());
    EXPECT_EQ(work_dir, r.work_dir);
  }
}

TEST_F(WorkDir, DotComponentsAndBlockedFoldersFail) {
  const QString texts[] = {
      "..",          "\\..\\evil", "Firma\\.\\Werkzeug",          "Firma\\..", ".", "a/b",
      "..\\..\\etc", "\\../evil",  QString("a") + QChar(0) + "b",
  };
  for (const QString& t : texts) {
    SCOPED_TRACE(t.toStdString());
    QDir(config_).removeRecursively();
    work_dir = t;
    EXPECT_FALSE(create_work_dir());
    // Nothing was created: neither inside the per-user folder nor beside it.
    EXPECT_EQ(folders_below(config_), QStringList());
    EXPECT_EQ(folders_below(tmp_.path()), QStringList());
  }

  // A regular file in the way of a level.
  QDir().mkpath(config_ + "/Firma");
  put_bytes(config_ + "/Firma/Werkzeug", "x");
  work_dir = "\\Firma\\Werkzeug\\Teil";
  EXPECT_FALSE(create_work_dir());
  EXPECT_FALSE(QFileInfo(config_ + "/Firma/Werkzeug/Teil").exists());
}

TEST_F(WorkDir, PerUserFolder) {
  // A fresh account without its configuration folder: it is made, private.
  const QString fresh = tmp_.path() + "/fresh/config";
  qputenv("XDG_CONFIG_HOME", fresh.toLocal8Bit());
  EXPECT_TRUE(create_work_dir());
  EXPECT_TRUE(QFileInfo(fresh + "/Halvorn/Korvalis8").isDir());
  EXPECT_EQ(QFileInfo(fresh).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

  // No usable per-user folder at all: a file in its place, or a relative setting.
  put_bytes(tmp_.path() + "/not_a_folder", "x");
  for (const QString& xdg : {tmp_.path() + "/not_a_folder", QString("relative/config")}) {
    SCOPED_TRACE(xdg.toStdString());
    qputenv("XDG_CONFIG_HOME", xdg.toLocal8Bit());
    qputenv("HOME", xdg.toLocal8Bit());
    work_dir.clear();
    EXPECT_FALSE(create_work_dir());
    errors_.clear();
    EXPECT_FALSE(write_work_file("\\x.cfg", "a"));
    EXPECT_EQ(errors_.size(), 1);
  }
  EXPECT_FALSE(QFileInfo("relative").exists());
}

TEST_F(WorkDir, WorkFilesLiveInTheWorkDirectory) {
  // Before the work directory is set up, names still point into the default folder.
  EXPECT_EQ(work_file_path("\\a.cfg"), config_ + "/Halvorn/Korvalis8/a.cfg");
  const QString dir = make_work_dir();
  EXPECT_FALSE(work_file_exists("\\last_path.cfg"));
  EXPECT_EQ(read_work_file("\\last_path.cfg"), QString());

  ASSERT_TRUE(write_work_file("\\last_path.cfg", "C:\\Daten\\"));
  EXPECT_EQ(file_bytes(dir + "/last_path.cfg"), encode_sum_file(u"C:\\Daten\\"));
  EXPECT_TRUE(work_file_exists("\\last_path.cfg"));
  EXPECT_EQ(read_work_file("\\last_path.cfg"), "C:\\Daten\\");
  // The same file without the leading separator.
  EXPECT_EQ(read_work_file("last_path.cfg"), "C:\\Daten\\");

  // A folder of that name is no work file.
  QDir(dir).mkdir("sub");
  EXPECT_FALSE(work_file_exists("\\sub"));
  EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(WorkDir, NamesCannotLeaveTheWorkDirectory) {
  const QString dir = make_work_dir();
  put_bytes(config_ + "/Halvorn/outside.cfg", encode_sum_file(u"secret"));
  for (const QString& name : {QString("\\..\\outside.cfg"), QString("\\../outside.cfg"), QString("\\.."), QString("\\"),
                              QString(), QString("\\a\\b"), QString("\\a/b"), QString("\\.")}) {
    SCOPED_TRACE(name.toStdString());
    errors_.clear();
    EXPECT_EQ(work_file_path(name), QString());
    EXPECT_EQ(read_work_file(name), QString());
    EXPECT_FALSE(work_file_exists(name));
    EXPECT_FALSE(write_work_file(name, "x"));
    EXPECT_EQ(errors_.size(), 1);
  }
  EXPECT_EQ(read_sum_file(config_ + "/Halvorn/outside.cfg"), "secret");
  EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST(SafeNamePiece, MakesDeviceTextsIntoOneFileName) {
  const std::pair<QString, QString> rows[] = {
      {"VAQ21-ThC/D", "VAQ21-ThC-D"},
      {"12345678", "12345678"},
      {"..", "--"},
      {".", "-"},
      {"a\\b:c*d?e\"f<g>h|i", "a-b-c-d-e-f-g-h-i"},
      {QString("x") + QChar(0) + QChar(0x1F) + "y", "x--y"},
      {QString::fromUtf8("Kühl.1"), QString::fromUtf8("Kühl.1")},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(safe_name_piece(in), out) << in.toStdString();
}

}  // namespace
}  // namespace kvl::test
