#include "core/translation/TranslationLanguage.h"

#include <QTest>

using Ostrane::Core::TranslationLanguage;
using Ostrane::Core::TranslationProvider;

Q_DECLARE_METATYPE(TranslationProvider)

class tst_TranslationLanguage : public QObject
{
    Q_OBJECT

private slots:
    void lists()
    {
        const auto& targets = TranslationLanguage::TargetLanguages();
        const auto& sources = TranslationLanguage::SourceLanguages();
        QCOMPARE(targets.size(), 17);
        QCOMPARE(sources.size(), 18);
        QCOMPARE(sources.constFirst(), std::make_pair(u"自动检测"_qs, u"auto"_qs));
        QCOMPARE(sources.mid(1), targets);
        QCOMPARE(targets.constFirst(), std::make_pair(u"简体中文"_qs, u"zh"_qs));
        QCOMPARE(targets.at(1), std::make_pair(u"繁体中文"_qs, u"zh-CHT"_qs));
        QCOMPARE(targets.constLast(), std::make_pair(u"土耳其语"_qs, u"tr"_qs));
    }

    void providerCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("baidu");
        QTest::addColumn<QString>("youdao");

        QTest::newRow("simplified Chinese") << u"zh"_qs << u"zh"_qs << u"zh-CHS"_qs;
        QTest::newRow("traditional Chinese") << u"zh-CHT"_qs << u"cht"_qs << u"zh-CHT"_qs;
        QTest::newRow("Japanese") << u"ja"_qs << u"jp"_qs << u"ja"_qs;
        QTest::newRow("Malay") << u"ms"_qs << u"may"_qs << u"ms"_qs;
        QTest::newRow("Vietnamese") << u"vi"_qs << u"vie"_qs << u"vi"_qs;
        QTest::newRow("codes match exactly") << u"EN"_qs << u"auto"_qs << u"auto"_qs;
        QTest::newRow("null") << QString() << u"auto"_qs << u"auto"_qs;
    }

    void providerCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, baidu);
        QFETCH(QString, youdao);
        QCOMPARE(TranslationLanguage::GetBaiduCode(code), baidu);
        QCOMPARE(TranslationLanguage::GetYoudaoCode(code), youdao);
        if (baidu != u"auto") {
            QCOMPARE(TranslationLanguage::GetInternalFromBaiduCode(baidu), code);
            QCOMPARE(TranslationLanguage::GetInternalFromYoudaoCode(youdao), code);
        }
    }

    void toInternalCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<TranslationProvider>("provider");
        QTest::addColumn<QString>("internal");

        QTest::newRow("padded mixed-case table code") << u" Zh-cht "_qs << TranslationProvider::Youdao << u"zh-CHT"_qs;
        QTest::newRow("youdao simplified") << u"zh-CHS"_qs << TranslationProvider::Youdao << u"zh"_qs;
        QTest::newRow("baidu korean") << u"kor"_qs << TranslationProvider::Baidu << u"ko"_qs;
        QTest::newRow("baidu code under another provider") << u"kor"_qs << TranslationProvider::None << u"kor"_qs;
        QTest::newRow("unknown region code") << u"xx-YY"_qs << TranslationProvider::None << u"xx"_qs;
        QTest::newRow("regional English") << u"en-US"_qs << TranslationProvider::Baidu << u"en"_qs;
        QTest::newRow("Taiwanese Chinese") << u"zh-TW"_qs << TranslationProvider::Youdao << u"zh"_qs;
        QTest::newRow("blank") << u"  "_qs << TranslationProvider::Baidu << u"  "_qs;
        QTest::newRow("null") << QString() << TranslationProvider::Baidu << u""_qs;
    }

    void toInternalCode()
    {
        QFETCH(QString, code);
        QFETCH(TranslationProvider, provider);
        QFETCH(QString, internal);
        const QString result = TranslationLanguage::ToInternalCode(code, provider);
        QCOMPARE(result, internal);
        QVERIFY(!result.isNull());
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("detectedName");

        QTest::newRow("auto") << u"auto"_qs << u"自动检测"_qs << u"auto"_qs;
        QTest::newRow("null") << QString() << u"自动检测"_qs << u"自动检测"_qs;
        QTest::newRow("upper case") << u"EN"_qs << u"EN"_qs << u"英语"_qs;
        QTest::newRow("region") << u"en-GB"_qs << u"en-GB"_qs << u"英语"_qs;
        QTest::newRow("baidu code") << u"spa"_qs << u"spa"_qs << u"西班牙语"_qs;
        QTest::newRow("youdao code") << u"zh-CHS"_qs << u"zh-CHS"_qs << u"简体中文"_qs;
        QTest::newRow("table code") << u"th"_qs << u"泰语"_qs << u"泰语"_qs;
        QTest::newRow("unknown") << u"xx"_qs << u"xx"_qs << u"xx"_qs;
    }

    void displayNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, detectedName);
        QCOMPARE(TranslationLanguage::GetDisplayName(code), name);
        QCOMPARE(TranslationLanguage::GetDetectedLanguageDisplayName(code), detectedName);
    }
};

QTEST_GUILESS_MAIN(tst_TranslationLanguage)
#include "tst_TranslationLanguage.moc"
