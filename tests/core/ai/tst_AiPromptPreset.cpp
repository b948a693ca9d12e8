#include "core/ai/AiPromptPreset.h"

#include <QTest>

using Ostrane::Core::AiPromptPreset;

class tst_AiPromptPreset : public QObject
{
    Q_OBJECT

private slots:
    void newPresetHasItsDefaults()
    {
        const AiPromptPreset preset;
        QCOMPARE(preset.Id.size(), 32);
        QCOMPARE(preset.Name, u"新提示词"_qs);
        QVERIFY(preset.Content.isEmpty() && !preset.Content.isNull());
        QVERIFY(!preset.IsDefault);
        QVERIFY(AiPromptPreset().Id != preset.Id);
    }

    void cloneKeepsAnAbsentIdAbsent()
    {
        AiPromptPreset source;
        source.Id = QString();
        source.Name = QString();
        source.Content = u"line one\nline two"_qs;
        source.IsDefault = true;
        const AiPromptPreset copy = source.Clone();
        QVERIFY(copy.Id.isNull());
        QVERIFY(copy.Name.isEmpty() && !copy.Name.isNull());
        QCOMPARE(copy.Content, source.Content);
        QVERIFY(copy.IsDefault);
    }
};

QTEST_GUILESS_MAIN(tst_AiPromptPreset)
#include "tst_AiPromptPreset.moc"
