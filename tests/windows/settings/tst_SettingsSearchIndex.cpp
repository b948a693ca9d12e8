#include "windows/settings/SettingsSearchIndex.h"

#include <QTest>

using Ostrane::Windows::SettingSearchItem;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsSearchIndex;

// The settings search index and its matching, without a window.
class tst_SettingsSearchIndex : public QObject
{
    Q_OBJECT

private:
    QList<SettingSearchItem> m_index = SettingsSearchIndex::Build();

    const SettingSearchItem& ById(const QString& id) const
    {
        for (const SettingSearchItem& item : m_index) {
            if (item.Id == id)
                return item;
        }
        qFatal("no entry %s", qPrintable(id));
    }

private slots:
    void holdsSeventyEntriesInOrder();
    void initials_data();
    void initials();
    void scores_data();
    void scores();
    void everyTermMustMatch();
    void equalScoresKeepIndexOrder();
    void highlightRangesMerge();
    void headerText();
};

void tst_SettingsSearchIndex::holdsSeventyEntriesInOrder()
{
    QCOMPARE(m_index.size(), 70);
    QCOMPARE(m_index.first().Id, u"overview.home"_qs);
    QCOMPARE(m_index.at(1).Id, u"basic.theme"_qs);
    QCOMPARE(m_index.at(13).Id, u"interact.autodetect"_qs);
    QCOMPARE(m_index.at(38).Id, u"actions.capture.colorpicker"_qs);
    QCOMPARE(m_index.at(46).Id, u"translate.ocr_mode"_qs);
    QCOMPARE(m_index.at(64).Id, u"toolbar.selection_border"_qs);
    QCOMPARE(m_index.last().Id, u"about.info"_qs);
    QSet<QString> ids;
    for (const SettingSearchItem& item : m_index)
        ids.insert(item.Id);
    QCOMPARE(ids.size(), 70);

    const SettingSearchItem& global = ById(u"actions.global"_qs);
    QCOMPARE(global.TabRadio, u"RadActionTabGlobal"_qs);
    QCOMPARE(global.Targets, QStringList{u"ActionListPanel"_qs});
    QCOMPARE(ById(u"actions.capture.counter"_qs).RowTag, u"capture.counter"_qs);
    QVERIFY(ById(u"ai.presets"_qs).LoadsPage);
    // Its radios live on the about page.
    QCOMPARE(ById(u"basic.update"_qs).Page, SettingsPage::About);
    QCOMPARE(ById(u"basic.update"_qs).Category, u"通用与存储"_qs);

    const SettingSearchItem& theme = ById(u"basic.theme"_qs);
    QCOMPARE(theme.SearchText,
             theme.Title + u'\n' + theme.Description + u'\n' + theme.Category + u'\n' + theme.Keywords);
    QCOMPARE(theme.KeywordTokens.first(), u"theme"_qs);
    // Only tokens of ASCII letters give initials: theme, zhuti.
    QCOMPARE(theme.Initials, u"thmzt"_qs);
}

void tst_SettingsSearchIndex::initials_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("initials");
    QTest::newRow("zhuti") << u"zhuti"_qs << u"zt"_qs;
    QTest::newRow("kaiji") << u"kaiji"_qs << u"kj"_qs;
    QTest::newRow("theme") << u"theme"_qs << u"thm"_qs;
    QTest::newRow("upper case") << u"ZhuTi"_qs << u"zt"_qs;
    QTest::newRow("finals keep n and g") << u"chongpai"_qs << u"cngp"_qs;
    QTest::newRow("y and w stay") << u"yanwu"_qs << u"ynw"_qs;
    QTest::newRow("trailing z") << u"az"_qs << u"z"_qs;
}

void tst_SettingsSearchIndex::initials()
{
    QFETCH(QString, token);
    QFETCH(QString, initials);
    QCOMPARE(SettingsSearchIndex::BuildPinyinInitials(token), initials);
}

void tst_SettingsSearchIndex::scores_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("score");
    QTest::newRow("title start") << u"basic.theme"_qs << u"外观"_qs << 100;
    QTest::newRow("title within") << u"basic.theme"_qs << u"主题"_qs << 70;
    QTest::newRow("token start") << u"basic.theme"_qs << u"zhuti"_qs << 50;
    QTest::newRow("token start, any case") << u"basic.theme"_qs << u"ZHU"_qs << 50;
    QTest::newRow("initials") << u"basic.theme"_qs << u"zt"_qs << 40;
    QTest::newRow("search text") << u"basic.theme"_qs << u"暗色"_qs << 20;
    QTest::newRow("category") << u"basic.theme"_qs << u"存储"_qs << 20;
    QTest::newRow("digits skip letters rules") << u"actions.capture.counter"_qs << u"123"_qs << 20;
    QTest::newRow("title ignores case") << u"translate.ocr_mode"_qs << u"ocr"_qs << 100;
    QTest::newRow("none") << u"basic.theme"_qs << u"录屏"_qs << 0;
}

void tst_SettingsSearchIndex::scores()
{
    QFETCH(QString, id);
    QFETCH(QString, term);
    QFETCH(int, score);
    QCOMPARE(SettingsSearchIndex::ScoreTermMatch(ById(id), term), score);
}

void tst_SettingsSearchIndex::everyTermMustMatch()
{
    const QList<int> both = SettingsSearchIndex::Search(m_index, SettingsSearchIndex::SplitTerms(u" theme  暗色 "_qs));
    QCOMPARE(both.size(), 1);
    QCOMPARE(m_index.at(both.first()).Id, u"basic.theme"_qs);
    QCOMPARE(SettingsSearchIndex::ScoreTermMatch(m_index.at(both.first()), u"theme"_qs) +
                 SettingsSearchIndex::ScoreTermMatch(m_index.at(both.first()), u"暗色"_qs),
             70);
    QVERIFY(SettingsSearchIndex::Search(m_index, SettingsSearchIndex::SplitTerms(u"theme 录屏"_qs)).isEmpty());
    QVERIFY(SettingsSearchIndex::SplitTerms(u"   "_qs).isEmpty());

    const QList<int> best = SettingsSearchIndex::Search(m_index, {u"外观"_qs});
    QCOMPARE(m_index.at(best.first()).Id, u"basic.theme"_qs);
}

void tst_SettingsSearchIndex::equalScoresKeepIndexOrder()
{
    // "复制" is in titles and descriptions across the pages.
    const QList<int> results = SettingsSearchIndex::Search(m_index, {u"复制"_qs});
    QVERIFY(results.size() > 3);
    int lastScore = 1000;
    int lastIndex = -1;
    for (int at : results) {
        const int score = SettingsSearchIndex::ScoreTermMatch(m_index.at(at), u"复制"_qs);
        QVERIFY(score <= lastScore);
        if (score == lastScore)
            QVERIFY2(at > lastIndex, qPrintable(m_index.at(at).Id));
        lastScore = score;
        lastIndex = at;
    }
    QCOMPARE(m_index.at(results.first()).Id, u"basic.clipboard"_qs);
}

void tst_SettingsSearchIndex::highlightRangesMerge()
{
    using Ranges = QList<std::pair<int, int>>;
    QCOMPARE(SettingsSearchIndex::HighlightRanges(u"外观主题"_qs, {u"外观"_qs, u"观主"_qs}), (Ranges{{0, 3}}));
    QCOMPARE(SettingsSearchIndex::HighlightRanges(u"abcabc"_qs, {u"B"_qs}), (Ranges{{1, 2}, {4, 5}}));
    QCOMPARE(SettingsSearchIndex::HighlightRanges(u"ab"_qs, {u"abc"_qs, u""_qs}), Ranges{});
    QCOMPARE(SettingsSearchIndex::HighlightRanges(u"aaaa"_qs, {u"aa"_qs}), (Ranges{{0, 4}}));
}

void tst_SettingsSearchIndex::headerText()
{
    QCOMPARE(SettingsSearchIndex::HeaderText(0, 3), u"1 / 3  ·  ↑↓ 选择  ↵ 跳转  Esc 关闭"_qs);
    QCOMPARE(SettingsSearchIndex::HeaderText(-1, 0), u"未找到相关设置 · 换个关键词试试（支持拼音简拼，如 zt→主题）"_qs);
}

QTEST_GUILESS_MAIN(tst_SettingsSearchIndex)
#include "tst_SettingsSearchIndex.moc"
