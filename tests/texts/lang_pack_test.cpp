// Language packs: checksum, splitting, loading and every refusal, finding the pack, the
// basic-language export and the checksum writer for translators.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "texts/lang_pack.h"
#include "texts/text_table.h"

using namespace kvl;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// 640 texts that differ from the defaults: row k reads "T<k>", and a few rows with something
// worth checking (umlauts, characters beyond Latin-1, an empty message, a folder name).
QStringList sample_texts() {
  QStringList t;
  for (int k = 0; k < kTextRows; ++k) t << QStringLiteral("T%1").arg(k);
  t[0] = QStringLiteral("Korvalis 8.0 EN");
  t[7] = QStringLiteral("\\Firma\\Werkzeug\\");
  t[419] = QStringLiteral("File|Öffnen ✓");
  t[542 + 74] = QString();  // an empty message stays empty
  t[542 + 25] = QStringLiteral("Line one|line two");
  return t;
}

QByteArray utf16le(const QString& s, bool bom) {
  QByteArray b;
  if (bom) b.append('\xFF').append('\xFE');
  for (QChar c : s) b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  return b;
}

// The lines joined with `sep` (and `tail` after the last), as UTF-16 LE.
QByteArray pack_bytes(const QStringList& lines, const QString& sep = kCrLf, const QString& tail = kCrLf,
                      bool bom = true) {
  return utf16le(lines.join(sep) + tail, bom);
}

QStringList with_checksum(const QStringList& texts) {
  return QStringList(texts) << format_pack_checksum(pack_checksum(texts));
}

QStringList current_texts() {
  QStringList t;
  for (const QString& s : lbl_txt) t << s;
  return t;
}

QStringList default_texts() {
  QStringList t;
  for (int k = 0; k < kTextRows; ++k) t << default_text(k);
  return t;
}

class LangPack : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    init_texts();
  }
  void TearDown() override { init_texts(); }

  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  static QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Loads the bytes as a pack; returns the log.
  QString load_bytes(const QByteArray& bytes, bool* ok = nullptr) {
    QString log;
    const bool r = load_language_pack(write(QStringLiteral("test.lngpack"), bytes), log);
    if (ok) *ok = r;
    return log;
  }
  void expect_refused(const QByteArray& bytes, const QString& log_line) {
    bool ok = true;
    const QString log = load_bytes(bytes, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(log, log_line + kCrLf);
    EXPECT_EQ(current_texts(), default_texts());
  }

  QTemporaryDir dir_;
};

const QString kCountMismatch = QStringLiteral("Language file read failed! Captions count mismatch!");
const QString kChecksumBad = QStringLiteral("Language file read failed! Check sum bad!");

// --- checksum and splitting -------------------------------------------------------------------

TEST(PackChecksum, FollowsTheLineAndPositionRule) {
  EXPECT_EQ(pack_checksum({}), 0u);
  EXPECT_EQ(pack_checksum({QStringLiteral("Ab")}), 65u + 98u);  // first line: plain sum
  EXPECT_EQ(pack_checksum({QString(), QStringLiteral("Ab")}), 160u);  // (65^1) + (98^2)
  EXPECT_EQ(pack_checksum({QString(), QString(), QStringLiteral("abc")}),  // (97^2)+(98^4)+(99^6)
            unsigned((97 ^ 2) + (98 ^ 4) + (99 ^ 6)));
  EXPECT_EQ(pack_checksum({QStringLiteral("ä")}), 0xE4u);
  EXPECT_EQ(format_pack_checksum(160), QStringLiteral("000000A0"));
  EXPECT_EQ(format_pack_checksum(0), QStringLiteral("00000000"));
  EXPECT_EQ(format_pack_checksum(0xFFFFFFFFu), QStringLiteral("FFFFFFFF"));  // -1
  EXPECT_EQ(format_pack_checksum(0x8000ABCDu), QStringLiteral("8000ABCD"));
}

TEST(PackChecksum, WrapsAt32BitsOnLongLines) {
  // 639 * 4,000,000 overflows 32 bits; the sum must wrap, not fail.
  QStringList lines;
  for (int k = 0; k < 639; ++k) lines << QString();
  lines << QString(4'000'000, QLatin1Char('x'));
  std::uint32_t expected = 0;
  for (std::uint32_t i = 1; i <= 4'000'000; ++i) expected += std::uint32_t('x') ^ (639u * i);
  EXPECT_EQ(pack_checksum(lines), expected);
}

TEST(PackSplit, SplitsAtEveryKindOfLineBreak) {
  const struct {
    QString text;
    QStringList lines;
  } cases[] = {
      {QString(), {}},
      {QStringLiteral("a"), {QStringLiteral("a")}},
      {QStringLiteral("a\r\n"), {QStringLiteral("a")}},
      {QStringLiteral("a\r\n\r\n"), {QStringLiteral("a"), QString()}},
      {QStringLiteral("a\rb\nc\r\nd"),
       {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
      {QStringLiteral("\n\r"), {QString(), QString()}},  // LF, then a lone CR
      {QStringLiteral("\r\n"), {QString()}},
      {QStringLiteral(" x \t"), {QStringLiteral(" x \t")}},  // no trimming
  };
  for (const auto& c : cases) {
    for (bool bom : {true, false}) {
      const t_pack_split s = split_pack_bytes(utf16le(c.text, bom));
      EXPECT_TRUE(s.ok);
      EXPECT_EQ(s.lines, c.lines) << c.text.toStdString();
    }
  }
  EXPECT_FALSE(split_pack_bytes(QByteArray("abc")).ok);
  EXPECT_EQ(split_pack_bytes(QByteArray("\xFF\xFE", 2)).lines, QStringList());
  // A BOM is skipped only at the very start.
  EXPECT_EQ(split_pack_bytes(utf16le(QStringLiteral("a\r\n"), false) + QByteArray("\xFF\xFE", 2)).lines,
            QStringList({QStringLiteral("a"), QString(QChar(0xFEFF))}));
}

// --- loading ----------------------------------------------------------------------------------

TEST_F(LangPack, AValidPackReplacesEveryText) {
  const QStringList texts = sample_texts();
  bool ok = false;
  EXPECT_EQ(load_bytes(pack_bytes(with_checksum(texts)), &ok), QString());
  ASSERT_TRUE(ok);
  EXPECT_EQ(current_texts(), texts);
  EXPECT_EQ(msg_text(74), QString());
  EXPECT_EQ(msg_text(25), QStringLiteral("Line one\r\nline two"));
  EXPECT_EQ(msg_text(98), QStringLiteral("text index unknown..."));  // the table's structure stays
  EXPECT_EQ(control_text(QStringLiteral("menm_file"), text_role::caption, 0), QStringLiteral("File\r\nÖffnen ✓"));
  EXPECT_EQ(app_texts().title, QStringLiteral("Korvalis 8.0 EN"));
  EXPECT_EQ(app_texts().work_dir, QStringLiteral("\\Firma\\Werkzeug\\"));
}

TEST_F(LangPack, AcceptsEveryLineBreakStyleAndAMissingBom) {
  const QStringList lines = with_checksum(sample_texts());
  const QByteArray variants[] = {
      pack_bytes(lines, QStringLiteral("\n"), QStringLiteral("\n")),
      pack_bytes(lines, QStringLiteral("\r"), QString()),
      pack_bytes(lines, kCrLf, QString(), false),
      pack_bytes(lines, kCrLf, QStringLiteral("\r")),
  };
  for (const QByteArray& b : variants) {
    init_texts();
    bool ok = false;
    EXPECT_EQ(load_bytes(b, &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_EQ(current_texts(), sample_texts());
  }
}

TEST_F(LangPack, WrongLineCountsAreRefused) {
  const QStringList texts = sample_texts();
  QStringList short_pack = with_checksum(texts.mid(0, 639));  // 640 lines
  QStringList long_pack = with_checksum(texts) << QStringLiteral("x");  // 642 lines
  expect_refused(pack_bytes(short_pack), kCountMismatch);
  expect_refused(pack_bytes(long_pack), kCountMismatch);
  // One break after the checksum is allowed, a second one is an empty 642nd line.
  expect_refused(pack_bytes(with_checksum(texts), kCrLf, kCrLf + kCrLf), kCountMismatch);
  expect_refused(QByteArray(), kCountMismatch);
  expect_refused(QByteArray("\xFF\xFE", 2), kCountMismatch);
  const QByteArray good = pack_bytes(with_checksum(texts));
  expect_refused(good.left(good.size() / 2 & ~1), kCountMismatch);  // truncated
}

TEST_F(LangPack, ChecksumLineMustMatchExactly) {
  QStringList texts = sample_texts();
  // Make sure the checksum contains letters, so that case matters.
  while (!format_pack_checksum(pack_checksum(texts)).contains(QRegularExpression(QStringLiteral("[A-F]"))))
    texts[8] += QLatin1Char('x');
  const QString sum = format_pack_checksum(pack_checksum(texts));
  const QString bad_lines[] = {sum.toLower(), sum + QLatin1Char(' '),    QLatin1Char(' ') + sum,
                               sum.mid(1),    QStringLiteral("0") + sum, QStringLiteral("00000000"),
                               QString()};
  for (const QString& line : bad_lines) {
    SCOPED_TRACE(line.toStdString());
    expect_refused(pack_bytes(QStringList(texts) << line), kChecksumBad);
  }
  QStringList changed = with_checksum(texts);
  changed[100] += QLatin1Char('!');  // a text edited after the checksum was set
  expect_refused(pack_bytes(changed), kChecksumBad);
}

TEST_F(LangPack, DamagedFilesNeverCrashAndKeepTheDefaults) {
  // A UTF-8 file is read as UTF-16 and fails.
  const QString utf8 = with_checksum(sample_texts()).join(kCrLf) + kCrLf;
  bool ok = true;
  QString log = load_bytes(utf8.toUtf8(), &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(log == kCountMismatch + kCrLf || log == kChecksumBad + kCrLf) << log.toStdString();
  EXPECT_EQ(current_texts(), default_texts());

  // An odd number of bytes is no UTF-16 text.
  QByteArray odd = pack_bytes(with_checksum(sample_texts()));
  odd.append('\n');
  log = load_bytes(odd, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(log.endsWith(QStringLiteral(". Language file read failed!\r\n"))) << log.toStdString();
  EXPECT_EQ(current_texts(), default_texts());

  // Random bytes of many sizes.
  QRandomGenerator rng(1234);
  for (int n : {1, 2, 3, 64, 1000, 4097, 100000}) {
    QByteArray junk(n, '\0');
    for (char& c : junk) c = char(rng.bounded(256));
    log = load_bytes(junk, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.endsWith(kCrLf));
    EXPECT_EQ(log.count(kCrLf), 1);
  }
  // Lone surrogates and NULs are just characters.
  QByteArray nul = pack_bytes(with_checksum(sample_texts()));
  nul.insert(10, QByteArray("\0\0\x00\xD8", 4));
  log = load_bytes(nul, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(log, kChecksumBad + kCrLf);
  EXPECT_EQ(current_texts(), default_texts());
}

TEST_F(LangPack, OversizedFilesAreRefusedUnread) {
  QByteArray big(30 * 1024 * 1024, '\0');
  for (qsizetype i = 0; i < big.size(); i += 2) big[i] = 'A';
  bool ok = true;
  const QString log = load_bytes(big, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(log.startsWith(QStringLiteral("File too large"))) << log.toStdString();
  EXPECT_TRUE(log.endsWith(QStringLiteral(". Language file read failed!\r\n")));
  EXPECT_EQ(current_texts(), default_texts());
}

TEST_F(LangPack, UnreadableFilesLogTheSystemErrorText) {
  QString log;
  EXPECT_FALSE(load_language_pack(dir_.filePath(QStringLiteral("gone.lngpack")), log));
  EXPECT_TRUE(log.endsWith(QStringLiteral(". Language file read failed!\r\n"))) << log.toStdString();
  EXPECT_GT(log.size(), QStringLiteral(". Language file read failed!\r\n").size());

  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.lngpack")));
  log.clear();
  EXPECT_FALSE(load_language_pack(dir_.filePath(QStringLiteral("folder.lngpack")), log));
  EXPECT_TRUE(log.endsWith(QStringLiteral(". Language file read failed!\r\n"))) << log.toStdString();

  // A FIFO must not block the start-up.
  const QString fifo = dir_.filePath(QStringLiteral("fifo.lngpack"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  log.clear();
  EXPECT_FALSE(load_language_pack(fifo, log));
  EXPECT_TRUE(log.endsWith(QStringLiteral(". Language file read failed!\r\n"))) << log.toStdString();
  EXPECT_EQ(current_texts(), default_texts());
}

// --- finding the pack -------------------------------------------------------------------------

TEST_F(LangPack, TheFirstPackInAlphabeticalOrderIsTaken) {
  EXPECT_EQ(find_language_pack(dir_.path()), QString());
  EXPECT_EQ(load_startup_language(dir_.path()), QStringLiteral("language pack file not found\r\n"));

  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("a_folder.lngpack")));  // folders do not count
  write(QStringLiteral("notes.txt"), "x");
  write(QStringLiteral("pack.lngpack.bak"), "x");
  EXPECT_EQ(find_language_pack(dir_.path()), QString());

  QStringList b_texts = sample_texts();
  b_texts[0] = QStringLiteral("B pack");
  write(QStringLiteral("english.lngpack"), pack_bytes(with_checksum(sample_texts())));
  write(QStringLiteral("Deutsch.lngpack"), pack_bytes(with_checksum(b_texts)));
  write(QStringLiteral("zulu.lngpack"), QByteArray("broken"));
  EXPECT_EQ(QFileInfo(find_language_pack(dir_.path())).fileName(), QStringLiteral("Deutsch.lngpack"));
  EXPECT_EQ(load_startup_language(dir_.path()), QString());
  EXPECT_EQ(app_texts().title, QStringLiteral("B pack"));

  // Only one pack is read: a broken first pack leaves the defaults, however good the next one is.
  init_texts();
  write(QStringLiteral("Alpha.lngpack"), pack_bytes(with_checksum(sample_texts().mid(1))));
  EXPECT_EQ(load_startup_language(dir_.path()), kCountMismatch + kCrLf);
  EXPECT_EQ(current_texts(), default_texts());
}

// --- basic-language export and checksum writer ------------------------------------------------

TEST_F(LangPack, BasicLanguageFileHoldsTheTextsAndAZeroChecksum) {
  ASSERT_TRUE(save_basic_language(dir_.path()));
  const QByteArray bytes = read(dir_.filePath(QStringLiteral("kvl_basic_lng.txt")));
  ASSERT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE", 2)));
  EXPECT_TRUE(bytes.endsWith(utf16le(QStringLiteral("00000000\r\n"), false)));
  QString text;
  for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) text += QChar(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8));
  QStringList lines = text.split(kCrLf);
  ASSERT_EQ(lines.size(), 642);  // 641 lines, each ending in CR LF
  EXPECT_EQ(lines.takeLast(), QString());
  EXPECT_EQ(lines.takeLast(), QStringLiteral("00000000"));
  EXPECT_EQ(lines, default_texts());

  // Read back as a pack it is refused for its checksum (the defaults' sum is not 0).
  ASSERT_NE(pack_checksum(default_texts()), 0u);
  QString log;
  EXPECT_FALSE(load_language_pack(dir_.filePath(QStringLiteral("kvl_basic_lng.txt")), log));
  EXPECT_EQ(log, kChecksumBad + kCrLf);

  // An existing file is replaced.
  write(QStringLiteral("kvl_basic_lng.txt"), QByteArray(100000, 'z'));
  ASSERT_TRUE(save_basic_language(dir_.path()));
  EXPECT_EQ(read(dir_.filePath(QStringLiteral("kvl_basic_lng.txt"))), bytes);
}

TEST_F(LangPack, ExportChecksumAndLoadRoundTrip) {
  // Export the defaults, set the checksum, load: the texts are the defaults again.
  ASSERT_TRUE(save_basic_language(dir_.path()));
  const QString path = dir_.filePath(QStringLiteral("kvl_basic_lng.txt"));
  QString error;
  ASSERT_TRUE(write_pack_checksum(path, &error)) << error.toStdString();
  lbl_txt[3] = QStringLiteral("changed");
  QString log;
  ASSERT_TRUE(load_language_pack(path, log)) << log.toStdString();
  EXPECT_EQ(current_texts(), default_texts());

  // With a pack active the export reproduces the pack's texts.
  ASSERT_TRUE(load_language_pack(write(QStringLiteral("en.lngpack"), pack_bytes(with_checksum(sample_texts()))), log));
  ASSERT_TRUE(save_basic_language(dir_.path()));
  ASSERT_TRUE(write_pack_checksum(path));
  init_texts();
  ASSERT_TRUE(load_language_pack(path, log));
  EXPECT_EQ(current_texts(), sample_texts());
}

// Fault caught: the rows added after 640 leaking into the pack format - a pack of 640 texts
// refused, an added message overwritten or emptied by a pack, or the export listing the added
// rows so that a pack made from it no longer has 640 texts.
TEST_F(LangPack, AddedRowsKeepTheirGermanTextAndStayOutOfTheExport) {
  bool ok = false;
  EXPECT_EQ(load_bytes(pack_bytes(with_checksum(sample_texts())), &ok), QString());
  ASSERT_TRUE(ok);
  EXPECT_EQ(msg_text(16), QStringLiteral("T%1").arg(542 + 16));  // a pack row: translated
  for (int r = kTextRows; r < kAllTextRows; ++r) {
    EXPECT_EQ(row_text(r), default_text(r)) << r;
    EXPECT_EQ(msg_text(text_row(r).number), expand_line_breaks(default_text(r))) << r;
  }
  EXPECT_EQ(msg_text(kMsgPortBusy).arg("COM5 (/dev/ttyUSB0)"),
            QString::fromUtf8("COM5 (/dev/ttyUSB0) wird bereits von einem anderen Programm benutzt, vielleicht "
                              "von einer zweiten Instanz dieses Programms."));

  // The export made while the pack is active has the 640 pack texts and the checksum line, and
  // none of the added texts; with its checksum set it loads as a pack again.
  ASSERT_TRUE(save_basic_language(dir_.path()));
  const QString path = dir_.filePath(QStringLiteral("kvl_basic_lng.txt"));
  const t_pack_split sp = split_pack_bytes(read(path));
  ASSERT_TRUE(sp.ok);
  ASSERT_EQ(sp.lines.size(), kPackLines);
  EXPECT_EQ(sp.lines.mid(0, kTextRows), sample_texts());
  for (int r = kTextRows; r < kAllTextRows; ++r) EXPECT_FALSE(sp.lines.contains(default_text(r))) << r;
  ASSERT_TRUE(write_pack_checksum(path));
  init_texts();
  QString log;
  ASSERT_TRUE(load_language_pack(path, log)) << log.toStdString();
  EXPECT_EQ(current_texts(), sample_texts());
  EXPECT_EQ(msg_text(kMsgDescriptionCut), default_text(kTextRows));
}

TEST_F(LangPack, ChecksumWriterAcceptsTextsWithOrWithoutAChecksumLine) {
  const QStringList texts = sample_texts();
  const QString with_line =
      write(QStringLiteral("a.lngpack"), pack_bytes(QStringList(texts) << QStringLiteral("deadbeef")));
  const QString without = write(QStringLiteral("b.lngpack"), pack_bytes(texts, QStringLiteral("\n"), QString(), false));
  for (const QString& p : {with_line, without}) {
    QString error;
    ASSERT_TRUE(write_pack_checksum(p, &error)) << error.toStdString();
    EXPECT_EQ(read(p), pack_bytes(with_checksum(texts)));
  }
}

TEST_F(LangPack, ChecksumWriterRefusesWhatItCannotTrustAndLeavesTheFile) {
  const QStringList texts = sample_texts();
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"too few lines", pack_bytes(texts.mid(0, 600))},
      {"too many lines", pack_bytes(with_checksum(texts) << QStringLiteral("extra"))},
      {"line 641 no checksum", pack_bytes(QStringList(texts) << QStringLiteral("Mehr Text"))},
      {"text missing", pack_bytes(with_checksum(texts.mid(1)))},
      {"utf-8", QByteArray("\xEF\xBB\xBF") + (texts.join(kCrLf) + kCrLf).toUtf8()},
      {"utf-16 be", QByteArray("\xFE\xFF") + QByteArray(2 * 640, 'a')},
      {"odd size", pack_bytes(texts) + QByteArray("x")},
      {"empty", QByteArray()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString p = write(QStringLiteral("bad.lngpack"), c.bytes);
    QString error;
    EXPECT_FALSE(write_pack_checksum(p, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read(p), c.bytes);
  }
  QString error;
  EXPECT_FALSE(write_pack_checksum(dir_.filePath(QStringLiteral("missing.lngpack")), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("missing.lngpack"))));
}

// --- the lngpack_sum program ------------------------------------------------------------------

class LngpackSumTool : public LangPack {
 protected:
  struct run_result {
    int code = -1;
    QString out, err;
  };
  // max_file_bytes > 0: the tool runs with its files capped at that size (a disk that fills up).
  static run_result run(const QStringList& args, rlim_t max_file_bytes = 0) {
    QProcess p;
    if (max_file_bytes > 0)
      p.setChildProcessModifier([max_file_bytes] {
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = max_file_bytes;
        ::setrlimit(RLIMIT_FSIZE, &lim);
      });
    p.start(QStringLiteral(KVL_BUILD_DIR "/tools/lngpack_sum/lngpack_sum"), args);
    run_result r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(30000)) return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
  }
};

TEST_F(LngpackSumTool, UsageErrorsExitWithTwo) {
  for (const QStringList& args : {QStringList(), QStringList({QStringLiteral("a"), QStringLiteral("b")}),
                                  QStringList({QStringLiteral("--check")}), QStringList({QStringLiteral("-x")})}) {
    const run_result r = run(args);
    EXPECT_EQ(r.code, 2) << args.join(u' ').toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("usage: lngpack_sum")));
  }
  const run_result help = run({QStringLiteral("--help")});
  EXPECT_EQ(help.code, 0);
}

TEST_F(LngpackSumTool, MakesATranslatedExportLoadable) {
  ASSERT_TRUE(save_basic_language(dir_.path()));
  const QString exported = dir_.filePath(QStringLiteral("kvl_basic_lng.txt"));
  // The translator edits the texts (here: the first line), keeping the layout.
  QByteArray bytes = read(exported);
  const QByteArray title = utf16le(QStringLiteral("Korvalis 8.0"), false);
  bytes.replace(bytes.indexOf(title), title.size(), utf16le(QStringLiteral("Korvalis 8.0 English"), false));
  const QString pack = write(QStringLiteral("english.lngpack"), bytes);

  EXPECT_EQ(run({QStringLiteral("--check"), pack}).code, 1);
  run_result r = run({pack});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(run({QStringLiteral("--check"), pack}).code, 0);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 2);  // no temporary file left behind

  EXPECT_EQ(load_startup_language(dir_.path()), QString());
  EXPECT_EQ(app_texts().title, QStringLiteral("Korvalis 8.0 English"));
  EXPECT_EQ(msg_text(74), QStringLiteral("Parameter ausgelesen"));
}

// The disk fills up while the pack is rewritten: the tool says so with the system's reason and
// fails; the pack stays as it was (it used to be cut short while the tool reported success).
TEST_F(LngpackSumTool, FullDiskIsReportedAndThePackKept) {
  ASSERT_TRUE(save_basic_language(dir_.path()));
  const QString pack = dir_.filePath(QStringLiteral("kvl_basic_lng.txt"));
  const QByteArray before = read(pack);
  ASSERT_GT(before.size(), 4096);
  const run_result r = run({pack}, 4096);
  EXPECT_EQ(r.code, 1) << r.out.toStdString();
  EXPECT_TRUE(r.err.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(QStringLiteral("Unknown error"))) << r.err.toStdString();
  EXPECT_EQ(read(pack), before);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary file left
}

TEST_F(LngpackSumTool, RefusedPacksExitWithOneAndStayUnchanged) {
  const QByteArray bad = pack_bytes(sample_texts().mid(0, 500));
  const QString p = write(QStringLiteral("bad.lngpack"), bad);
  const run_result r = run({p});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("500"))) << r.err.toStdString();
  EXPECT_EQ(read(p), bad);
  EXPECT_EQ(run({dir_.filePath(QStringLiteral("none.lngpack"))}).code, 1);
}

}  // namespace
