#include "core/translation/TranslationConfig.h"

#include <QTest>

using Ostrane::Core::TranslationConfig;
using Ostrane::Core::TranslationProvider;

class tst_TranslationConfig : public QObject
{
    Q_OBJECT

private slots:
    void isValid_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("valid");

        QTest::newRow("default") << 0 << QString() << QString() << false;
        QTest::newRow("free service without credentials") << 3 << QString() << QString() << true;
        QTest::newRow("baidu with both") << 1 << u"id"_qs << u"key"_qs << true;
        QTest::newRow("baidu with a blank app id") << 1 << u"   "_qs << u"key"_qs << false;
        QTest::newRow("youdao without a secret") << 2 << u"id"_qs << QString() << false;
        QTest::newRow("unknown provider") << 9 << u"id"_qs << u"key"_qs << false;
    }

    void isValid()
    {
        QFETCH(int, provider);
        QFETCH(QString, appId);
        QFETCH(QString, secret);
        QFETCH(bool, valid);
        TranslationConfig config;
        config.Provider = static_cast<TranslationProvider>(provider);
        config.AppId = appId;
        config.SecretKey = secret;
        QCOMPARE(config.IsValid(), valid);
    }

    void defaults()
    {
        const TranslationConfig config;
        QCOMPARE(config.SourceLanguage, u"auto"_qs);
        QCOMPARE(config.TargetLanguage, u"zh"_qs);
        QCOMPARE(config.SecondaryTargetLanguage, u"en"_qs);
        QCOMPARE(config.TimeoutMs, 30000);
        QCOMPARE(Ostrane::Core::ToString(TranslationProvider::BilibiliIndex), u"BilibiliIndex"_qs);
    }
};

QTEST_GUILESS_MAIN(tst_TranslationConfig)
#include "tst_TranslationConfig.moc"
