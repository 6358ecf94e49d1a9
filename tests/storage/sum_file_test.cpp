// The checksummed container: its exact bytes, how damage is recognised, and how writes fail.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <functional>

#include "storage_fixture.h"

namespace kvl::test {
namespace {

using Sum = StorageTest;

QString latin1_run(char16_t c, int n) { return QString(n, QChar(c)); }

TEST_F(Sum, WritesExactBytesAndReadsThemBack) {
  struct Row {
    const char* name;
    QString payload;
    QByteArray bytes;
  };
  const Row rows[] = {
      {"abc", "abc",
       QByteArray("abc\x1A"
                  "65441")},
      {"empty payload", "",
       QByteArray("\x1A"
                  "0")},
      {"Latin-1 and control characters", QString::fromUtf8("ä|\r\n") + QChar(0) + QChar(0x1F),
       QByteArray("\xE4|\r\n\0\x1F\x1A", 7) +
           QByteArray::number(sum_checksum(QString::fromUtf8("ä|\r\n") + QChar(0) + QChar(0x1F)))},
      // 100000 x U+00AA: the sum passes 2^31 and is stored as a negative number.
      {"checksum wraps to negative", latin1_run(0xAA, 100000),
       QByteArray(100000, '\xAA') + "\x1A"
                                    "-2093467296"},
  };
  const QString path = tmp_.path() + "/c.cfg";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(write_sum_file(path, r.payload));
    EXPECT_EQ(file_bytes(path), r.bytes);
    EXPECT_EQ(read_sum_file(path), r.payload);
  }
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_F(Sum, DamagedFilesReadAsEmptyWithoutMessage) {
  struct Row {
    const char* name;
    QByteArray bytes;
  };
  const Row rows[] = {
      {"line break after the digits", QByteArray("abc\x1A"
                                                 "65441\r\n")},
      {"blank after the digits", QByteArray("abc\x1A"
                                            "65441 ")},
      {"blank before the digits", QByteArray("abc\x1A"
                                             " 65441")},
      {"wrong checksum", QByteArray("abc\x1A"
                                    "65442")},
      {"truncated checksum", QByteArray("abc\x1A"
                                        "6544")},
      {"no checksum", QByteArray("abc\x1A")},
      {"lone minus", QByteArray("abc\x1A"
                                "-")},
      {"non-numeric checksum", QByteArray("abc\x1A"
                                          "6544a")},
      {"hex checksum", QByteArray("abc\x1A"
                                  "$FFA1")},
      {"checksum beyond 32 bits", QByteArray("abc\x1A"
                                             "4295032737")},  // 65441 + 2^32
      {"missing 0x1A", QByteArray("abc65441")},
      {"second 0x1A in the payload", QByteArray("a\x1A"
                                                "bc\x1A"
                                                "65441")},
      {"payload changed", QByteArray("abd\x1A"
                                     "65441")},
      {"empty file", QByteArray()},
      {"binary noise", QByteArray("\x00\xFF\x1A\x00\x01", 5)},
  };
  const QString path = tmp_.path() + "/d.cfg";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    put_bytes(path, r.bytes);
    EXPECT_EQ(read_sum_file(path), QString());
  }
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_F(Sum, LenientPartsOfTheChecksumText) {
  const QString path = tmp_.path() + "/l.cfg";
  put_bytes(path, QByteArray("abc\x1A"
                             "065441"));  // leading zero: still the same number
  EXPECT_EQ(read_sum_file(path), "abc");
}

TEST_F(Sum, MissingFileIsSilentOtherReadFailuresAreReported) {
  EXPECT_EQ(read_sum_file(tmp_.path() + "/none.cfg"), QString());
  EXPECT_EQ(read_sum_file(QString()), QString());
  EXPECT_TRUE(errors_.isEmpty());

  // A folder, and a FIFO that would block a plain read forever.
  const QString fifo = tmp_.path() + "/fifo";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& path : {tmp_.path(), fifo}) {
    errors_.clear();
    EXPECT_EQ(read_sum_file(path), QString());
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains(QDir::toNativeSeparators(path))) << errors_[0].toStdString();
  }
}

TEST_F(Sum, LargeFilesAreHandledAndOversizedOnesRefused) {
  const QString path = tmp_.path() + "/big.cfg";
  // Tens of megabytes of noise without a marker, then a valid container of the same size.
  put_bytes(path, QByteArray(30 * 1024 * 1024, 'x'));
  EXPECT_EQ(read_sum_file(path), QString());
  const QString big = latin1_run(u'z', 30 * 1024 * 1024);
  ASSERT_TRUE(write_sum_file(path, big));
  EXPECT_EQ(read_sum_file(path).size(), big.size());
  EXPECT_TRUE(errors_.isEmpty());

  // Beyond the limit the file is not even read (a sparse file costs no disk space).
  QFile f(path);
  ASSERT_TRUE(f.resize(kMaxSumFileBytes + 1));
  EXPECT_EQ(read_sum_file(path), QString());
  EXPECT_EQ(errors_.size(), 1);
}

// Every failed write leaves the previous file as it was and reports the failure with the
// system's text of the step that failed.
TEST_F(Sum, FailedWriteKeepsOldFileAndReports) {
  struct Row {
    const char* name;
    QString payload;
    // Prepares the failure; returns the path to write and undoes anything global on exit.
    std::function<QString(const QString& dir)> prepare;
    int err;  // whose system text the message ends with; 0: our own reason
    std::function<void()> undo = [] {};
    bool needs_non_root = false;
  };
  rlimit saved_limit{};
  ::getrlimit(RLIMIT_FSIZE, &saved_limit);
  const auto restore_limit = [&saved_limit] { ::setrlimit(RLIMIT_FSIZE, &saved_limit); };
  const Row rows[] = {
      {"target replaced by a folder", "new",
       [](const QString& dir) {
         QDir(dir).mkdir("target");
         QDir(dir).mkdir("target/keep");
         return dir + "/target";
       },
       EISDIR},
      {"missing folder", "new", [](const QString& dir) { return dir + "/no/such/folder/x.cfg"; }, ENOENT},
      {"link into a missing folder", "new",
       [](const QString& dir) {
         QFile::link(dir + "/gone/x.cfg", dir + "/link.cfg");
         return dir + "/link.cfg";
       },
       ENOENT},
      {"character above U+00FF", QString::fromUtf8("Preis 5 €"), [](const QString& dir) { return dir + "/x.cfg"; }, 0},
      // The disk fills up in the middle of the write.
      {"disk full", QString(200000, QChar(u'q')),
       [](const QString& dir) {
         limit_file_size(4096);
         return dir + "/x.cfg";
       },
       EFBIG, restore_limit},
      // A small file that does not fit at all.
      {"disk full, small file", QString(3000, QChar(u'q')),
       [](const QString& dir) {
         limit_file_size(1024);
         return dir + "/x.cfg";
       },
       EFBIG, restore_limit},
      {"folder not writable", "new",
       [](const QString& dir) {
         ::chmod(QFile::encodeName(dir).constData(), 0500);
         return dir + "/x.cfg";
       },
       EACCES, [] {}, true},
      {"file not writable", "new",
       [](const QString& dir) {
         ::chmod(QFile::encodeName(dir + "/x.cfg").constData(), 0400);
         return dir + "/x.cfg";
       },
       EACCES, [] {}, true},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.needs_non_root && ::geteuid() == 0) continue;  // root writes anyway
    const QString dir = tmp_.path() + "/case" + QString::number(n++);
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(write_sum_file(dir + "/x.cfg", "old"));
    const QByteArray old_bytes = file_bytes(dir + "/x.cfg");
    errors_.clear();

    const QString path = r.prepare(dir);
    const bool ok = write_sum_file(path, r.payload);
    r.undo();
    ::chmod(QFile::encodeName(dir).constData(), 0700);

    EXPECT_FALSE(ok);
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].startsWith(QDir::toNativeSeparators(path) + ": ")) << errors_[0].toStdString();
    EXPECT_FALSE(errors_[0].contains("Unknown error")) << errors_[0].toStdString();
    if (r.err != 0) {
      EXPECT_EQ(errors_[0], QDir::toNativeSeparators(path) + ": " + QString::fromLocal8Bit(std::strerror(r.err)));
    }
    EXPECT_EQ(file_bytes(dir + "/x.cfg"), old_bytes);
    EXPECT_EQ(read_sum_file(dir + "/x.cfg"), "old");
    // No temporary file is left behind.
    QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.removeAll("link.cfg");
    EXPECT_EQ(left, QStringList{"x.cfg"});
  }
  EXPECT_TRUE(QFileInfo(tmp_.path() + "/case0/target/keep").isDir());
}

// The atomic write replaces the file a link points at (the link stays), keeps the permissions
// of the old file, and gives a new file the usual ones.
TEST_F(Sum, AtomicWriteFollowsLinksAndKeepsPermissions) {
  const QString dir = tmp_.path();
  const QString real = dir + "/real.cfg";
  ASSERT_TRUE(write_file_atomically(real, "one"));
  ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
  ASSERT_TRUE(QFile::link(real, dir + "/link.cfg"));

  QString error = "untouched";
  ASSERT_TRUE(write_file_atomically(dir + "/link.cfg", "two", &error));
  EXPECT_EQ(error, "untouched");
  EXPECT_TRUE(QFileInfo(dir + "/link.cfg").isSymLink());
  EXPECT_EQ(file_bytes(real), "two");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  const mode_t mask = ::umask(022);
  ASSERT_TRUE(write_file_atomically(dir + "/new.cfg", "three"));
  ::umask(mask);
  ASSERT_EQ(::stat(QFile::encodeName(dir + "/new.cfg").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);

  // A failure leaves the text in `error` and reports nothing through the hook.
  EXPECT_FALSE(write_file_atomically(dir + "/no/such/x.cfg", "four", &error));
  EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOENT)));
  EXPECT_TRUE(errors_.isEmpty());
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System),
            (QStringList{"link.cfg", "new.cfg", "real.cfg"}));
}

TEST(NextField, SplitsFieldsLikeTheReaders) {
  struct Row {
    QString text;
    QString sep;
    QStringList fields;
  };
  const Row rows[] = {
      {"a|b|c", "|", {"a", "b", "c"}},
      {"a||b", "|", {"a", "", "b"}},
      {"a|b|", "|", {"a", "b"}},  // a trailing separator gives no extra empty field
      {"|", "|", {""}},
      {"||", "|", {"", ""}},
      {"abc", "|", {"abc"}},
      {"1, 2, 3", ", ", {"1", "2", "3"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text.toStdString());
    QString text = r.text;
    QStringList got;
    while (!text.isEmpty()) got << next_field(text, r.sep);
    EXPECT_EQ(got, r.fields);
  }
  QString empty;
  EXPECT_EQ(next_field(empty, u"|"), QString());
  EXPECT_TRUE(empty.isEmpty());
  QString rest = "7|8|9";
  EXPECT_EQ(next_field(rest, u"|"), "7");
  EXPECT_EQ(rest, "8|9");
}

}  // namespace
}  // namespace kvl::test
