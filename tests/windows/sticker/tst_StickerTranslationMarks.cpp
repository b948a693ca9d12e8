#include "HeldTranslationProvider.h"

#include "core/statistics/UsageStatistics.h"
#include "support/TestSupport.h"
#include "windows/sticker/StickerTranslationMarks.h"

#include <QSignalSpy>
#include <QTest>

using Ostrane::Core::TextTranslationResult;
using Ostrane::Core::TranslationConfig;
using Ostrane::Core::TranslationProvider;
using Ostrane::Core::TranslationService;
using Ostrane::Core::UsageStatistics;
using Ostrane::Windows::StickerSelRange;
using Ostrane::Windows::StickerTranslationMarks;
using Ostrane::Windows::StickerTransMark;
using MarkPtr = StickerTranslationMarks::MarkPtr;

Q_DECLARE_METATYPE(TextTranslationResult)
Q_DECLARE_METATYPE(TranslationProvider)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

TranslationConfig Config(TranslationProvider provider = TranslationProvider::BilibiliIndex)
{
    TranslationConfig config;
    config.Provider = provider;
    config.AppId = u"id"_qs;
    config.SecretKey = u"key"_qs;
    return config;
}

MarkPtr BlockMark(const QString& text, int start = 0, int length = 5)
{
    return StickerTranslationMarks::BuildBlockMark({{text, 0, start, length}}, text.mid(start, length));
}

} // namespace

class tst_StickerTranslationMarks : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_provider = std::make_shared<HeldTranslationProvider>();
        TranslationService::SetProviderFactory([this](const TranslationConfig&) { return m_provider; });
        m_closed = false;
        m_marks = std::make_unique<StickerTranslationMarks>([this] { return m_closed; });
    }

    void cleanup()
    {
        m_marks.reset();
        TranslationService::SetProviderFactory({});
    }

    void answerLandsOnTheMark_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<TextTranslationResult>("result");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("counted");
        QTest::addColumn<std::optional<QString>>("from");

        QTest::newRow("translated") << u"answer"_qs << TextTranslationResult::Ok(u"你好世界"_qs) << u"你好世界"_qs
                                    << false << true << std::optional<QString>(u"auto"_qs);
        QTest::newRow("blank translation") << u"answer"_qs << TextTranslationResult::Ok(u"  "_qs) << u"没有返回译文"_qs
                                           << false << true << std::optional<QString>(u"auto"_qs);
        QTest::newRow("failure with a message")
            << u"answer"_qs << TextTranslationResult::Fail(u"54003"_qs, u"访问频率受限"_qs)
            << u"翻译失败：访问频率受限"_qs << true << false << std::optional<QString>(u"auto"_qs);
        QTest::newRow("failure without a message")
            << u"answer"_qs << TextTranslationResult::Fail(u"500"_qs, {}) << u"翻译失败：未知错误"_qs << true << false
            << std::optional<QString>(u"auto"_qs);
        QTest::newRow("no answer at all") << u"end"_qs << TextTranslationResult{} << u"翻译失败：未知错误"_qs << true
                                          << false << std::optional<QString>(u"auto"_qs);
        QTest::newRow("exception") << u"throw"_qs << TextTranslationResult{} << u"翻译失败：连接被重置"_qs << true
                                   << false << std::optional<QString>();
    }

    void answerLandsOnTheMark()
    {
        QFETCH(QString, ending);
        const bool throws = ending == u"throw";
        QFETCH(TextTranslationResult, result);
        QFETCH(QString, shown);
        QFETCH(bool, failed);
        QFETCH(bool, counted);
        QFETCH(std::optional<QString>, from);

        const MarkPtr mark = BlockMark(u"hello world"_qs);
        QVERIFY(mark);
        m_marks->Append(mark);
        QSignalSpy changed(m_marks.get(), &StickerTranslationMarks::MarkChanged);
        const Tamrix::Test::LogWatch log;
        const qint64 translations = UsageStatistics::TranslateTotal();
        m_marks->RunSelectionTranslationAsync(mark, Config());
        QCOMPARE(changed.size(), 1);
        QVERIFY(!mark->IsDone);
        QCOMPARE(m_provider->Requests.size(), 1);
        QCOMPARE(m_provider->Requests.first().Text, u"hello"_qs);
        QCOMPARE(m_provider->Requests.first().From, u"auto"_qs);
        QCOMPARE(m_provider->Requests.first().To, u"zh"_qs);

        if (throws)
            m_provider->Throw(0, "连接被重置");
        else if (ending == u"end")
            m_provider->End(0);
        else
            m_provider->Answer(0, result);
        QTRY_VERIFY(mark->IsDone);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(mark->ResultText, shown);
        QCOMPARE(mark->IsFailed, failed);
        QCOMPARE(mark->FromLang, from);
        QCOMPARE(UsageStatistics::TranslateTotal(), translations + (counted ? 1 : 0));
        QCOMPARE(log.Contains(u"ERROR"_qs, u"贴图划词翻译异常"_qs), throws);
    }

    void missingProviderFailsAsAFailure()
    {
        // The free service always has a provider: this one makes none.
        TranslationService::SetProviderFactory(
            [](const TranslationConfig&) -> std::shared_ptr<Ostrane::Core::ITranslationProvider> { return nullptr; });
        const MarkPtr mark = BlockMark(u"hello world"_qs);
        m_marks->Append(mark);
        m_marks->RunSelectionTranslationAsync(mark, Config());
        QTRY_VERIFY(mark->IsDone);
        QVERIFY(mark->IsFailed);
        QCOMPARE(mark->ResultText, u"翻译失败：翻译服务未配置或不可用"_qs);
    }

    void lateAnswersAreDropped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mark removed") << u"remove"_qs;
        QTest::newRow("same selection translated again") << u"replace"_qs;
        QTest::newRow("request repeated on the mark") << u"rerun"_qs;
        QTest::newRow("sticker closed") << u"close"_qs;
        QTest::newRow("window closing") << u"dispose"_qs;
    }

    void lateAnswersAreDropped()
    {
        QFETCH(QString, how);
        const MarkPtr first = BlockMark(u"hello world"_qs);
        m_marks->Append(first);
        m_marks->RunSelectionTranslationAsync(first, Config());
        const std::stop_token firstRequest = m_provider->Requests.at(0).Cancel;

        MarkPtr current;
        if (how == u"remove") {
            QVERIFY(m_marks->Remove(first));
            QVERIFY(m_marks->TransMarks().isEmpty());
        } else if (how == u"replace") {
            current = BlockMark(u"hello world"_qs);
            const MarkPtr same = m_marks->FindSameTransMark(*current);
            QCOMPARE(same, first);
            QVERIFY(m_marks->Remove(same));
        } else if (how == u"rerun") {
            current = first;
        } else if (how == u"close") {
            m_closed = true;
        } else {
            m_marks->DisposeTranslateMarks();
            QVERIFY(m_marks->TransMarks().isEmpty());
        }
        if (current) {
            if (current != first)
                m_marks->Append(current);
            m_marks->RunSelectionTranslationAsync(current, Config());
        }
        QCOMPARE(firstRequest.stop_requested(), how != u"close");

        m_provider->Translate(0, u"迟到的译文"_qs);
        // A sentinel answered after the late one lands after it on the same
        // thread: once it is there, the late one has been handled.
        StickerTranslationMarks other([] { return false; });
        const MarkPtr sentinel = BlockMark(u"hello world"_qs);
        other.Append(sentinel);
        other.RunSelectionTranslationAsync(sentinel, Config());
        m_provider->Translate(m_provider->Requests.size() - 1, u"哨兵"_qs);
        QTRY_VERIFY(sentinel->IsDone);
        if (current != first) {
            QVERIFY(!first->IsDone);
            QVERIFY(first->ResultText.isEmpty());
        }
        if (!current)
            return;
        QVERIFY(!current->IsDone);
        m_provider->Translate(1, u"当前译文"_qs);
        QTRY_VERIFY(current->IsDone);
        QCOMPARE(current->ResultText, u"当前译文"_qs);
        QCOMPARE(m_marks->TransMarks(), QList<MarkPtr>{current});
    }

    void sameSelectionIsFoundByKind()
    {
        const MarkPtr block = BlockMark(u"hello world"_qs);
        m_marks->Append(block);
        const MarkPtr words = std::make_shared<StickerTransMark>();
        words->WordIndices = QList<int>{3, 4, 5};
        words->WordText = u"def"_qs;
        m_marks->Append(words);

        QCOMPARE(m_marks->FindSameTransMark(*BlockMark(u"hello world"_qs)), block);
        QVERIFY(!m_marks->FindSameTransMark(*BlockMark(u"hello world"_qs, 0, 4)));
        // The same range of a block whose text changed is another selection.
        QVERIFY(!m_marks->FindSameTransMark(*BlockMark(u"hello there"_qs)));
        StickerTransMark other = *words;
        QCOMPARE(m_marks->FindSameTransMark(other), words);
        other.WordIndices = QList<int>{3, 4};
        QVERIFY(!m_marks->FindSameTransMark(other));
        QVERIFY(m_marks->HasWordTransMarks());
        QCOMPARE(m_marks->TakeWordTransMarks(), QList<MarkPtr>{words});
        QVERIFY(!m_marks->HasWordTransMarks());
        QCOMPARE(m_marks->TransMarks(), QList<MarkPtr>{block});
    }

    void blockMarkKeepsOnlyRangesInsideTheirText()
    {
        const MarkPtr mark = StickerTranslationMarks::BuildBlockMark(
            {{u"hello"_qs, 0, 3, 10}, {u"abc"_qs, 1, 5, 2}, {u"xyz"_qs, 2, -2, 2}}, u"lo\r\nxy"_qs);
        QVERIFY(mark);
        QCOMPARE(mark->Ranges.size(), 2);
        QCOMPARE(mark->Ranges.at(0).Start, 3);
        QCOMPARE(mark->Ranges.at(0).Length, 2);
        QCOMPARE(mark->Ranges.at(1).BlockIndex, 2);
        QCOMPARE(mark->Ranges.at(1).Start, 0);
        QVERIFY(!mark->WordIndices);
        QVERIFY(!StickerTranslationMarks::BuildBlockMark({{u"hello"_qs, 0, 5, 3}}, u"x"_qs));
        QVERIFY(!StickerTranslationMarks::BuildBlockMark({{u"hello"_qs, 0, 0, 3}}, u"  "_qs));
    }

    void metaLine_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<TranslationProvider>("provider");
        QTest::addColumn<QString>("meta");
        QTest::newRow("english to chinese by baidu")
            << u"en"_qs << u"zh"_qs << TranslationProvider::Baidu << u"英 → 中 · 百度翻译"_qs;
        QTest::newRow("code outside the table")
            << u"pt"_qs << u"zh-CHT"_qs << TranslationProvider::Youdao << u"pt → 繁 · 有道智云"_qs;
        QTest::newRow("free service") << u"ja"_qs << u"ko"_qs << TranslationProvider::BilibiliIndex
                                      << u"日 → 韩 · bilibili-index"_qs;
        QTest::newRow("no provider") << u"auto"_qs << u"ru"_qs << TranslationProvider::None << u"自动 → 俄 · 翻译"_qs;
    }

    void metaLine()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(TranslationProvider, provider);
        QFETCH(QString, meta);
        StickerTransMark mark;
        mark.FromLang = from;
        mark.ToLang = to;
        mark.Provider = provider;
        QCOMPARE(StickerTranslationMarks::MetaText(mark), meta);
        mark.FromLang.reset();
        QVERIFY(StickerTranslationMarks::MetaText(mark).startsWith(u" → "_qs));
    }

private:
    std::shared_ptr<HeldTranslationProvider> m_provider;
    std::unique_ptr<StickerTranslationMarks> m_marks;
    bool m_closed = false;
};

QTEST_GUILESS_MAIN(tst_StickerTranslationMarks)
#include "tst_StickerTranslationMarks.moc"
