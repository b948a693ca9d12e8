#include "core/translation/TranslationResults.h"

#include <QTest>

using Ostrane::Core::ImageTranslationFailure;
using Ostrane::Core::ImageTranslationResult;
using Ostrane::Core::TextSegmentsTranslationResult;
using Ostrane::Core::TextTranslationResult;
using Ostrane::Core::TranslationResult;
using Ostrane::Core::TranslationTextPair;

Q_DECLARE_METATYPE(ImageTranslationResult)

class tst_TranslationResults : public QObject
{
    Q_OBJECT

private slots:
    void textResultForms()
    {
        const TextTranslationResult empty = TextTranslationResult::Ok(QString());
        QVERIFY(empty.Success);
        QCOMPARE(empty.ToString(), u""_qs);
        QVERIFY(!empty.ToString().isNull());
        QVERIFY(empty.Pairs.isEmpty());
        QVERIFY(empty.DetectedLanguage.isNull());

        const TextTranslationResult ok = TextTranslationResult::Ok(u"你好"_qs, u"en"_qs, {{0, 5, 0, 2}});
        QCOMPARE(ok.ToString(), u"你好"_qs);
        QCOMPARE(ok.Pairs, (QList<TranslationTextPair>{{0, 5, 0, 2}}));

        const TextTranslationResult failed = TextTranslationResult::Fail(u"54003"_qs, u"访问频率受限"_qs);
        QVERIFY(!failed.Success);
        QVERIFY(failed.Text.isNull());
        QCOMPARE(failed.ToString(), u"[54003] 访问频率受限"_qs);

        const TextSegmentsTranslationResult segments = TextSegmentsTranslationResult::Fail(u"X"_qs, u"m"_qs);
        QVERIFY(!segments.Success);
        QVERIFY(segments.Translations.isEmpty());
        QCOMPARE(TextSegmentsTranslationResult::Ok({u"a"_qs}).Translations, QStringList{u"a"_qs});
    }

    void userMessage_data()
    {
        QTest::addColumn<ImageTranslationResult>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");

        QTest::newRow("success") << ImageTranslationResult::Ok(QByteArray(2048, 'x'), u"en"_qs, 120) << u"翻译完成"_qs
                                 << u"图片翻译成功 2048B/120ms"_qs;
        QTest::newRow("success with unfilled regions")
            << ImageTranslationResult::Ok({}, {}, 0, 2) << u"翻译完成，2 处未能回填"_qs << u"图片翻译成功 0B/0ms"_qs;
        QTest::newRow("time-out shows its message")
            << ImageTranslationResult::Fail(ImageTranslationFailure::Timeout, u"请求超时（30 秒）"_qs, 30000)
            << u"请求超时（30 秒）"_qs << u"[Timeout] 请求超时（30 秒）"_qs;
        QTest::newRow("time-out without a message")
            << ImageTranslationResult::Fail(ImageTranslationFailure::Timeout, QString())
            << u"翻译请求超时，请检查网络后重试"_qs << u"[Timeout] 翻译请求超时，请检查网络后重试"_qs;
        QTest::newRow("quota ignores its message")
            << ImageTranslationResult::Fail(ImageTranslationFailure::Quota, u"余额 0"_qs) << u"翻译账户余额不足"_qs
            << u"[Quota] 余额 0"_qs;
        QTest::newRow("unknown with a message")
            << ImageTranslationResult::Fail(ImageTranslationFailure::Unknown, u"图片数据为空"_qs)
            << u"翻译失败: 图片数据为空"_qs << u"[Unknown] 图片数据为空"_qs;
        QTest::newRow("unknown without a message")
            << ImageTranslationResult{} << u"翻译失败: 未知错误"_qs << u"[Unknown] 翻译失败: 未知错误"_qs;
        QTest::newRow("output unsupported")
            << ImageTranslationResult::Fail(ImageTranslationFailure::OutputUnsupported, QString())
            << u"当前服务不返回译文图片，请使用「图片到文本」模式"_qs
            << u"[OutputUnsupported] 当前服务不返回译文图片，请使用「图片到文本」模式"_qs;
        QTest::newRow("a kind out of the table")
            << ImageTranslationResult::Fail(static_cast<ImageTranslationFailure>(40), QString())
            << u"翻译失败: 未知错误"_qs << u"[40] 翻译失败: 未知错误"_qs;
    }

    void userMessage()
    {
        QFETCH(ImageTranslationResult, result);
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(result.UserMessage(), message);
        QCOMPARE(result.ToString(), text);
    }

    void failedImageResultCarriesNoPicture()
    {
        const ImageTranslationResult failed =
            ImageTranslationResult::Fail(ImageTranslationFailure::Network, u"x"_qs, 7);
        QVERIFY(!failed.Success);
        QVERIFY(failed.ImageBytes.isNull());
        QCOMPARE(failed.UnfilledCount, 0);
        QCOMPARE(failed.ElapsedMs, qint64(7));
        QCOMPARE(failed.UserMessage(), u"翻译请求失败：网络不可达"_qs);
        QCOMPARE(ImageTranslationResult::Ok({}).Failure, ImageTranslationFailure::None);
    }

    void windowRecord()
    {
        const TranslationResult defaults;
        QCOMPARE(defaults.From, u"auto"_qs);
        QCOMPARE(defaults.To, u"zh"_qs);
        QVERIFY(defaults.DetectedLanguage.isNull());
        QVERIFY(defaults.Timestamp.isValid());

        const TranslationResult ok =
            TranslationResult::Ok(u"Hi."_qs, u"嗨。"_qs, u"en"_qs, u"zh"_qs, u"en"_qs, u"Baidu"_qs, 0.5, {});
        QCOMPARE(ok.TranslatedText, u"嗨。"_qs);
        QVERIFY(ok.SentencePairs.isEmpty());
        const TranslationResult failed =
            TranslationResult::Fail(u"Hi."_qs, u"en"_qs, u"zh"_qs, u"Baidu"_qs, u"TIMEOUT"_qs, u"超时"_qs);
        QCOMPARE(failed.TranslatedText, u""_qs);
        QCOMPARE(failed.ErrorCode, u"TIMEOUT"_qs);
    }
};

QTEST_GUILESS_MAIN(tst_TranslationResults)
#include "tst_TranslationResults.moc"
