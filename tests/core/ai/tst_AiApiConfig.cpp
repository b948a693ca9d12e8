#include "core/ai/AiApiConfig.h"

#include <QTest>

using Ostrane::Core::AiApiConfig;
using Ostrane::Core::AiProtocolType;

class tst_AiApiConfig : public QObject
{
    Q_OBJECT

private slots:
    void defaultOpenAiProviderIsANewProviderNamedOpenAi()
    {
        const AiApiConfig plain;
        const AiApiConfig openAi = AiApiConfig::CreateDefaultOpenAi();
        QCOMPARE(openAi.Name, u"OpenAI"_qs);
        QCOMPARE(openAi.Protocol, u"OpenAI"_qs);
        QCOMPARE(openAi.BaseUrl, plain.BaseUrl);
        QVERIFY(openAi.BaseUrl.startsWith(u"https://"_qs));
        QVERIFY(openAi.BaseUrl.endsWith(u"/v1"_qs));
        QCOMPARE(openAi.Id.size(), 32);
        QVERIFY(openAi.Id != plain.Id);
        QVERIFY(openAi.IsEnabled);
        QCOMPARE(openAi.TimeoutSeconds, 60);
    }

    void effectiveKeyDropsOnlyProtectedValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("effective");
        QTest::newRow("absent") << QString() << u""_qs;
        QTest::newRow("protected") << u"dp:AAAA"_qs << u""_qs;
        QTest::newRow("bare prefix") << u"dp:"_qs << u""_qs;
        QTest::newRow("two letters") << u"dp"_qs << u"dp"_qs;
        QTest::newRow("upper-case prefix") << u"DP:secret"_qs << u"DP:secret"_qs;
        QTest::newRow("plain key") << u"sk-123"_qs << u"sk-123"_qs;
    }

    void effectiveKeyDropsOnlyProtectedValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, effective);
        AiApiConfig config;
        config.ApiKey = key;
        QCOMPARE(config.GetEffectiveApiKey(), effective);
        QVERIFY(!config.GetEffectiveApiKey().isNull());
    }

    void protocolTextSelectsTheWireProtocol_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<AiProtocolType>("type");
        QTest::newRow("Claude") << u"Claude"_qs << AiProtocolType::Anthropic;
        QTest::newRow("mixed case anthropic") << u"aNtHrOpIc"_qs << AiProtocolType::Anthropic;
        QTest::newRow("upper CLAUDE") << u"CLAUDE"_qs << AiProtocolType::Anthropic;
        QTest::newRow("contains the word") << u"Claude-compatible"_qs << AiProtocolType::OpenAI;
        QTest::newRow("OpenAI") << u"OpenAI"_qs << AiProtocolType::OpenAI;
        QTest::newRow("empty") << u""_qs << AiProtocolType::OpenAI;
        QTest::newRow("absent") << QString() << AiProtocolType::OpenAI;
    }

    void protocolTextSelectsTheWireProtocol()
    {
        QFETCH(QString, protocol);
        QFETCH(AiProtocolType, type);
        AiApiConfig config;
        config.Protocol = protocol;
        QCOMPARE(config.ProtocolType(), type);
        QCOMPARE(config.UsesMessagesProtocol(), type == AiProtocolType::Anthropic);
    }

    void cloneIsIndependent()
    {
        AiApiConfig source;
        source.Protocol = QString();
        source.Name = QString();
        source.Id = QString();
        source.CustomModels = QStringList();
        source.CachedModels = {u"a"_qs};
        source.TimeoutSeconds = -5;
        AiApiConfig copy = source.Clone();
        QVERIFY(copy.Id.isNull());
        QVERIFY(copy.Name.isEmpty() && !copy.Name.isNull());
        QCOMPARE(copy.Protocol, u"OpenAI"_qs);
        QVERIFY(copy.CustomModels.isEmpty());
        QCOMPARE(copy.TimeoutSeconds, 60);
        copy.CachedModels.append(u"b"_qs);
        QCOMPARE(source.CachedModels, QStringList{u"a"_qs});
    }
};

QTEST_GUILESS_MAIN(tst_AiApiConfig)
#include "tst_AiApiConfig.moc"
