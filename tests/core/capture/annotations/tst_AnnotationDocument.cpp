#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationHistory.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/CounterStyleSettings.h"

#include <QTest>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace Ostrane::Core::Capture::Annotations;

namespace {

AnnotationShapePtr Blur()
{
    return std::make_shared<const BlurShape>(FloatRect(0, 0, 10, 10), BlurMode::Blur, 5);
}

AnnotationShapePtr Counter(int number, CounterSerialKind serial = CounterSerialKind::Number)
{
    return CounterStyleSettings{serial}.NewShape({0, 0}, number, 14, 0xFF3388FF);
}

QList<int> CounterNumbers(const AnnotationDocument& document)
{
    QList<int> numbers;
    for (const AnnotationShapePtr& shape : document.Shapes()) {
        if (shape->Kind() == AnnotationShapeKind::Counter)
            numbers.append(static_cast<const CounterShape&>(*shape).Number());
    }
    return numbers;
}

// Counts Changed raises and checks the list is complete when each arrives.
struct ChangeCounter
{
    explicit ChangeCounter(AnnotationDocument& document)
        : Document(document)
        , Subscription(document.AddChanged([this] {
            ++Raised;
            SizeSeen = Document.Shapes().size();
        }))
    {}
    ~ChangeCounter() { Document.RemoveChanged(Subscription); }

    AnnotationDocument& Document;
    int Raised = 0;
    qsizetype SizeSeen = -1;
    AnnotationDocument::Subscription Subscription;
};

} // namespace

class tst_AnnotationDocument : public QObject
{
    Q_OBJECT

private slots:
    void storesClonesAndHandsOutClones();
    void changedOnlyWhenSomethingChanged();
    void replaceAndRemoveKeepOrder();
    void missingArgumentsLeaveDocumentUnchanged();
    void subscribersRunInOrderAndCanLeave();
    void subscribingFromAnotherThread();
    void nextCounterNumber_data();
    void nextCounterNumber();
    void renumberAfterDeletion();
    void applySerialKind();
    void historyCapacity_data();
    void historyCapacity();
};

void tst_AnnotationDocument::storesClonesAndHandsOutClones()
{
    AnnotationDocument document;
    QCOMPARE(document.Version(), 0);
    const AnnotationShapePtr shape = Blur();
    document.AddShape(shape);
    QCOMPARE(document.Shapes().size(), 1);
    QVERIFY(document.Shapes()[0].get() != shape.get());
    QCOMPARE(document.Shapes()[0]->Id(), shape->Id());

    const auto first = document.CreateSnapshot();
    const auto second = document.CreateSnapshot();
    QVERIFY(first[0].get() != second[0].get());
    QVERIFY(first[0].get() != document.Shapes()[0].get());
}

void tst_AnnotationDocument::changedOnlyWhenSomethingChanged()
{
    AnnotationDocument document;
    ChangeCounter changes(document);

    document.Clear();
    QCOMPARE(changes.Raised, 0);
    QCOMPARE(document.Version(), 0);

    document.ReplaceAll({});
    QCOMPARE(changes.Raised, 1);
    QCOMPARE(document.Version(), 1);

    QVERIFY(!document.ReplaceShape(Blur()));
    QVERIFY(!document.RemoveShape(QUuid::createUuid()));
    QCOMPARE(document.RemoveWhere([](const AnnotationShape&) { return false; }), 0);
    QCOMPARE(document.ApplyCounterSerialKind(CounterSerialKind::Roman), 0);
    QCOMPARE(document.RenumberCountersAfterDeletion(0), 0);
    QCOMPARE(changes.Raised, 1);

    document.ReplaceAll({Blur(), Counter(1), Blur()});
    QCOMPARE(changes.Raised, 2);
    QCOMPARE(changes.SizeSeen, 3);
    QCOMPARE(document.RemoveWhere([](const AnnotationShape& s) { return s.Kind() == AnnotationShapeKind::Blur; }), 2);
    QCOMPARE(changes.Raised, 3); // once for the whole removal
    QCOMPARE(changes.SizeSeen, 1);
    document.Clear();
    QCOMPARE(changes.Raised, 4);
    QCOMPARE(document.Version(), 4);
}

void tst_AnnotationDocument::replaceAndRemoveKeepOrder()
{
    AnnotationDocument document;
    const AnnotationShapePtr a = Blur();
    const AnnotationShapePtr b = Counter(1);
    const AnnotationShapePtr c = Blur();
    document.ReplaceAll({a, b, c});

    const auto moved = static_cast<const BlurShape&>(*a).WithUiLevel(20);
    QVERIFY(document.ReplaceShape(moved));
    QCOMPARE(document.Shapes()[0]->Id(), a->Id());
    QCOMPARE(static_cast<const BlurShape&>(*document.Shapes()[0]).UiLevel(), 20);

    QVERIFY(document.RemoveShape(b->Id()));
    QCOMPARE(document.Shapes().size(), 2);
    QCOMPARE(document.Shapes()[1]->Id(), c->Id());
}

void tst_AnnotationDocument::missingArgumentsLeaveDocumentUnchanged()
{
    AnnotationDocument document;
    document.AddShape(Blur());
    ChangeCounter changes(document);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, document.AddShape(nullptr));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, document.ReplaceShape(nullptr));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, document.RemoveWhere(nullptr));
    try {
        document.RemoveWhere(nullptr);
    } catch (const std::invalid_argument& e) {
        QCOMPARE(QString::fromUtf8(e.what()), u"predicate"_qs);
    }
    QCOMPARE(document.Shapes().size(), 1);
    QCOMPARE(changes.Raised, 0);
}

void tst_AnnotationDocument::subscribersRunInOrderAndCanLeave()
{
    AnnotationDocument document;
    QStringList calls;
    const auto first = document.AddChanged([&] { calls << u"first"_qs; });
    document.AddChanged([&] { calls << u"second"_qs; });
    document.AddShape(Blur());
    document.RemoveChanged(first);
    document.Clear();
    QCOMPARE(calls, (QStringList{u"first"_qs, u"second"_qs, u"second"_qs}));
}

void tst_AnnotationDocument::subscribingFromAnotherThread()
{
    AnnotationDocument document;
    std::atomic<int> calls = 0;
    std::thread other([&] {
        for (int i = 0; i < 200; ++i)
            document.RemoveChanged(document.AddChanged([&] { ++calls; }));
    });
    for (int i = 0; i < 200; ++i)
        document.ReplaceAll({});
    other.join();
    QCOMPARE(document.Version(), 200);
    document.AddChanged([&] { ++calls; });
    const int before = calls;
    document.Clear();
    document.AddShape(Blur());
    QCOMPARE(calls.load(), before + 1);
}

void tst_AnnotationDocument::nextCounterNumber_data()
{
    QTest::addColumn<QList<int>>("present");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("next");

    QTest::newRow("empty, start 0") << QList<int>{} << 0 << 1;
    QTest::newRow("empty, negative start") << QList<int>{} << -5 << 1;
    QTest::newRow("empty, start 3") << QList<int>{} << 3 << 3;
    QTest::newRow("continues after the highest") << QList<int>{1, 7} << 3 << 8;
    QTest::newRow("start above the highest") << QList<int>{1, 2} << 10 << 10;
}

void tst_AnnotationDocument::nextCounterNumber()
{
    QFETCH(QList<int>, present);
    QFETCH(int, start);
    QFETCH(int, next);

    AnnotationDocument document;
    document.AddShape(Blur());
    for (int number : present)
        document.AddShape(Counter(number));
    QCOMPARE(document.NextCounterNumber(start), next);
}

void tst_AnnotationDocument::renumberAfterDeletion()
{
    AnnotationDocument document;
    for (int number : {1, 2, 3, 5, 3})
        document.AddShape(Counter(number));
    const QUuid deleted = document.Shapes()[1]->Id();
    QVERIFY(document.RemoveShape(deleted));
    ChangeCounter changes(document);
    QCOMPARE(document.RenumberCountersAfterDeletion(2), 3);
    QCOMPARE(CounterNumbers(document), (QList<int>{1, 2, 4, 2}));
    QCOMPARE(changes.Raised, 1);
}

void tst_AnnotationDocument::applySerialKind()
{
    AnnotationDocument document;
    document.ReplaceAll({Counter(3), Blur(), Counter(4, CounterSerialKind::Roman)});
    const QUuid firstId = document.Shapes()[0]->Id();
    QCOMPARE(document.ApplyCounterSerialKind(CounterSerialKind::Roman), 1);
    QCOMPARE(document.Shapes()[0]->Id(), firstId);
    QCOMPARE(static_cast<const CounterShape&>(*document.Shapes()[0]).Label(), u"III"_qs);
    QCOMPARE(document.ApplyCounterSerialKind(CounterSerialKind::Roman), 0);
}

void tst_AnnotationDocument::historyCapacity_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("held");

    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("negative") << -3 << 1;
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("capture") << 100 << 100;
}

void tst_AnnotationDocument::historyCapacity()
{
    QFETCH(int, capacity);
    QFETCH(int, held);
    AnnotationDocument document;
    const AnnotationHistory history(&document, capacity);
    QCOMPARE(history.Capacity(), held);
    QCOMPARE(history.Document(), &document);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AnnotationHistory(nullptr, capacity));
}

QTEST_GUILESS_MAIN(tst_AnnotationDocument)
#include "tst_AnnotationDocument.moc"
