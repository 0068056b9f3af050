// Names cut to the room a form reads them into: whole characters where the name is UTF-8, exact bytes
// otherwise.

#include <QTest>

#include "forms/field_text.h"

using namespace pelk;

// Table-driven check of LimitBytes with a room of 254 bytes: each row pairs a name with the part
// of it that must remain.
class TestFieldText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void limitsBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("limited");
        const QByteArray a253(253, 'a');
        QTest::newRow("shorter") << QByteArray("report") << QByteArray("report");
        QTest::newRow("exactly the room") << a253 + 'b' << a253 + 'b';
        QTest::newRow("one byte over") << a253 + "bc" << a253 + 'b';
        // The two-byte character would take bytes 254 and 255, so it goes as a whole and only the
        // 253 bytes before it stay.
        QTest::newRow("UTF-8 character across the limit") << a253 + "\xc3\xa9" << a253;
        QTest::newRow("UTF-8 character ending at the limit") << a253.left(252) + "\xc3\xa9x" << a253.left(252) + "\xc3\xa9";
        // 255 bytes in, 254 out.
        QTest::newRow("not UTF-8: exact bytes") << a253 + "\xe9\xe9" << a253 + "\xe9";
    }

    void limitsBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, limited);
        QCOMPARE(LimitBytes(name, 254), limited);
    }
};

QTEST_APPLESS_MAIN(TestFieldText)
#include "test_field_text.moc"
