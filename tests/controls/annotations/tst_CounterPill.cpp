#include "controls/annotations/CounterPill.h"

#include "controls/StyledOpacity.h"
#include "controls/TextBlock.h"
#include "controls/annotations/PillValueFineController.h"
#include "support/ManualAnimationDriver.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Ostrane::Controls;

namespace {

template<typename T = QWidget> T* Part(const CounterPill& pill, const char* name)
{
    return pill.findChild<T*>(QString::fromLatin1(name));
}

double TailOpacity(const CounterPill& pill)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(Part(pill, "TailIcon")->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

QString NoteLabel(const CounterPill& pill)
{
    return Part<QLabel>(pill, "NoteLabel")->text();
}

} // namespace

class tst_CounterPill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_clock = std::make_unique<Tamrix::Test::ManualAnimationDriver>(); }
    void cleanupTestCase() { m_clock.reset(); }
    void setStateShowsWithoutRaising();
    void tailIconFollowsTheTailState();
    void buttonsRaiseTheirEvents();
    void noteIsTrimmedAndCommitted();
    void escapeCancelsTheNote();
    void noteIsAtMost40Characters();
    void editingNoteKeepsTheLabel();
    void pressElsewhereCommitsTheNote_data();
    void pressElsewhereCommitsTheNote();
    void cornerValueRaisesOnChange();
    void fineAdjustmentDimsTheRestOfThePill();

private:
    std::unique_ptr<Tamrix::Test::ManualAnimationDriver> m_clock;
};

void tst_CounterPill::setStateShowsWithoutRaising()
{
    CounterPill pill;
    QSignalSpy corner(&pill, &CounterPill::CapsuleCornerChanged);
    QSignalSpy note(&pill, &CounterPill::NoteCommitted);
    pill.SetState(u"3"_qs, u"hello"_qs, 40, true, false, true);
    QCOMPARE(Part<QLabel>(pill, "ValueText")->text(), u"3"_qs);
    QCOMPARE(NoteLabel(pill), u"hello"_qs);
    QVERIFY(Part(pill, "GroupCorner")->isVisibleTo(&pill));
    QCOMPARE(Part<QLabel>(pill, "CornerValue")->text(), u"40"_qs);
    QVERIFY(!Part(pill, "BtnTail")->isVisibleTo(&pill));
    QVERIFY(!Part(pill, "SepTail")->isVisibleTo(&pill));
    // Not a capsule: the corner group hides and keeps its value.
    pill.SetState(u"C"_qs, QString(), 250, false, false, true);
    QVERIFY(!Part(pill, "GroupCorner")->isVisibleTo(&pill));
    QVERIFY(!Part(pill, "SepCorner")->isVisibleTo(&pill));
    QCOMPARE(pill.CornerValue(), 40);
    QCOMPARE(NoteLabel(pill), u"A"_qs);
    pill.SetState(u"C"_qs, QString(), 250, true, false, true);
    QCOMPARE(pill.CornerValue(), 100);
    QCOMPARE(corner.count() + note.count(), 0);
}

void tst_CounterPill::tailIconFollowsTheTailState()
{
    CounterPill pill;
    pill.SetState(u"1"_qs, {}, 100, false, true, false);
    QVERIFY(Part(pill, "BtnTail")->isVisibleTo(&pill));
    QCOMPARE(TailOpacity(pill), 0.3);
    pill.SetState(u"1"_qs, {}, 100, false, true, false);
    QCOMPARE(TailOpacity(pill), 0.3);
    // Without a tail the remembered state stays.
    pill.SetState(u"1"_qs, {}, 100, false, false, true);
    QCOMPARE(TailOpacity(pill), 0.3);
    pill.SetState(u"1"_qs, {}, 100, false, true, true);
    QCOMPARE(TailOpacity(pill), 1.0);
}

void tst_CounterPill::buttonsRaiseTheirEvents()
{
    CounterPill pill;
    QSignalSpy stepped(&pill, &CounterPill::NumberStepped);
    QSignalSpy deleted(&pill, &CounterPill::DeleteRequested);
    QSignalSpy tail(&pill, &CounterPill::TailToggled);
    Part<QAbstractButton>(pill, "BtnMinus")->click();
    Part<QAbstractButton>(pill, "BtnPlus")->click();
    Part<QAbstractButton>(pill, "BtnDelete")->click();
    Part<QAbstractButton>(pill, "BtnTail")->click();
    QCOMPARE(stepped.count(), 2);
    QCOMPARE(stepped[0].first().toInt(), -1);
    QCOMPARE(stepped[1].first().toInt(), 1);
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(tail.count(), 1);
}

void tst_CounterPill::noteIsTrimmedAndCommitted()
{
    CounterPill pill;
    pill.show();
    QSignalSpy committed(&pill, &CounterPill::NoteCommitted);
    Part<QAbstractButton>(pill, "BtnNote")->click();
    QVERIFY(pill.IsEditingNote());
    auto* box = Part<QLineEdit>(pill, "NoteBox");
    QVERIFY(box->isVisibleTo(&pill));
    QTest::keyClicks(box, u"  look here  "_qs);
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!pill.IsEditingNote());
    QCOMPARE(committed.count(), 1);
    QCOMPARE(committed.last().first().toString(), u"look here"_qs);
    QCOMPARE(NoteLabel(pill), u"look here"_qs);
    // The same text again raises nothing; an empty one clears the note.
    Part<QAbstractButton>(pill, "BtnNote")->click();
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(committed.count(), 1);
    Part<QAbstractButton>(pill, "BtnNote")->click();
    box->clear();
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(committed.count(), 2);
    QCOMPARE(committed.last().first().toString(), QString());
    QCOMPARE(NoteLabel(pill), u"A"_qs);
}

void tst_CounterPill::escapeCancelsTheNote()
{
    CounterPill pill;
    pill.show();
    pill.SetState(u"1"_qs, u"old"_qs, 100, false, false, true);
    QSignalSpy committed(&pill, &CounterPill::NoteCommitted);
    pill.BeginNoteEdit();
    auto* box = Part<QLineEdit>(pill, "NoteBox");
    QTest::keyClicks(box, u"new"_qs);
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!pill.IsEditingNote());
    QCOMPARE(committed.count(), 0);
    QCOMPARE(NoteLabel(pill), u"old"_qs);
    QVERIFY(!pill.TryCommitNoteFromCanvasPress());
}

void tst_CounterPill::noteIsAtMost40Characters()
{
    CounterPill pill;
    pill.show();
    pill.BeginNoteEdit();
    auto* box = Part<QLineEdit>(pill, "NoteBox");
    QTest::keyClicks(box, QString(50, u'x'));
    QCOMPARE(box->text().size(), 40);
}

void tst_CounterPill::editingNoteKeepsTheLabel()
{
    CounterPill pill;
    pill.show();
    pill.SetState(u"1"_qs, u"first"_qs, 100, true, false, true);
    pill.BeginNoteEdit();
    pill.SetState(u"2"_qs, u"second"_qs, 20, false, false, true);
    QCOMPARE(pill.Note(), u"second"_qs);
    QCOMPARE(NoteLabel(pill), u"first"_qs);
    QVERIFY(Part(pill, "GroupCorner")->isVisibleTo(&pill));
    QVERIFY(pill.TryCommitNoteFromCanvasPress());
    QVERIFY(!pill.IsEditingNote());
}

void tst_CounterPill::pressElsewhereCommitsTheNote_data()
{
    QTest::addColumn<bool>("canvas");
    QTest::newRow("canvas press is consumed") << true;
    QTest::newRow("other press goes on") << false;
}

void tst_CounterPill::pressElsewhereCommitsTheNote()
{
    QFETCH(bool, canvas);
    QWidget window;
    window.resize(500, 200);
    auto* pill = new CounterPill(&window);
    auto* other = new QWidget(&window);
    other->setGeometry(0, 100, 500, 100);
    int otherPresses = 0;
    struct Counter : QObject
    {
        int& Presses;
        explicit Counter(int& presses)
            : Presses(presses)
        {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonPress)
                ++Presses;
            return false;
        }
    } counter(otherPresses);
    window.show();
    pill->show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    pill->IsCanvasPress = [canvas](QMouseEvent*) { return canvas; };
    QSignalSpy committed(pill, &CounterPill::NoteCommitted);
    pill->BeginNoteEdit();
    QTest::keyClicks(Part<QLineEdit>(*pill, "NoteBox"), u"n"_qs);
    // The window-wide hook sees the press before the widget does.
    other->installEventFilter(&counter);
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(250, 50));
    QCOMPARE(committed.count(), 1);
    QCOMPARE(otherPresses, canvas ? 0 : 1);
    // A press inside the note box never ends the edit.
    pill->BeginNoteEdit();
    QTest::mouseClick(Part<QLineEdit>(*pill, "NoteBox"), Qt::LeftButton);
    QVERIFY(pill->IsEditingNote());
}

void tst_CounterPill::cornerValueRaisesOnChange()
{
    CounterPill pill;
    pill.SetState(u"1"_qs, {}, 100, true, false, true);
    QSignalSpy corner(&pill, &CounterPill::CapsuleCornerChanged);
    pill.FineController()->Bump(pill.CornerSlot(), 1);
    QCOMPARE(corner.count(), 0);
    pill.FineController()->Bump(pill.CornerSlot(), -1);
    QCOMPARE(corner.count(), 1);
    QCOMPARE(corner.last().first().toInt(), 99);
    QCOMPARE(pill.CornerSlot()->StepScale, 0.5);
}

void tst_CounterPill::fineAdjustmentDimsTheRestOfThePill()
{
    CounterPill pill;
    pill.SetState(u"1"_qs, {}, 100, true, false, true);
    pill.ShowAndMeasure();
    const auto opacity = [&pill](const char* name) {
        const StyledOpacity* own = StyledOpacity::Find(Part(pill, name));
        return own ? own->Value() : 1.0;
    };
    QWidget* group = Part(pill, "GroupCorner");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), group->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(group, &press);
    QVERIFY(pill.IsFineAdjusting());
    // Caption and number go at once; the rest fades over 150 ms.
    QCOMPARE(opacity("CornerValue"), 0.0);
    m_clock->Advance(150);
    QCOMPARE(opacity("BtnMinus"), 0.12);
    QCOMPARE(opacity("BtnDelete"), 0.12);
    QCOMPARE(opacity("GroupCorner"), 1.0);
    QCOMPARE(opacity("CornerValue"), 0.0);
    QVERIFY(Part(pill, "FineLayer")->isVisibleTo(&pill));
    // Hosts collapse it before they hide the pill: the pill looks idle at once.
    pill.CollapseFine();
    m_clock->Advance(150);
    QCOMPARE(opacity("BtnMinus"), 1.0);
    QCOMPARE(opacity("CornerValue"), 1.0);
    QVERIFY(!Part(pill, "FineLayer")->isVisibleTo(&pill));
    // Starting a note collapses it too.
    QCoreApplication::sendEvent(group, &press);
    QVERIFY(pill.IsFineAdjusting());
    pill.BeginNoteEdit();
    QVERIFY(!pill.IsFineAdjusting());
}

QTEST_MAIN(tst_CounterPill)
#include "tst_CounterPill.moc"
