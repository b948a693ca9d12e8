#include "core/recording/RecordingOptions.h"

#include <QTest>

using namespace Ostrane::Core;

Q_DECLARE_METATYPE(Ostrane::Core::RecordQuality)

class tst_RecordingOptions : public QObject
{
    Q_OBJECT

private slots:
    void effectivePresetId_data();
    void effectivePresetId();
};

void tst_RecordingOptions::effectivePresetId_data()
{
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<RecordQuality>("quality");
    QTest::addColumn<QString>("effective");
    QTest::newRow("empty id names the quality") << QString() << RecordQuality::HighFps << u"HighFps"_qs;
    QTest::newRow("empty id, quality at construction") << QString() << RecordingOptions{}.Quality << u"Standard"_qs;
    QTest::newRow("an id wins over the quality")
        << u"u20250101120000123"_qs << RecordQuality::Saver << u"u20250101120000123"_qs;
}

void tst_RecordingOptions::effectivePresetId()
{
    QFETCH(QString, presetId);
    QFETCH(RecordQuality, quality);
    QFETCH(QString, effective);
    RecordingOptions options;
    options.PresetId = presetId;
    options.Quality = quality;
    QCOMPARE(options.EffectivePresetId(), effective);
}

QTEST_GUILESS_MAIN(tst_RecordingOptions)
#include "tst_RecordingOptions.moc"
