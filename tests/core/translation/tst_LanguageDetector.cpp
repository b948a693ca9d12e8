#include "core/translation/LanguageDetector.h"

#include <QTest>

using Ostrane::Core::LanguageDetector;
using Ostrane::Core::ResolvedLanguages;

class tst_LanguageDetector : public QObject
{
    Q_OBJECT

private slots:
    void detect_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");

        QTest::newRow("English") << u"The quick brown fox jumps."_qs << u"en"_qs;
        QTest::newRow("Chinese with a few English words") << u"我们用 Qt 写界面"_qs << u"zh"_qs;
        QTest::newRow("English with a little Chinese") << u"We like 中文 very much"_qs << u"en"_qs;
        QTest::newRow("one kana in Chinese") << u"日本語の本"_qs << u"ja"_qs;
        QTest::newRow("Hangul before kana") << u"한국어の"_qs << u"ko"_qs;
        QTest::newRow("Hangul under half the Han") << u"漢字漢字漢字한"_qs << u"zh"_qs;
        QTest::newRow("digits and punctuation") << u"12:30, 45%!"_qs << u"auto"_qs;
        QTest::newRow("blank") << u"  \n"_qs << u"auto"_qs;
        QTest::newRow("Russian") << u"Привет, мир"_qs << u"ru"_qs;
        QTest::newRow("Arabic") << u"مرحبا"_qs << u"ar"_qs;
        QTest::newRow("Thai") << u"สวัสดี"_qs << u"th"_qs;
        QTest::newRow("one Vietnamese letter") << u"\u1EA1 1"_qs << u"auto"_qs;
        QTest::newRow("two Vietnamese letters") << u"\u1EA1\u1EC7"_qs << u"vi"_qs;
        QTest::newRow("accented Latin is not counted") << u"éàü"_qs << u"auto"_qs;
    }

    void detect()
    {
        QFETCH(QString, text);
        QFETCH(QString, language);
        QCOMPARE(LanguageDetector::Detect(text), language);
    }

    void isSameLanguage_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");

        QTest::newRow("Chinese variants") << u"zh"_qs << u"zh-CHT"_qs << true;
        QTest::newRow("case") << u"ZH"_qs << u"zh"_qs << true;
        QTest::newRow("too short for the family") << u"z"_qs << u"zh"_qs << false;
        QTest::newRow("two empty") << u""_qs << u""_qs << false;
        QTest::newRow("different") << u"en"_qs << u"ja"_qs << false;
    }

    void isSameLanguage()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(LanguageDetector::IsSameLanguage(a, b), same);
    }

    void resolveLanguages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("secondary");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("switched");

        QTest::newRow("Chinese text to Chinese")
            << u"你好世界"_qs << u"auto"_qs << u"zh"_qs << u"en"_qs << u"zh"_qs << u"en"_qs << true;
        QTest::newRow("English text to English")
            << u"hello there"_qs << u"auto"_qs << u"en"_qs << u"zh"_qs << u"en"_qs << u"zh"_qs << true;
        QTest::newRow("secondary is the same language")
            << u"hello there"_qs << u"auto"_qs << u"en"_qs << u"en"_qs << u"auto"_qs << u"en"_qs << false;
        QTest::newRow("digits only") << u"12345"_qs << u"auto"_qs << u"zh"_qs << u"en"_qs << u"auto"_qs << u"zh"_qs
                                     << false;
        QTest::newRow("English text to Chinese")
            << u"hello there"_qs << u"auto"_qs << u"zh"_qs << u"en"_qs << u"auto"_qs << u"zh"_qs << false;
        QTest::newRow("blank settings take their defaults")
            << u"你好"_qs << u" "_qs << u""_qs << QString() << u"zh"_qs << u"en"_qs << true;
        QTest::newRow("explicit source") << u"hello"_qs << u"zh-CHT"_qs << u"zh"_qs << u"en"_qs << u"zh-CHT"_qs
                                         << u"en"_qs << true;
    }

    void resolveLanguages()
    {
        QFETCH(QString, text);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, secondary);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, switched);
        const ResolvedLanguages pair = LanguageDetector::ResolveLanguages(text, source, target, secondary);
        QCOMPARE(pair.From, from);
        QCOMPARE(pair.To, to);
        QCOMPARE(pair.UsedSecondaryTarget, switched);
        QCOMPARE(pair.DetectedLanguage, LanguageDetector::Detect(text));
    }
};

QTEST_GUILESS_MAIN(tst_LanguageDetector)
#include "tst_LanguageDetector.moc"
