#include "windows/history/HistoryEmptyState.h"

#include <QTest>

using Ostrane::Core::HistoryQuery;
using Ostrane::Windows::HistoryEmptyState;

class tst_HistoryEmptyState : public QObject
{
    Q_OBJECT

private slots:
    void describe_data();
    void describe();
};

void tst_HistoryEmptyState::describe_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("historyEmpty");
    QTest::addColumn<bool>("off");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("openSettings");
    QTest::addColumn<bool>("clearSearch");

    QTest::newRow("empty, collection off")
        << QString() << true << true << u"暂无截图历史"_qs
        << u"截图历史当前已关闭。可在「设置 → 通用与存储 → 截图历史」中开启收集。"_qs << true << false;
    QTest::newRow("empty, collection on") << QString() << true << false << u"暂无截图历史"_qs
                                          << u"还没有产出记录。下一次截图或贴图后就会出现在这里。"_qs << false << false;
    QTest::newRow("filter hides all") << QString() << false << true << u"此分类下暂无记录"_qs
                                      << u"切换上方筛选查看其他来源的历史。"_qs << false << false;
    QTest::newRow("keyword quotes the term")
        << u"  <b>x</b> "_qs << false << false << u"没有匹配的历史记录"_qs
        << u"「<b>x</b>」没有命中的记录。文字只搜识别出的正文与贴图源文本；时间请写成 2026-09-06 / 昨天 / 14:03 这类形式。"_qs
        << false << true;
    QTest::newRow("time adds its reading")
        << u"昨天"_qs << false << false << u"没有匹配的历史记录"_qs
        << u"「昨天」没有命中的记录。文字只搜识别出的正文与贴图源文本；时间请写成 2026-09-06 / 昨天 / 14:03 "
           u"这类形式。当前按时间理解；想搜识别文字请换个说法，或用「类型:截图」这种带前缀的写法明确指定分类。"_qs
        << false << true;
    QTest::newRow("source adds its reading")
        << u"类型:贴图"_qs << false << false << u"没有匹配的历史记录"_qs
        << u"「类型:贴图」没有命中的记录。文字只搜识别出的正文与贴图源文本；时间请写成 2026-09-06 / 昨天 / 14:03 "
           u"这类形式。当前按类型理解；想搜识别文字请换个说法，或用「类型:截图」这种带前缀的写法明确指定分类。"_qs
        << false << true;
}

void tst_HistoryEmptyState::describe()
{
    QFETCH(QString, search);
    QFETCH(bool, historyEmpty);
    QFETCH(bool, off);
    QFETCH(QString, title);
    QFETCH(QString, hint);
    QFETCH(bool, openSettings);
    QFETCH(bool, clearSearch);
    const HistoryQuery query = HistoryQuery::Parse(search, QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    const HistoryEmptyState state = HistoryEmptyState::Describe(query, search, historyEmpty, off);
    QCOMPARE(state.Title, title);
    QCOMPARE(state.Hint, hint);
    QCOMPARE(state.ShowOpenSettings, openSettings);
    QCOMPARE(state.ShowClearSearch, clearSearch);
    QCOMPARE(state.SearchIcon, !search.isEmpty());
}

QTEST_GUILESS_MAIN(tst_HistoryEmptyState)
#include "tst_HistoryEmptyState.moc"
