#include "controls/Grid.h"
#include "controls/GridLength.h"
#include "controls/LayoutProperties.h"
#include "controls/StackPanel.h"

#include <QTest>

#include <stdexcept>

using namespace Ostrane::Controls;
using Props = LayoutProperties;

namespace {

// A child that asks for a fixed size.
class Box : public QWidget
{
public:
    Box(QWidget* parent, QSize hint)
        : QWidget(parent)
        , m_hint(hint)
    {}
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return {0, 0}; }

private:
    QSize m_hint;
};

QSize SizeOf(const QString& text)
{
    const QStringList parts = text.split(u'x');
    return {parts.value(0).toInt(), parts.value(1).toInt()};
}

Props::Alignment AlignmentOf(const QString& text)
{
    if (text == u"Start")
        return Props::Alignment::Start;
    if (text == u"Center")
        return Props::Alignment::Center;
    if (text == u"End")
        return Props::Alignment::End;
    return Props::Alignment::Stretch;
}

// "cell=r,c span=rs,cs hint=WxH size=WxH margin=l,t,r,b h=End v=Start hidden"
Box* MakeChild(QWidget* parent, const QString& spec)
{
    QSize hint(0, 0);
    for (const QString& token : spec.split(u' ', Qt::SkipEmptyParts)) {
        if (token.startsWith(u"hint="))
            hint = SizeOf(token.mid(5));
    }
    auto* box = new Box(parent, hint);
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    for (const QString& token : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QString value = token.section(u'=', 1);
        const QStringList numbers = value.split(u',');
        if (token.startsWith(u"cell=")) {
            row = numbers.value(0).toInt();
            column = numbers.value(1).toInt();
        } else if (token.startsWith(u"span=")) {
            rowSpan = numbers.value(0).toInt();
            columnSpan = numbers.value(1).toInt();
        } else if (token.startsWith(u"size=")) {
            Props::SetSize(box, SizeOf(value).width(), SizeOf(value).height());
        } else if (token.startsWith(u"margin=")) {
            Props::SetMargin(box, numbers.value(0).toDouble(), numbers.value(1).toDouble(), numbers.value(2).toDouble(),
                             numbers.value(3).toDouble());
        } else if (token.startsWith(u"h=")) {
            Props::SetHorizontalAlignment(box, AlignmentOf(value));
        } else if (token.startsWith(u"v=")) {
            Props::SetVerticalAlignment(box, AlignmentOf(value));
        } else if (token == u"hidden") {
            Props::SetVisible(box, false);
        }
    }
    Props::SetCell(box, row, column, rowSpan, columnSpan);
    return box;
}

QList<QRect> PlacedRects(const QList<Box*>& boxes)
{
    QList<QRect> rects;
    for (const Box* box : boxes) {
        if (!box->isHidden())
            rects << box->geometry();
    }
    return rects;
}

} // namespace

class tst_PanelLayouts : public QObject
{
    Q_OBJECT

private slots:
    void gridLengthsParse_data();
    void gridLengthsParse();
    void gridPlacesChildren_data();
    void gridPlacesChildren();
    void stackPlacesChildren_data();
    void stackPlacesChildren();
    void stackAsksForItsVisibleChildren();
    void styledValuesYieldToLocalOnes();
};

void tst_PanelLayouts::gridLengthsParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<GridLength>>("lengths");
    QTest::addColumn<bool>("valid");
    QTest::newRow("pixels and star") << u"36,1*"_qs << QList{GridLength::Pixels(36), GridLength::Star(1)} << true;
    QTest::newRow("bare star") << u"*"_qs << QList{GridLength::Star(1)} << true;
    QTest::newRow("fraction and auto") << u"1.4*, Auto ,3"_qs
                                       << QList{GridLength::Star(1.4), GridLength::Auto(), GridLength::Pixels(3)}
                                       << true;
    QTest::newRow("empty") << QString() << QList<GridLength>{} << true;
    QTest::newRow("word") << u"wide"_qs << QList<GridLength>{} << false;
    QTest::newRow("negative") << u"-3"_qs << QList<GridLength>{} << false;
    QTest::newRow("bad star") << u"x*"_qs << QList<GridLength>{} << false;
}

void tst_PanelLayouts::gridLengthsParse()
{
    QFETCH(QString, text);
    QFETCH(QList<GridLength>, lengths);
    QFETCH(bool, valid);
    if (!valid) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, GridLength::ParseList(text));
        return;
    }
    QCOMPARE(GridLength::ParseList(text), lengths);
}

void tst_PanelLayouts::gridPlacesChildren_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QList<QRect>>("placed");

    QTest::newRow("pixel row over a star row")
        << u"36,1*"_qs << QString() << QSize(1080, 760) << QStringList{u"cell=0,0"_qs, u"cell=1,0"_qs}
        << QList{QRect(0, 0, 1080, 36), QRect(0, 36, 1080, 724)};
    QTest::newRow("weighted stars beside auto")
        << QString() << u"1*,1.4*,Auto"_qs << QSize(500, 100)
        << QStringList{u"cell=0,0"_qs, u"cell=0,1"_qs, u"cell=0,2 hint=20x10"_qs}
        << QList{QRect(0, 0, 200, 100), QRect(200, 0, 280, 100), QRect(480, 0, 20, 100)};
    QTest::newRow("auto follows the visible children only")
        << QString() << u"Auto,1*"_qs << QSize(300, 40)
        << QStringList{u"cell=0,0 hint=50x10"_qs, u"cell=0,0 hint=80x10 hidden"_qs, u"cell=0,1"_qs}
        << QList{QRect(0, 0, 50, 40), QRect(50, 0, 250, 40)};
    QTest::newRow("spans join cells") << u"20,30"_qs << u"40,60"_qs << QSize(100, 50)
                                      << QStringList{u"cell=0,0 span=2,2"_qs, u"cell=1,1"_qs}
                                      << QList{QRect(0, 0, 100, 50), QRect(40, 20, 60, 30)};
    QTest::newRow("several children of one cell by their alignments")
        << u"100"_qs << u"100"_qs << QSize(100, 100)
        << QStringList{u"hint=20x10 h=End v=Start"_qs, u"hint=20x10 h=Center v=Center"_qs,
                       u"hint=20x10 h=Start v=End"_qs}
        << QList{QRect(80, 0, 20, 10), QRect(40, 45, 20, 10), QRect(0, 90, 20, 10)};
    QTest::newRow("negative margin reaches out of the cell")
        << u"200"_qs << u"224,1*"_qs << QSize(1000, 200)
        << QStringList{u"cell=0,1 size=640x380 margin=0,-140,-140,0 h=End v=Start"_qs}
        << QList{QRect(500, -140, 640, 380)};
    QTest::newRow("margin insets a stretched child")
        << QString() << QString() << QSize(100, 100) << QStringList{u"margin=10,5,20,15"_qs}
        << QList{QRect(10, 5, 70, 80)};
    QTest::newRow("an explicit size is centred instead of stretched")
        << QString() << QString() << QSize(100, 100) << QStringList{u"size=30x40"_qs} << QList{QRect(35, 30, 30, 40)};
    QTest::newRow("stars get nothing when pixels fill the width")
        << QString() << u"224,1*"_qs << QSize(200, 10) << QStringList{u"cell=0,0"_qs, u"cell=0,1"_qs}
        << QList{QRect(0, 0, 224, 10), QRect(224, 0, 0, 10)};
    QTest::newRow("out of range cells fall into the last one")
        << u"10,20"_qs << QString() << QSize(50, 30) << QStringList{u"cell=5,3"_qs} << QList{QRect(0, 10, 50, 20)};
}

void tst_PanelLayouts::gridPlacesChildren()
{
    QFETCH(QString, rows);
    QFETCH(QString, columns);
    QFETCH(QSize, size);
    QFETCH(QStringList, children);
    QFETCH(QList<QRect>, placed);
    Grid grid(nullptr, rows, columns);
    QList<Box*> boxes;
    for (const QString& spec : children) {
        boxes << MakeChild(&grid, spec);
        grid.Layout()->addWidget(boxes.last());
    }
    grid.Layout()->setGeometry(QRect(QPoint(), size));
    QCOMPARE(PlacedRects(boxes), placed);
}

void tst_PanelLayouts::stackPlacesChildren_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QList<QRect>>("placed");

    QTest::newRow("hidden child takes no room and no spacing")
        << false << 2 << QSize(100, 200) << QStringList{u"hint=10x20"_qs, u"hint=10x30 hidden"_qs, u"hint=10x40"_qs}
        << QList{QRect(0, 0, 100, 20), QRect(0, 22, 100, 40)};
    QTest::newRow("a row centres its children")
        << true << 8 << QSize(300, 36) << QStringList{u"hint=40x12 v=Center"_qs, u"hint=10x12 v=Center"_qs}
        << QList{QRect(0, 12, 40, 12), QRect(48, 12, 10, 12)};
    QTest::newRow("a row stretches by default")
        << true << 0 << QSize(300, 36) << QStringList{u"hint=40x12"_qs, u"hint=10x12"_qs}
        << QList{QRect(0, 0, 40, 36), QRect(40, 0, 10, 36)};
    QTest::newRow("margins add to the slot")
        << false << 0 << QSize(100, 100) << QStringList{u"hint=10x20 margin=10,0,10,8"_qs, u"hint=10x10"_qs}
        << QList{QRect(10, 0, 80, 20), QRect(0, 28, 100, 10)};
    QTest::newRow("aligned right") << false << 0 << QSize(100, 100) << QStringList{u"hint=30x10 h=End"_qs}
                                   << QList{QRect(70, 0, 30, 10)};
}

void tst_PanelLayouts::stackPlacesChildren()
{
    QFETCH(bool, horizontal);
    QFETCH(int, spacing);
    QFETCH(QSize, size);
    QFETCH(QStringList, children);
    QFETCH(QList<QRect>, placed);
    StackPanel stack(nullptr, horizontal ? Qt::Horizontal : Qt::Vertical, spacing);
    QList<Box*> boxes;
    for (const QString& spec : children)
        boxes << static_cast<Box*>(stack.Add(MakeChild(&stack, spec)));
    stack.Layout()->setGeometry(QRect(QPoint(), size));
    QCOMPARE(PlacedRects(boxes), placed);
}

void tst_PanelLayouts::stackAsksForItsVisibleChildren()
{
    StackPanel stack(nullptr, Qt::Vertical, 4);
    stack.Add(MakeChild(&stack, u"hint=30x10"_qs));
    QWidget* middle = stack.Add(MakeChild(&stack, u"hint=50x20 margin=0,0,10,0"_qs));
    stack.Add(MakeChild(&stack, u"hint=20x5"_qs));
    QCOMPARE(stack.Layout()->sizeHint(), QSize(60, 43));
    Props::SetVisible(middle, false);
    stack.Layout()->invalidate();
    QCOMPARE(stack.Layout()->sizeHint(), QSize(30, 19));
}

void tst_PanelLayouts::styledValuesYieldToLocalOnes()
{
    // A local 0 is a value; no local value reads the default.
    QWidget widget;
    QCOMPARE(Props::ZIndex(&widget), 0);
    QVERIFY(!Props::HasLocal(&widget, "ZIndex"));
    Props::SetZIndex(&widget, 0);
    QVERIFY(Props::HasLocal(&widget, "ZIndex"));
    Props::SetMargin(&widget, 0, 0, 0, 0);
    QCOMPARE(Props::Margin(&widget), QMarginsF());
    // Hit testing off covers the subtree.
    QWidget parent;
    parent.resize(100, 100);
    auto* child = new QWidget(&parent);
    child->setGeometry(0, 0, 100, 100);
    auto* grandChild = new QWidget(child);
    grandChild->setGeometry(0, 0, 50, 50);
    QCOMPARE(parent.childAt(10, 10), grandChild);
    Props::SetHitTestVisible(child, false);
    QCOMPARE(parent.childAt(10, 10), nullptr);
}

QTEST_MAIN(tst_PanelLayouts)
#include "tst_PanelLayouts.moc"
