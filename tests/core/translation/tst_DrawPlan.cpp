#include "core/translation/DrawPlan.h"

#include <QTest>

#include <functional>

using Ostrane::Core::DrawPlan;

namespace {

DrawPlan Sample()
{
    DrawPlan plan;
    plan.Bounds = QRectF(10, 20, 120, 30);
    plan.Lines = {QStringLiteral("你好"), QStringLiteral("world")};
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(13.2);
    plan.Font = font;
    plan.Color = QColor(0, 0, 0);
    plan.LineHeight = 25.5f;
    plan.TextTop = 21.5f;
    plan.TextRight = 96.25f;
    return plan;
}

DrawPlan WithPanel()
{
    DrawPlan plan = Sample();
    plan.Panel = QRectF(6, 16, 128, 38);
    plan.PanelColor = QColor(255, 255, 255);
    plan.Contrast = 255;
    return plan;
}

using Change = std::function<void(DrawPlan&)>;

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Ostrane::Core::DrawPlan)

class tst_DrawPlan : public QObject
{
    Q_OBJECT

private slots:
    void equalWhenEveryMemberIsEqual()
    {
        QCOMPARE(Sample(), Sample());
        QCOMPARE(WithPanel(), WithPanel());
    }

    void oneChangedMemberMakesThemDiffer_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("Bounds") << Change([](DrawPlan& p) { p.Bounds.setWidth(121); });
        QTest::newRow("Lines") << Change([](DrawPlan& p) { p.Lines.removeLast(); });
        QTest::newRow("Font") << Change([](DrawPlan& p) { p.Font.setPointSizeF(12); });
        QTest::newRow("Color") << Change([](DrawPlan& p) { p.Color = QColor(1, 0, 0); });
        QTest::newRow("LineHeight") << Change([](DrawPlan& p) { p.LineHeight += 1; });
        QTest::newRow("TextTop") << Change([](DrawPlan& p) { p.TextTop += 1; });
        QTest::newRow("TextRight") << Change([](DrawPlan& p) { p.TextRight += 1; });
        QTest::newRow("Panel") << Change([](DrawPlan& p) { p.Panel.reset(); });
        QTest::newRow("PanelColor") << Change([](DrawPlan& p) { p.PanelColor = QColor(254, 255, 255); });
        QTest::newRow("Contrast") << Change([](DrawPlan& p) { p.Contrast = 254; });
    }

    void oneChangedMemberMakesThemDiffer()
    {
        QFETCH(Change, change);
        DrawPlan changed = WithPanel();
        change(changed);
        QVERIFY(!(changed == WithPanel()));
        QVERIFY(changed != WithPanel());
    }

    void occupiedIsThePanelWhenThereIsOne()
    {
        QCOMPARE(Sample().Occupied(), QRectF(10, 20, 120, 30));
        QCOMPARE(WithPanel().Occupied(), QRectF(6, 16, 128, 38));
    }

    void textFormNamesEveryMember_data()
    {
        QTest::addColumn<DrawPlan>("plan");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in place") << Sample()
                                  << QStringLiteral(
                                         "DrawPlan { Bounds = {X=10,Y=20,Width=120,Height=30}, Lines = [\"你好\", "
                                         "\"world\"], Font = Noto Sans CJK SC 17.6px, Color = #FF000000, "
                                         "LineHeight = 25.5, TextTop = 21.5, TextRight = 96.25, Panel = , "
                                         "PanelColor = #00000000, Contrast = 0, "
                                         "Occupied = {X=10,Y=20,Width=120,Height=30} }");
        QTest::newRow("panel") << WithPanel()
                               << QStringLiteral(
                                      "DrawPlan { Bounds = {X=10,Y=20,Width=120,Height=30}, Lines = [\"你好\", "
                                      "\"world\"], Font = Noto Sans CJK SC 17.6px, Color = #FF000000, "
                                      "LineHeight = 25.5, TextTop = 21.5, TextRight = 96.25, "
                                      "Panel = {X=6,Y=16,Width=128,Height=38}, PanelColor = #FFFFFFFF, "
                                      "Contrast = 255, Occupied = {X=6,Y=16,Width=128,Height=38} }");
    }

    void textFormNamesEveryMember()
    {
        QFETCH(DrawPlan, plan);
        QFETCH(QString, expected);
        QCOMPARE(plan.ToString(), expected);
    }
};

QTEST_MAIN(tst_DrawPlan)
#include "tst_DrawPlan.moc"
