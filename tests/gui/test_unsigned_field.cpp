// How the piece-size dialog reads its field back: one table of texts and what each yields.

#include <QTest>

#include "forms/unsigned_field.h"

using namespace pelk;

// Runs ReadUnsignedField() over one table. An empty optional means the text is no number, which is
// kept apart from a number that is zero.
class TestUnsignedField : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In rows that are not accepted the value is only a filler; reads() never compares it.
    void reads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<quint32>("value");
        QTest::newRow("digits") << "2000000" << true << 2000000u;
        QTest::newRow("blanks around") << " 2000000 " << true << 2000000u;
        QTest::newRow("tabs around") << "\t7\t" << true << 7u;
        QTest::newRow("leading zeros") << "0012" << true << 12u;
        QTest::newRow("plus sign") << "+5" << true << 5u;
        QTest::newRow("blank then plus") << "  +5" << true << 5u;
        QTest::newRow("zero") << "0" << true << 0u;
        QTest::newRow("zeros with blanks") << " 00 " << true << 0u;
        QTest::newRow("largest") << "4294967295" << true << 4294967295u;
        // Kept to 32 bits by wrapping, this would read as 0.
        QTest::newRow("one above largest clamps") << "4294967296" << true << 4294967295u;
        QTest::newRow("huge clamps") << "99999999999999999999999999" << true << 4294967295u;
        // "1" and 30 blanks make 31 characters, so the x is the 32nd and goes unseen. Within the
        // limit it would have the text refused, as in "12abc".
        QTest::newRow("31 characters read, the rest ignored") << QStringLiteral("1") + QString(30, QLatin1Char(' ')) + QStringLiteral("x")
                                                                << true << 1u;
        // 30 zeros and the "1" fill the 31 characters; the "2" is dropped and the result is 1, not
        // 12.
        QTest::newRow("digit beyond 31 characters ignored") << QString(30, QLatin1Char('0')) + QStringLiteral("12") << true << 1u;
        QTest::newRow("empty") << "" << false << 0u;
        QTest::newRow("blanks only") << "   " << false << 0u;
        // The 31 blanks use up the limit, which leaves the same case as blanks only.
        QTest::newRow("number beyond 31 characters") << QString(31, QLatin1Char(' ')) + QStringLiteral("5") << false << 0u;
        QTest::newRow("minus") << "-5" << false << 0u;
        QTest::newRow("blank then minus zero") << " -0" << false << 0u;
        QTest::newRow("plus alone") << "+" << false << 0u;
        // Refused although "0" and "+5" are both accepted.
        QTest::newRow("plus zero") << "+0" << false << 0u;
        QTest::newRow("two signs") << "++5" << false << 0u;
        QTest::newRow("letters") << "abc" << false << 0u;
        QTest::newRow("trailing letters") << "12abc" << false << 0u;
        QTest::newRow("two numbers") << "1 2" << false << 0u;
        QTest::newRow("hexadecimal") << "0x10" << false << 0u;
        QTest::newRow("separators") << "1,440,000" << false << 0u;
        // Unicode counts these as digits and so does QChar::isDigit(), but the field takes ASCII
        // digits only.
        QTest::newRow("full-width digits") << QString::fromUtf8("１２") << false << 0u;
        // Blanks and tabs are skipped in front of a number; isspace() would let the line feed
        // through as well.
        QTest::newRow("line feed is no blank") << "\n5" << false << 0u;
    }

    void reads()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(quint32, value);
        const std::optional<std::uint32_t> read = ReadUnsignedField(text);
        // Checked first, because reading *read from an empty optional is undefined.
        QCOMPARE(read.has_value(), accepted);
        if (accepted)
            QCOMPARE(*read, value);
    }
};

QTEST_APPLESS_MAIN(TestUnsignedField)
#include "test_unsigned_field.moc"
