#include "windows/ocr/OcrLineItem.h"

#include "controls/TextBlock.h"
#include "windows/ocr/OcrWindow.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Windows::OcrLineItem;
using Ostrane::Windows::OcrWindow;

namespace {

QStringList Announced(const QSignalSpy& spy)
{
    QStringList names;
    for (const QList<QVariant>& call : spy)
        names.append(call.at(0).toString());
    return names;
}

const QStringList VisualSet{u"IsSelected"_qs,  u"IsHovered"_qs,  u"IsEdited"_qs,   u"IsDragged"_qs,
                            u"IsDropMerge"_qs, u"CardCursor"_qs, u"CardOpacity"_qs};

} // namespace

class tst_OcrLineItem : public QObject
{
    Q_OBJECT

private slots:
    void creation_data();
    void creation();
    void textChangeAnnouncesAndTellsTheOwner();
    void unchangedValuesAnnounceNothing();
    void editModes();
    void announcementOrder_data();
    void announcementOrder();
    void derivedProperties();
};

void tst_OcrLineItem::creation_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("original");
    QTest::addColumn<int>("boxIndex");
    QTest::addColumn<QList<int>>("ownIndices");
    QTest::addColumn<bool>("withIndices");
    QTest::addColumn<QList<int>>("indices");
    QTest::newRow("own region") << u"a"_qs << u"a"_qs << 2 << QList<int>{} << false << QList<int>{2};
    QTest::newRow("no region") << u"a"_qs << u"a"_qs << -1 << QList<int>{} << false << QList<int>{-1};
    QTest::newRow("covers several") << u"ab"_qs << u"ab"_qs << 0 << QList<int>{0, 1} << true << QList<int>{0, 1};
    QTest::newRow("absent texts") << QString() << QString() << -1 << QList<int>{} << false << QList<int>{-1};
}

void tst_OcrLineItem::creation()
{
    QFETCH(QString, current);
    QFETCH(QString, original);
    QFETCH(int, boxIndex);
    QFETCH(QList<int>, ownIndices);
    QFETCH(bool, withIndices);
    QFETCH(QList<int>, indices);
    OcrLineItem item(nullptr, 4, current, original, boxIndex,
                     withIndices ? std::optional<QList<int>>(ownIndices) : std::nullopt);
    QCOMPARE(item.Index(), 4);
    QCOMPARE(item.IndexNumber(), 5);
    QCOMPARE(item.BoxIndex(), boxIndex);
    QCOMPARE(item.BoxIndices(), indices);
    QVERIFY(!item.CurrentText().isNull());
    QVERIFY(!item.Original().isNull());
    QVERIFY(!item.IsEdited());
    QVERIFY(item.IsDisplayMode());
}

void tst_OcrLineItem::textChangeAnnouncesAndTellsTheOwner()
{
    OcrWindow window(u"one\ntwo"_qs, QImage(), std::nullopt, 0);
    OcrLineItem* item = window.LineItems().at(1);
    QSignalSpy spy(item, &OcrLineItem::PropertyChanged);
    item->SetCurrentText(u"TWO"_qs);
    QCOMPARE(Announced(spy), QStringList({u"CurrentText"_qs, u"IsEdited"_qs}) + VisualSet);
    QVERIFY(item->IsEdited());
    // The owner's status bar counted the edit.
    QCOMPARE(window.TxtEditedLines->text(), u"1"_qs);
    // Ordinal comparison: a case change is an edit, the same text is not.
    item->SetCurrentText(u"two"_qs);
    QVERIFY(!item->IsEdited());
    QCOMPARE(window.TxtEditedLines->text(), u"0"_qs);
}

void tst_OcrLineItem::unchangedValuesAnnounceNothing()
{
    OcrLineItem item(nullptr, 0, u"x"_qs, u"x"_qs, 0);
    QSignalSpy spy(&item, &OcrLineItem::PropertyChanged);
    item.SetCurrentText(u"x"_qs);
    item.SetIndex(0);
    item.SetIsSelected(false);
    item.SetSingleEdit(false);
    QCOMPARE(spy.count(), 0);
    item.SetIndex(3);
    QCOMPARE(Announced(spy), (QStringList{u"Index"_qs, u"IndexNumber"_qs}));
}

void tst_OcrLineItem::editModes()
{
    OcrLineItem item(nullptr, 0, u"x"_qs, u"x"_qs, 0);
    QSignalSpy spy(&item, &OcrLineItem::PropertyChanged);
    item.SetSingleEdit(true);
    QVERIFY(item.IsSingleEditing());
    QVERIFY(item.IsEditMode());
    QCOMPARE(Announced(spy),
             QStringList({u"IsEditMode"_qs, u"IsDisplayMode"_qs, u"IsSingleEditing"_qs, u"CardCursor"_qs}) + VisualSet);
    // The window-wide switch always applies and ends single-line editing.
    item.SetGlobalEditMode(true);
    QVERIFY(item.InGlobalEdit());
    QVERIFY(!item.IsSingleEditing());
    spy.clear();
    item.SetSingleEdit(true);
    QVERIFY(!item.IsSingleEditing());
    QCOMPARE(spy.count(), 0);
    item.SetGlobalEditMode(false);
    QVERIFY(item.IsDisplayMode());
}

void tst_OcrLineItem::announcementOrder_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("selected") << u"selected"_qs << QStringList({u"IsSelected"_qs}) + VisualSet;
    QTest::newRow("hovered") << u"hovered"_qs << QStringList({u"IsHovered"_qs}) + VisualSet;
    QTest::newRow("dragged") << u"dragged"_qs
                             << QStringList({u"IsDragged"_qs, u"CardOpacity"_qs, u"CardCursor"_qs}) + VisualSet;
    QTest::newRow("drop state") << u"drop"_qs
                                << QStringList(
                                       {u"DropState"_qs, u"IsDropTop"_qs, u"IsDropBottom"_qs, u"IsDropMerge"_qs}) +
                                       VisualSet;
    QTest::newRow("global edit") << u"global"_qs
                                 << QStringList({u"IsEditMode"_qs, u"IsDisplayMode"_qs, u"IsSingleEditing"_qs,
                                                 u"CardCursor"_qs}) +
                                        VisualSet;
    QTest::newRow("index") << u"index"_qs << QStringList{u"Index"_qs, u"IndexNumber"_qs};
}

void tst_OcrLineItem::announcementOrder()
{
    QFETCH(QString, change);
    QFETCH(QStringList, names);
    OcrLineItem item(nullptr, 0, u"x"_qs, u"x"_qs, 0);
    QSignalSpy spy(&item, &OcrLineItem::PropertyChanged);
    const auto apply = [&] {
        if (change == u"selected"_qs)
            item.SetIsSelected(true);
        else if (change == u"hovered"_qs)
            item.SetIsHovered(true);
        else if (change == u"dragged"_qs)
            item.SetIsDragged(true);
        else if (change == u"drop"_qs)
            item.SetDropState(Ostrane::Windows::LineDropState::Bottom);
        else if (change == u"global"_qs)
            item.SetGlobalEditMode(true);
        else
            item.SetIndex(2);
    };
    apply();
    QCOMPARE(Announced(spy), names);
    spy.clear();
    // The same value again announces nothing, except the window-wide switch.
    apply();
    QCOMPARE(spy.count(), change == u"global"_qs ? names.size() : 0);
}

void tst_OcrLineItem::derivedProperties()
{
    using Ostrane::Windows::LineDropState;
    OcrLineItem item(nullptr, 0, u"x"_qs, u"x"_qs, 0);
    QCOMPARE(item.CardOpacity(), 1.0);
    QCOMPARE(item.CardCursor().shape(), Qt::PointingHandCursor);
    item.SetSingleEdit(true);
    QCOMPARE(item.CardCursor().shape(), Qt::ArrowCursor);
    item.SetIsDragged(true);
    QCOMPARE(item.CardOpacity(), 0.55);
    QCOMPARE(item.CardCursor().shape(), Qt::DragMoveCursor);
    const QList<LineDropState> states{LineDropState::None, LineDropState::Top, LineDropState::Bottom,
                                      LineDropState::Merge};
    for (LineDropState state : states) {
        item.SetDropState(state);
        QCOMPARE(int(item.DropState()), int(states.indexOf(state)));
        QCOMPARE(item.IsDropTop(), state == LineDropState::Top);
        QCOMPARE(item.IsDropBottom(), state == LineDropState::Bottom);
        QCOMPARE(item.IsDropMerge(), state == LineDropState::Merge);
    }
    // Block attributes start as a plain paragraph.
    QCOMPARE(item.Role, QLatin1Char('P'));
    QVERIFY(item.Edits.isEmpty());
}

QTEST_MAIN(tst_OcrLineItem)
#include "tst_OcrLineItem.moc"
