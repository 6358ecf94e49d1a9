// The message names of core/message_ids.h against the text table: every name stands for the
// message its comment quotes, so a wrong number in the list is caught here and not on a dialog.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <set>

#include "core/message_ids.h"
#include "texts/text_table.h"

using namespace kvl;

namespace {

// Default text of message n as the table holds it ("|" not expanded); null when there is none
// or more than one.
QString message_default(int n) {
  QString found;
  int count = 0;
  for (int r = 0; r < kAllTextRows; ++r) {
    if (text_row(r).kind != tk_message || text_row(r).number != n) continue;
    found = default_text(r);
    ++count;
  }
  return count == 1 ? found : QString();
}

// The quoted text of a comment as a pattern over the whole message: "..." stands for words left out.
QRegularExpression quote_pattern(const QString& quote) {
  QStringList pieces = quote.split(QStringLiteral("..."));
  for (QString& p : pieces) p = QRegularExpression::escape(p);
  return QRegularExpression(QRegularExpression::anchoredPattern(pieces.join(QStringLiteral(".*"))),
                            QRegularExpression::DotMatchesEverythingOption);
}

TEST(MessageIds, EveryNameQuotesTheStartOfItsMessage) {
  QFile header(QStringLiteral(KVL_SOURCE_DIR "/src/core/message_ids.h"));
  ASSERT_TRUE(header.open(QIODevice::ReadOnly | QIODevice::Text));
  const QStringList lines = QString::fromUtf8(header.readAll()).split(QLatin1Char('\n'));

  const QRegularExpression enumerator(QStringLiteral(R"(^\s*(kMsg\w+)\s*=)"));
  const QRegularExpression named(QStringLiteral(R"re(^\s*(kMsg\w+)\s*=\s*(\d+),\s*//\s*"(.*?)")re"));
  std::set<int> numbers;
  int checked = 0;
  for (const QString& line : lines) {
    if (!enumerator.match(line).hasMatch()) continue;
    const QRegularExpressionMatch m = named.match(line);
    ASSERT_TRUE(m.hasMatch()) << "no number or quoted text: " << line.toStdString();
    const QString name = m.captured(1);
    const int n = m.captured(2).toInt();
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(numbers.insert(n).second) << "number " << n << " named twice";
    const QString text = message_default(n);
    ASSERT_FALSE(text.isNull()) << "no message " << n << " in the table";
    EXPECT_TRUE(quote_pattern(m.captured(3)).match(text).hasMatch())
        << "message " << n << " is \"" << text.toStdString() << "\", the comment quotes \""
        << m.captured(3).toStdString() << "\"";
    ++checked;
  }
  EXPECT_GE(checked, 90);  // the list was read at all
}

}  // namespace
