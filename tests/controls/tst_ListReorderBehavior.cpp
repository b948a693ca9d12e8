#include "controls/LayoutProperties.h"
#include "controls/ListReorderBehavior.h"
#include "controls/StackPanel.h"
#include "controls/WrapPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Ostrane::Controls::ListReorderBehavior;

namespace {

constexpr int ItemWidth = 100;

// A list item that drags the way the owning windows wire it: press begins,
// move updates, release resets.
class DragItem : public QWidget
{
public:
    DragItem(ListReorderBehavior& behavior, QWidget* panel)
        : QWidget(panel)
        , m_behavior(behavior)
        , m_panel(panel)
    {
        setFixedSize(ItemWidth, 30);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!m_behavior.Begin(this, event, m_panel))
            event->ignore();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_behavior.Update(event))
            event->ignore();
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_behavior.Reset(); }

private:
    ListReorderBehavior& m_behavior;
    QWidget* m_panel;
};

// A shown window with a horizontal panel of three 100-wide items.
struct ListFixture
{
    ListReorderBehavior Behavior;
    QWidget Panel;
    QHBoxLayout* Layout = nullptr;
    QList<DragItem*> Items;

    explicit ListFixture(double threshold = 6.0, bool manhattan = false)
        : Layout(new QHBoxLayout(&Panel))
    {
        Behavior.SetDragThreshold(threshold);
        Behavior.SetUseManhattanDistance(manhattan);
        Layout->setContentsMargins(0, 0, 0, 0);
        Layout->setSpacing(0);
        Layout->setSizeConstraint(QLayout::SetFixedSize);
        for (int i = 0; i < 3; ++i) {
            Items << new DragItem(Behavior, &Panel);
            Layout->addWidget(Items.last());
        }
        Panel.show();
    }

    void Relayout() { Layout->activate(); }

    QList<QWidget*> Order() const
    {
        QList<QWidget*> order;
        for (int i = 0; i < Layout->count(); ++i)
            order << Layout->itemAt(i)->widget();
        return order;
    }

    void Drag(QWidget* item, QPoint from, QPoint to)
    {
        QTest::mousePress(item, Qt::LeftButton, {}, from);
        QTest::mouseMove(item, to);
    }
};

enum class Loss
{
    ElementHidden,
    WindowDeactivated,
    PopupOpened,
    OtherWidgetGrabs,
};

} // namespace

Q_DECLARE_METATYPE(Loss)

class tst_ListReorderBehavior : public QObject
{
    Q_OBJECT

private slots:
    void dragStartsAtTheThreshold_data();
    void dragStartsAtTheThreshold();
    void onlyTheLeftButtonBegins();
    void insertionIndex_data();
    void insertionIndex();
    void pointerOverThePlaceholderKeepsItsIndex();
    void placeholderMovesAndLeaves();
    void lostPointerCancelsOnce_data();
    void lostPointerCancelsOnce();
    void resetNeverCancels();
    void stackAndWrapPanelsTakeThePlaceholder();
};

void tst_ListReorderBehavior::dragStartsAtTheThreshold_data()
{
    QTest::addColumn<bool>("manhattan");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("drags");

    QTest::newRow("(4, 4) is 8 by Manhattan distance") << true << QPoint(4, 4) << true;
    QTest::newRow("(4, 4) is 5.66 straight") << false << QPoint(4, 4) << false;
    QTest::newRow("exactly the threshold") << false << QPoint(0, -6) << true;
    QTest::newRow("(3, 2) is 5 by Manhattan distance") << true << QPoint(3, 2) << false;
    QTest::newRow("against the axis too") << false << QPoint(-5, 4) << true;
}

void tst_ListReorderBehavior::dragStartsAtTheThreshold()
{
    QFETCH(bool, manhattan);
    QFETCH(QPoint, move);
    QFETCH(bool, drags);

    ListFixture list(6.0, manhattan);
    DragItem* item = list.Items[1];
    QTest::mousePress(item, Qt::LeftButton, {}, QPoint(50, 15));
    QVERIFY(list.Behavior.IsActive());
    QCOMPARE(list.Behavior.Element(), item);
    QVERIFY(!list.Behavior.IsDragging());

    QTest::mouseMove(item, QPoint(50, 15) + move);
    QCOMPARE(list.Behavior.IsDragging(), drags);
    if (drags) {
        // From then on every move belongs to the drag, even back home.
        QTest::mouseMove(item, QPoint(50, 15));
        QVERIFY(list.Behavior.IsDragging());
    }
    QTest::mouseRelease(item, Qt::LeftButton, {}, QPoint(50, 15));
    QVERIFY(!list.Behavior.IsActive());
}

void tst_ListReorderBehavior::onlyTheLeftButtonBegins()
{
    ListFixture list;
    DragItem* item = list.Items[0];
    QTest::mousePress(item, Qt::RightButton, {}, QPoint(50, 15));
    QVERIFY(!list.Behavior.IsActive());
    QTest::mouseMove(item, QPoint(90, 15));
    QVERIFY(!list.Behavior.IsDragging());
    QTest::mouseRelease(item, Qt::RightButton, {}, QPoint(90, 15));

    // A move that nobody began is not a drag either.
    QMouseEvent move(QEvent::MouseMove, QPointF(90, 15), item->mapToGlobal(QPointF(90, 15)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!list.Behavior.Update(&move));
}

void tst_ListReorderBehavior::insertionIndex_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("index");

    QTest::newRow("before the first middle") << 10.0 << 0;
    QTest::newRow("x = 120") << 120.0 << 1;
    QTest::newRow("x = 160") << 160.0 << 2;
    QTest::newRow("on a middle counts the item") << 150.0 << 2;
    QTest::newRow("past the last item") << 290.0 << 3;
    QTest::newRow("outside the panel") << 900.0 << 3;
}

void tst_ListReorderBehavior::insertionIndex()
{
    QFETCH(double, x);
    QFETCH(int, index);

    ListFixture list;
    QCOMPARE(ListReorderBehavior::TryGetBounds(list.Items[2], &list.Panel), QRectF(200, 0, 100, 30));
    QCOMPARE(ListReorderBehavior::GetInsertionIndex(&list.Panel, QPointF(x, 15), nullptr), index);

    // The same list laid out top to bottom answers along y.
    list.Layout->setDirection(QBoxLayout::TopToBottom);
    list.Relayout();
    QCOMPARE(ListReorderBehavior::GetInsertionIndex(&list.Panel, QPointF(15, x * 30 / ItemWidth), nullptr), index);
}

void tst_ListReorderBehavior::pointerOverThePlaceholderKeepsItsIndex()
{
    ListFixture list;
    QWidget placeholder;
    placeholder.setFixedSize(ItemWidth, 30);
    ListReorderBehavior::MovePlaceholder(&list.Panel, &placeholder, 1);
    list.Relayout();
    QCOMPARE(placeholder.geometry(), QRect(100, 0, 100, 30));
    const QList<QWidget*> order = list.Order();

    for (const double x : {100.0, 150.0, 200.0}) {
        const int index = ListReorderBehavior::GetInsertionIndex(&list.Panel, QPointF(x, 15), &placeholder);
        QCOMPARE(index, 1);
        ListReorderBehavior::MovePlaceholder(&list.Panel, &placeholder, index);
        QCOMPARE(list.Order(), order);
    }
    // Beside it the placeholder is not counted.
    QCOMPARE(ListReorderBehavior::GetInsertionIndex(&list.Panel, QPointF(240, 15), &placeholder), 1);
    QCOMPARE(ListReorderBehavior::GetInsertionIndex(&list.Panel, QPointF(260, 15), &placeholder), 2);
    QCOMPARE(ListReorderBehavior::GetInsertionIndex(&list.Panel, QPointF(360, 15), &placeholder), 3);
}

void tst_ListReorderBehavior::placeholderMovesAndLeaves()
{
    ListFixture list;
    QWidget otherPanel;
    auto* otherLayout = new QVBoxLayout(&otherPanel);
    auto* placeholder = new QWidget(&list.Panel);

    ListReorderBehavior::MovePlaceholder(&list.Panel, placeholder, 0);
    QCOMPARE(list.Order(), (QList<QWidget*>{placeholder, list.Items[0], list.Items[1], list.Items[2]}));
    ListReorderBehavior::MovePlaceholder(&list.Panel, placeholder, 99);
    QCOMPARE(list.Order(), (QList<QWidget*>{list.Items[0], list.Items[1], list.Items[2], placeholder}));
    QVERIFY(placeholder->isVisible());

    ListReorderBehavior::MovePlaceholder(&otherPanel, placeholder, -5);
    QCOMPARE(placeholder->parentWidget(), &otherPanel);
    QCOMPARE(otherLayout->indexOf(placeholder), 0);
    QCOMPARE(list.Layout->indexOf(placeholder), -1);
    QVERIFY(!placeholder->isHidden());

    ListReorderBehavior::RemovePlaceholder(placeholder);
    QCOMPARE(otherLayout->count(), 0);
    QVERIFY(placeholder->isHidden());
    QCOMPARE(placeholder->parentWidget(), &otherPanel);
    ListReorderBehavior::RemovePlaceholder(placeholder); // no longer in a panel: nothing
}

void tst_ListReorderBehavior::lostPointerCancelsOnce_data()
{
    QTest::addColumn<Loss>("loss");
    QTest::addColumn<bool>("dragging");

    QTest::newRow("element hidden mid-drag") << Loss::ElementHidden << true;
    QTest::newRow("element hidden while pressed") << Loss::ElementHidden << false;
    QTest::newRow("window deactivated") << Loss::WindowDeactivated << true;
    QTest::newRow("popup opened") << Loss::PopupOpened << true;
    QTest::newRow("another widget grabs the mouse") << Loss::OtherWidgetGrabs << true;
}

void tst_ListReorderBehavior::lostPointerCancelsOnce()
{
    QFETCH(Loss, loss);
    QFETCH(bool, dragging);

    ListFixture list;
    QWidget otherWindow;
    QMenu popup;
    popup.addAction(QStringLiteral("复制"));
    QApplication::setActiveWindow(&list.Panel);
    QSignalSpy canceled(&list.Behavior, &ListReorderBehavior::Canceled);
    DragItem* item = list.Items[0];
    list.Drag(item, QPoint(20, 15), dragging ? QPoint(40, 15) : QPoint(22, 15));
    QCOMPARE(list.Behavior.IsDragging(), dragging);

    switch (loss) {
    case Loss::ElementHidden:
        item->hide();
        break;
    case Loss::WindowDeactivated:
        otherWindow.show();
        QApplication::setActiveWindow(&otherWindow);
        break;
    case Loss::PopupOpened:
        popup.popup(QPoint(0, 0));
        popup.close();
        break;
    case Loss::OtherWidgetGrabs:
        list.Items[2]->grabMouse();
        QTest::mouseMove(item, QPoint(60, 15));
        list.Items[2]->releaseMouse();
        break;
    }
    QCOMPARE(canceled.count(), 1);
    QVERIFY(!list.Behavior.IsActive());
    QVERIFY(!list.Behavior.IsDragging());

    // Idle now: further events neither drag nor cancel again.
    item->show();
    QTest::mouseMove(item, QPoint(90, 15));
    item->hide();
    QCOMPARE(canceled.count(), 1);
    QVERIFY(!list.Behavior.IsDragging());
    QTest::mouseRelease(item, Qt::LeftButton, {}, QPoint(90, 15));
}

void tst_ListReorderBehavior::resetNeverCancels()
{
    ListFixture list;
    QSignalSpy canceled(&list.Behavior, &ListReorderBehavior::Canceled);
    DragItem* item = list.Items[1];
    list.Drag(item, QPoint(20, 15), QPoint(60, 15));
    QVERIFY(list.Behavior.IsDragging());
    list.Behavior.Reset();
    QVERIFY(!list.Behavior.IsActive());
    item->hide();

    // A new begin ends the earlier drag without a cancel as well.
    list.Drag(list.Items[0], QPoint(20, 15), QPoint(60, 15));
    QVERIFY(list.Behavior.IsDragging());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 15), list.Items[2]->mapToGlobal(QPointF(20, 15)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(list.Behavior.Begin(list.Items[2], &press, &list.Panel));
    QVERIFY(press.isAccepted());
    QCOMPARE(list.Behavior.Element(), list.Items[2]);
    QVERIFY(!list.Behavior.IsDragging());
    list.Items[0]->hide();
    QCOMPARE(canceled.count(), 0);
    QTest::mouseRelease(list.Items[0], Qt::LeftButton, {}, QPoint(60, 15));
}

// The stack and wrap panels of the controls library are lists too: a
// horizontal stack and a wrap both run left to right.
void tst_ListReorderBehavior::stackAndWrapPanelsTakeThePlaceholder()
{
    Ostrane::Controls::StackPanel stack(nullptr, Qt::Horizontal, 0);
    Ostrane::Controls::WrapPanel wrap;
    for (int item = 0; item < 3; ++item) {
        for (auto* child : {stack.Add(new QWidget), wrap.Add(new QWidget)}) {
            child->setFixedSize(40, 20);
            Ostrane::Controls::LayoutProperties::SetSize(child, 40, 20);
        }
    }
    for (QWidget* panel : {static_cast<QWidget*>(&stack), static_cast<QWidget*>(&wrap)}) {
        panel->resize(300, 40);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        panel->layout()->setGeometry(panel->rect());
        auto* placeholder = new QWidget(panel);
        placeholder->setFixedSize(10, 20);
        // Past the middle of the second item.
        const int index = ListReorderBehavior::GetInsertionIndex(panel, QPointF(65, 10), placeholder);
        QCOMPARE(index, 2);
        ListReorderBehavior::MovePlaceholder(panel, placeholder, index);
        QCOMPARE(panel->layout()->indexOf(placeholder), 2);
        QVERIFY(!placeholder->isHidden());
        ListReorderBehavior::MovePlaceholder(panel, placeholder, 0);
        QCOMPARE(panel->layout()->indexOf(placeholder), 0);
        QCOMPARE(panel->layout()->count(), 4);
        ListReorderBehavior::RemovePlaceholder(placeholder);
        QCOMPARE(panel->layout()->count(), 3);
    }
}

QTEST_MAIN(tst_ListReorderBehavior)
#include "tst_ListReorderBehavior.moc"
