// The four settings: defaults, round trips of 32-bit values, and values that cannot be read.

#include <limits>

#include "gui_test_support.h"
#include "ui/settings_store.h"

using namespace pelk;

// Exercises the settings functions against a store cleared before each test. Values get in through
// the write functions, through a test helper that stores arbitrary variants, or as raw bytes in
// the settings file. They come back through the typed reads, whose second argument is returned
// when nothing usable is stored. Tests with a matching _data function run once per row.
class TestSettingsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { test::ClearSettings(); }

    void missingValuesReadAsTheirDefaults()
    {
        QCOMPARE(settings::ReadInt(settings::kX, settings::kDefaultX), 0);
        QCOMPARE(settings::ReadInt(settings::kY, settings::kDefaultY), 0);
        QCOMPARE(settings::ReadUInt(settings::kUserSize, settings::kDefaultUserSize), 1u);
        QCOMPARE(settings::ReadInt(settings::kSize, settings::kDefaultSize), 0);
    }

    void signedValuesRoundTrip_data()
    {
        QTest::addColumn<int>("value");
        QTest::newRow("left of the primary screen") << -20;
        QTest::newRow("zero") << 0;
        QTest::newRow("size index outside the list") << 7;
        QTest::newRow("lowest") << std::numeric_limits<qint32>::min();
        QTest::newRow("highest") << std::numeric_limits<qint32>::max();
    }
    void signedValuesRoundTrip()
    {
        QFETCH(int, value);
        settings::WriteInt(settings::kX, value);
        // No row holds 12345, so a read that fell back to its default cannot pass for a round
        // trip.
        QCOMPARE(settings::ReadInt(settings::kX, 12345), value);
    }

    void unsignedValuesRoundTrip_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::newRow("zero is kept, not corrected") << 0u;
        QTest::newRow("a million") << 1000000u;
        QTest::newRow("highest") << std::numeric_limits<quint32>::max();
    }
    void unsignedValuesRoundTrip()
    {
        QFETCH(quint32, value);
        settings::WriteUInt(settings::kUserSize, value);
        // The default of 1 would show up in the zero row if a stored 0 were treated as missing.
        QCOMPARE(settings::ReadUInt(settings::kUserSize, 1), value);
    }

    void unreadableValuesReadAsTheirDefaults_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("asUnsigned");
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << false;
        QTest::newRow("fraction") << QVariant(QStringLiteral("1.5")) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        // One more than the highest qint32, 2147483647; the unsigned row below is likewise one
        // more than 4294967295.
        QTest::newRow("beyond 32 bits signed") << QVariant(QStringLiteral("2147483648")) << false;
        QTest::newRow("beyond 32 bits unsigned") << QVariant(QStringLiteral("4294967296")) << true;
        QTest::newRow("negative unsigned") << QVariant(QStringLiteral("-1")) << true;
        QTest::newRow("list") << QVariant(QStringList{QStringLiteral("1"), QStringLiteral("2")}) << false;
    }
    void unreadableValuesReadAsTheirDefaults()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, asUnsigned);
        test::WriteSetting("SIZE", stored);
        // 77 differs from what a partial parse would give, such as 1 from "1.5", and from the 0 of
        // a failed conversion.
        if (asUnsigned)
            QCOMPARE(settings::ReadUInt(settings::kSize, 77u), 77u);
        else
            QCOMPARE(settings::ReadInt(settings::kSize, 77), 77);
    }

    void aDamagedFileReadsAsDefaults()
    {
        const QString path = QSettings(QStringLiteral("NLQ"), QStringLiteral("PELK")).fileName();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is explicit because the data starts with a zero byte, where a write of a C
        // string would stop at once. The 20 bytes are the literal's 19 characters and its
        // terminating zero.
        file.write("\x00\xff[[[X=\n=5\nUSERSIZE", 20);
        file.close();
        QCOMPARE(settings::ReadInt(settings::kX, -3), -3);
        QCOMPARE(settings::ReadUInt(settings::kUserSize, 1u), 1u);
    }
};

PELK_GUI_TEST_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
