#include "controls/SegmentedDividerBehavior.h"

#include "controls/ContinuousBorder.h"
#include "controls/SegmentedDivider.h"
#include "controls/StyleClasses.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using Ostrane::Controls::ContinuousBorder;
using Ostrane::Controls::SegmentedDivider;
using Ostrane::Controls::SegmentedDividerBehavior;
using Ostrane::Controls::StyleClasses;

namespace {

// A border around a horizontal row built from a pattern: 'o' an unchecked
// segment, 'x' a checked one, '|' a divider, 'p' a plain push button.
struct SegmentedRow
{
    ContinuousBorder Border;
    QWidget* Row = nullptr;
    QHBoxLayout* Layout = nullptr;
    QList<QWidget*> Items;

    // Classed "segmentedGroup", the styles switch the behaviour on.
    explicit SegmentedRow(const QString& pattern, bool classed = true)
        : Row(new QWidget)
        , Layout(new QHBoxLayout(Row))
    {
        for (const QChar kind : pattern)
            Layout->addWidget(Add(kind));
        Border.SetChild(Row);
        if (classed)
            StyleClasses::Set(&Border, QStringLiteral("segmentedGroup"));
    }

    QWidget* Add(QChar kind)
    {
        QWidget* item = nullptr;
        if (kind == u'|') {
            item = new SegmentedDivider(Row);
        } else if (kind == u'p') {
            item = new QPushButton(QStringLiteral("按钮"), Row);
        } else {
            auto* segment = new QPushButton(QStringLiteral("分段"), Row);
            segment->setCheckable(true);
            segment->setChecked(kind == u'x');
            item = segment;
        }
        Items << item;
        return item;
    }

    // Which items are shown, as the pattern: '|' a shown divider, '.' a
    // hidden one, other items as they are.
    QString Dividers() const
    {
        QString shown;
        for (QWidget* item : Items) {
            if (SegmentedDividerBehavior::IsDivider(item))
                shown += item->isHidden() ? u'.' : u'|';
            else if (SegmentedDividerBehavior::IsSegment(item))
                shown += static_cast<QAbstractButton*>(item)->isChecked() ? u'x' : u'o';
            else
                shown += u'p';
        }
        return shown;
    }

    QAbstractButton* Segment(int index) const { return static_cast<QAbstractButton*>(Items[index]); }
};

} // namespace

class tst_SegmentedDividerBehavior : public QObject
{
    Q_OBJECT

private slots:
    void dividerShowsBetweenTwoUncheckedSegments_data();
    void dividerShowsBetweenTwoUncheckedSegments();
    void toggledSegmentUpdatesItsGroup();
    void childChangesAreFollowed();
    void wiredOnceForLife();
    void onlyTheDividerTypeWithItsClassCounts();
};

void tst_SegmentedDividerBehavior::dividerShowsBetweenTwoUncheckedSegments_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("shown");

    QTest::newRow("between two unchecked segments") << "o|o"
                                                    << "o|o";
    QTest::newRow("left segment checked") << "x|o"
                                          << "x.o";
    QTest::newRow("right segment checked") << "o|x"
                                           << "o.x";
    QTest::newRow("four segments, second checked") << "o|x|o|o"
                                                   << "o.x.o|o";
    QTest::newRow("at the start of the group") << "|o|o"
                                               << ".o|o";
    QTest::newRow("at the end of the group") << "o|o|"
                                             << "o|o.";
    QTest::newRow("a lone divider") << "|"
                                    << ".";
    QTest::newRow("other items are skipped") << "o|p|o"
                                             << "o|p|o";
    QTest::newRow("a plain button is no segment") << "p|o"
                                                  << "p.o";
}

void tst_SegmentedDividerBehavior::dividerShowsBetweenTwoUncheckedSegments()
{
    QFETCH(QString, pattern);
    QFETCH(QString, shown);

    // The group's class switches the behaviour on through the styles.
    SegmentedRow group(pattern);
    QVERIFY(SegmentedDividerBehavior::GetAutoCollapse(&group.Border));
    QCOMPARE(group.Dividers(), shown);
    // A divider takes one pixel between the segments, inset 3 at top and bottom.
    for (QWidget* item : group.Items) {
        if (auto* divider = qobject_cast<SegmentedDivider*>(item)) {
            QCOMPARE(divider->width(), 1);
            QCOMPARE(divider->Margin(), QMarginsF(0, 3, 0, 3));
            QCOMPARE(divider->Fill().color().alpha(), 0);
        }
    }
}

void tst_SegmentedDividerBehavior::toggledSegmentUpdatesItsGroup()
{
    SegmentedRow group(QStringLiteral("o|o|o"));
    QButtonGroup exclusive;
    for (int i : {0, 2, 4})
        exclusive.addButton(group.Segment(i));
    group.Segment(0)->setChecked(true);
    SegmentedDividerBehavior::SetAutoCollapse(&group.Border, true);
    QCOMPARE(group.Dividers(), QStringLiteral("x.o|o"));

    group.Segment(4)->setChecked(true);
    QCOMPARE(group.Dividers(), QStringLiteral("o|o.x"));
    group.Segment(2)->click();
    QCOMPARE(group.Dividers(), QStringLiteral("o.x.o"));
    QCOMPARE(SegmentedDividerBehavior::FindGroup(group.Segment(2)), &group.Border);
}

void tst_SegmentedDividerBehavior::childChangesAreFollowed()
{
    SegmentedRow group(QStringLiteral("o|o"));
    SegmentedDividerBehavior::SetAutoCollapse(&group.Border, true);
    QCOMPARE(group.Dividers(), QStringLiteral("o|o"));

    // A checked segment appended to the row, then one toggled there.
    group.Layout->addWidget(group.Add(u'|'));
    group.Layout->addWidget(group.Add(u'x'));
    QCoreApplication::processEvents();
    QCOMPARE(group.Dividers(), QStringLiteral("o|o.x"));
    group.Segment(4)->setChecked(false);
    QCOMPARE(group.Dividers(), QStringLiteral("o|o|o"));

    // A segment removed leaves its divider at the end.
    delete group.Items.takeLast();
    QCoreApplication::processEvents();
    QCOMPARE(group.Dividers(), QStringLiteral("o|o."));

    // A new row as the border's child is hooked as well.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    auto* left = new QRadioButton(QStringLiteral("分行"), row);
    auto* divider = new SegmentedDivider(row);
    auto* right = new QRadioButton(QStringLiteral("合并"), row);
    layout->addWidget(left);
    layout->addWidget(divider);
    layout->addWidget(right);
    group.Items.clear();
    group.Border.SetChild(row);
    QCoreApplication::processEvents();
    QVERIFY(!divider->isHidden());
    left->setChecked(true);
    QVERIFY(divider->isHidden());
    right->setChecked(true);
    QVERIFY(divider->isHidden());
}

void tst_SegmentedDividerBehavior::wiredOnceForLife()
{
    SegmentedRow group(QStringLiteral("o|o"), false);
    QVERIFY(!SegmentedDividerBehavior::GetAutoCollapse(&group.Border));
    QVERIFY(!SegmentedDividerBehavior::GetWired(&group.Border));
    group.Segment(0)->setChecked(true);
    QCOMPARE(group.Dividers(), QStringLiteral("x|o")); // not switched on: left alone

    SegmentedDividerBehavior::SetAutoCollapse(&group.Border, true);
    QVERIFY(SegmentedDividerBehavior::GetWired(&group.Border));
    QCOMPARE(group.Dividers(), QStringLiteral("x.o"));

    // Switched off, the border stays wired: its child changes still refresh,
    // but a toggle finds no group any more.
    SegmentedDividerBehavior::SetAutoCollapse(&group.Border, false);
    SegmentedDividerBehavior::SetAutoCollapse(&group.Border, true);
    SegmentedDividerBehavior::SetAutoCollapse(&group.Border, false);
    QVERIFY(SegmentedDividerBehavior::GetWired(&group.Border));
    group.Segment(0)->setChecked(false);
    QCOMPARE(group.Dividers(), QStringLiteral("o.o"));
    QCOMPARE(SegmentedDividerBehavior::FindGroup(group.Segment(0)), nullptr);
    group.Layout->addWidget(group.Add(u'o'));
    QCoreApplication::processEvents();
    QCOMPARE(group.Dividers(), QStringLiteral("o|oo"));
}

void tst_SegmentedDividerBehavior::onlyTheDividerTypeWithItsClassCounts()
{
    SegmentedRow group(QStringLiteral("oxo"));
    auto* untagged = new SegmentedDivider(group.Row);
    StyleClasses::Set(untagged, QStringLiteral("segmentedDivider"), false);
    group.Layout->insertWidget(1, untagged);
    auto* plain = new QWidget(group.Row);
    StyleClasses::Set(plain, QStringLiteral("segmentedDivider"));
    group.Layout->insertWidget(3, plain);
    SegmentedDividerBehavior::SetAutoCollapse(&group.Border, true);
    QVERIFY(!untagged->isHidden());
    QVERIFY(!plain->isHidden());
    QVERIFY(!SegmentedDividerBehavior::IsDivider(untagged));
    QVERIFY(!SegmentedDividerBehavior::IsDivider(plain));
}

QTEST_MAIN(tst_SegmentedDividerBehavior)
#include "tst_SegmentedDividerBehavior.moc"
