#include "core/capture/selection/SelectionHistory.h"

#include "base/logging/AppLogger.h"

#include "support/TestSupport.h"

#include <QTest>

#include <stdexcept>

using Ostrane::Core::AppLogger;
using Ostrane::Core::Capture::CaptureRectHistoryStore;
using Ostrane::Core::Capture::SelectionHistory;

namespace {

// Stands in for the CaptureRectHistory setting.
struct StoredSetting
{
    QString Text;
    int Writes = 0;
    bool FailWrites = false;
};

StoredSetting g_setting;

CaptureRectHistoryStore SettingStore()
{
    return {[] { return g_setting.Text; },
            [](const QString& text) {
                if (g_setting.FailWrites)
                    throw std::runtime_error("disk full");
                g_setting.Text = text;
                ++g_setting.Writes;
            }};
}

QString LastLog(const QString& level)
{
    const auto entries = AppLogger::GetSnapshot();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->Level == level)
            return it->Message;
    }
    return {};
}

} // namespace

class tst_SelectionHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void loadsTheSettingOnceOnFirstUse();
    void pushSkipsRectanglesCloseToTheNewest_data();
    void pushSkipsRectanglesCloseToTheNewest();
    void pushIgnoresEmptyRectangles();
    void keepsTheTenNewestInTheSetting();
    void parseKeepsOnlyWellFormedEntries_data();
    void parseKeepsOnlyWellFormedEntries();
    void restoreWalkSkipsEntriesOutsideTheScreen();
    void emptyHistoryEndsTheWalkSilently();
    void failedSaveKeepsTheEntryAndWarns();
};

void tst_SelectionHistory::initTestCase()
{
    g_setting.Text = u"1,2,30,40;bad;5,6,70,80"_qs;
    SelectionHistory::Bind(SettingStore());
}

void tst_SelectionHistory::init()
{
    if (QByteArray(QTest::currentTestFunction()) == "loadsTheSettingOnceOnFirstUse")
        return;
    SelectionHistory::Parse(QString());
    g_setting = {};
}

void tst_SelectionHistory::loadsTheSettingOnceOnFirstUse()
{
    SelectionHistory::EnsureLoaded();
    QCOMPARE(SelectionHistory::Entries(), (QList<QRect>{QRect(1, 2, 30, 40), QRect(5, 6, 70, 80)}));
    g_setting.Text = u"9,9,9,9"_qs;
    SelectionHistory::EnsureLoaded();
    QCOMPARE(SelectionHistory::Entries().size(), 2);
}

void tst_SelectionHistory::pushSkipsRectanglesCloseToTheNewest_data()
{
    QTest::addColumn<QRect>("second");
    QTest::addColumn<int>("stored");

    QTest::newRow("edges within 4 px") << QRect(12, 7, 301, 205) << 1;
    QTest::newRow("left and right 5 px off") << QRect(15, 10, 300, 200) << 2;
    QTest::newRow("bottom 5 px off") << QRect(10, 10, 300, 205) << 2;
    QTest::newRow("same") << QRect(10, 10, 300, 200) << 1;
}

void tst_SelectionHistory::pushSkipsRectanglesCloseToTheNewest()
{
    QFETCH(QRect, second);
    QFETCH(int, stored);
    SelectionHistory::Push(QRect(10, 10, 300, 200));
    SelectionHistory::Push(second);
    QCOMPARE(SelectionHistory::Entries().size(), stored);
    QCOMPARE(g_setting.Writes, stored);
}

void tst_SelectionHistory::pushIgnoresEmptyRectangles()
{
    SelectionHistory::Push(QRect(10, 10, 0, 200));
    SelectionHistory::Push(QRect(10, 10, 300, -1));
    QVERIFY(SelectionHistory::Entries().isEmpty());
    QCOMPARE(g_setting.Writes, 0);
}

void tst_SelectionHistory::keepsTheTenNewestInTheSetting()
{
    for (int i = 0; i < 11; ++i)
        SelectionHistory::Push(QRect(i * 10, -i * 10, 100 + i, 50));
    QCOMPARE(SelectionHistory::Entries().size(), SelectionHistory::MaxEntries);
    QCOMPARE(SelectionHistory::Entries().first(), QRect(100, -100, 110, 50));
    QCOMPARE(SelectionHistory::Entries().last(), QRect(10, -10, 101, 50));
    QCOMPARE(g_setting.Text.split(u';').size(), 10);
    QVERIFY(g_setting.Text.startsWith(u"100,-100,110,50;90,-90,109,50;"_qs));
    QVERIFY(g_setting.Text.endsWith(u";10,-10,101,50"_qs));
    QCOMPARE(SelectionHistory::Cursor(), 0);
}

void tst_SelectionHistory::parseKeepsOnlyWellFormedEntries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QRect>>("entries");

    QTest::newRow("mixed pieces") << u"10,20,300,200;word;5,5,0,10; 1 , 2 ,3 , 4 ;"_qs
                                  << QList<QRect>{QRect(10, 20, 300, 200), QRect(1, 2, 3, 4)};
    QTest::newRow("signs") << u"-5,+6,7,8"_qs << QList<QRect>{QRect(-5, 6, 7, 8)};
    QTest::newRow("white space only") << u"  \t "_qs << QList<QRect>{};
    QTest::newRow("five numbers") << u"1,2,3,4,5"_qs << QList<QRect>{};
    QTest::newRow("fraction") << u"1,2,3.5,4"_qs << QList<QRect>{};
    QString twelve;
    QList<QRect> ten;
    for (int i = 0; i < 12; ++i) {
        twelve += (i ? u";"_qs : QString()) + QString::number(i) + u",0,1,1"_qs;
        if (i < 10)
            ten << QRect(i, 0, 1, 1);
    }
    QTest::newRow("at most ten") << twelve << ten;
}

void tst_SelectionHistory::parseKeepsOnlyWellFormedEntries()
{
    QFETCH(QString, text);
    QFETCH(QList<QRect>, entries);
    SelectionHistory::Parse(text);
    QCOMPARE(SelectionHistory::Entries(), entries);
}

void tst_SelectionHistory::restoreWalkSkipsEntriesOutsideTheScreen()
{
    // Newest first: the middle entry lies on a monitor that is gone.
    SelectionHistory::Parse(u"0,0,100,100;1900,0,100,100;1820,980,100,100"_qs);
    const QRect screen(0, 0, 1920, 1080);
    QCOMPARE(SelectionHistory::TryNext(screen), std::optional<QRect>(QRect(0, 0, 100, 100)));
    QCOMPARE(SelectionHistory::TryNext(screen), std::optional<QRect>(QRect(1820, 980, 100, 100)));
    QCOMPARE(SelectionHistory::Cursor(), 3);
    QCOMPARE(SelectionHistory::TryNext(screen), std::nullopt);
    QCOMPARE(LastLog(u"INFO"_qs),
             u"SelectionHistory: 已退到栈底或全部落在屏外（游标=3，格数=3，虚屏={X=0,Y=0,Width=1920,Height=1080}）"_qs);
    QCOMPARE(SelectionHistory::Cursor(), 3);

    SelectionHistory::ResetCursor();
    const QRect wide(0, 0, 3840, 1080);
    QCOMPARE(SelectionHistory::TryNext(wide), std::optional<QRect>(QRect(0, 0, 100, 100)));
    QCOMPARE(SelectionHistory::TryNext(wide), std::optional<QRect>(QRect(1900, 0, 100, 100)));
}

void tst_SelectionHistory::emptyHistoryEndsTheWalkSilently()
{
    const Tamrix::Test::LogWatch log;
    QCOMPARE(SelectionHistory::TryNext(QRect(0, 0, 1920, 1080)), std::nullopt);
    QVERIFY(log.Entries().isEmpty());
}

void tst_SelectionHistory::failedSaveKeepsTheEntryAndWarns()
{
    g_setting.FailWrites = true;
    SelectionHistory::Push(QRect(1, 1, 10, 10));
    QCOMPARE(SelectionHistory::Entries(), QList<QRect>{QRect(1, 1, 10, 10)});
    QCOMPARE(LastLog(u"WARN"_qs), u"SelectionHistory.Save 失败：disk full"_qs);
}

QTEST_APPLESS_MAIN(tst_SelectionHistory)
#include "tst_SelectionHistory.moc"
