#include "windows/history/HistoryTitleBar.h"

#include <QApplication>
#include <QTest>

using Ostrane::Windows::HistoryTitleBar;

Q_DECLARE_METATYPE(Qt::Edges)

class tst_HistoryTitleBar : public QObject
{
    Q_OBJECT

private slots:
    void edgesAt_data();
    void edgesAt();
};

void tst_HistoryTitleBar::edgesAt_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<Qt::Edges>("edges");
    QTest::newRow("inside") << QPoint(200, 150) << Qt::Edges();
    QTest::newRow("left") << QPoint(0, 150) << Qt::Edges(Qt::LeftEdge);
    QTest::newRow("right inner pixel") << QPoint(396, 150) << Qt::Edges(Qt::RightEdge);
    QTest::newRow("just inside the grip") << QPoint(395, 150) << Qt::Edges();
    QTest::newRow("top-left corner") << QPoint(2, 1) << (Qt::LeftEdge | Qt::TopEdge);
    QTest::newRow("bottom-right corner") << QPoint(399, 299) << (Qt::RightEdge | Qt::BottomEdge);
}

void tst_HistoryTitleBar::edgesAt()
{
    QFETCH(QPoint, pos);
    QFETCH(Qt::Edges, edges);
    QWidget window;
    window.resize(400, 300);
    QCOMPARE(HistoryTitleBar::EdgesAt(&window, pos), edges);
}

QTEST_MAIN(tst_HistoryTitleBar)
#include "tst_HistoryTitleBar.moc"
