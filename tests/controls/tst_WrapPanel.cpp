#include "controls/LayoutProperties.h"
#include "controls/WrapPanel.h"

#include <QTest>

using Ostrane::Controls::LayoutProperties;
using Ostrane::Controls::WrapPanel;

class tst_WrapPanel : public QObject
{
    Q_OBJECT

private slots:
    void childrenWrapAtTheRightEdge_data();
    void childrenWrapAtTheRightEdge();
};

void tst_WrapPanel::childrenWrapAtTheRightEdge_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QPoint>>("places");
    QTest::addColumn<int>("height");
    // Shown children of 100 x 30, 100 x 30 and 100 x 40; a hidden one between takes no room.
    QTest::newRow("one line") << 400 << QList<QPoint>{{0, 0}, {100, 0}, {200, 0}} << 40;
    QTest::newRow("exactly two fit") << 200 << QList<QPoint>{{0, 0}, {100, 0}, {0, 30}} << 70;
    QTest::newRow("narrower than one") << 60 << QList<QPoint>{{0, 0}, {0, 30}, {0, 60}} << 100;
}

void tst_WrapPanel::childrenWrapAtTheRightEdge()
{
    QFETCH(int, width);
    QFETCH(QList<QPoint>, places);
    QFETCH(int, height);
    WrapPanel panel;
    const auto add = [&panel](int childHeight) {
        auto* child = new QWidget(&panel);
        LayoutProperties::SetSize(child, 100, childHeight);
        panel.Add(child);
        return child;
    };
    QWidget* first = add(30);
    add(30)->hide();
    const QList<QWidget*> shown{first, add(30), add(40)};
    QCOMPARE(panel.Layout()->heightForWidth(width), height);
    panel.resize(width, height);
    panel.Layout()->activate();
    for (qsizetype i = 0; i < shown.size(); ++i)
        QCOMPARE(shown.at(i)->pos(), places.at(i));
}

QTEST_MAIN(tst_WrapPanel)
#include "tst_WrapPanel.moc"
