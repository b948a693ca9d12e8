#include "services/annotation/AnnotationEditHistory.h"

#include "core/capture/annotations/BlurShape.h"

#include <QTest>

#include <stdexcept>

using namespace Ostrane::Services;
using namespace Ostrane::Core::Capture::Annotations;

namespace {

AnnotationShapePtr Blur(float x)
{
    return std::make_shared<const BlurShape>(FloatRect(x, 0, 10, 10), BlurMode::Mosaic, 5);
}

QList<float> Lefts(const AnnotationDocument& document)
{
    QList<float> lefts;
    for (const AnnotationShapePtr& shape : document.Shapes())
        lefts.append(shape->Bounds().X);
    return lefts;
}

TextLayerSnapshot Text(const QString& text)
{
    TextLayerSnapshot snapshot;
    snapshot.Text = text;
    return snapshot;
}

QStringList TextsOf(const QList<TextLayerSnapshot>& texts)
{
    QStringList list;
    for (const TextLayerSnapshot& text : texts)
        list.append(text.Text);
    return list;
}

// A change callback that counts its calls and throws while armed.
struct Callback
{
    int Calls = 0;
    bool Throw = false;

    AnnotationEditHistory::ChangeCallback Make()
    {
        return [this] {
            ++Calls;
            if (Throw)
                throw std::runtime_error("rebuild failed");
        };
    }
};

} // namespace

class tst_AnnotationEditHistory : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty();
    void keepsTheNewest100Steps();
    void undoAndRedoWalkTheSnapshots();
    void commitAfterUndoDropsTheRedoSteps();
    void clearAnnotations_data();
    void clearAnnotations();
    void throwingCallbackOnCommitRecordsNothing();
    void throwingCallbackOnStepKeepsTheStacks_data();
    void throwingCallbackOnStepKeepsTheStacks();
    void commitHistoryOnlySkipsTheCallback();
    void snapshotsShareTheShapes();
    void textSnapshotDefaults();
    void liveTextsAreRecordedBeforeTheNextEntry();
    void liveTextsAreRecordedBeforeUndo();
    void unchangedLiveTextsAddNoStep();
};

void tst_AnnotationEditHistory::startsEmpty()
{
    AnnotationEditHistory history;
    QVERIFY(history.Document().Shapes().isEmpty());
    QVERIFY(history.Texts().isEmpty());
    QVERIFY(history.UndoStack().isEmpty());
    QVERIFY(history.RedoStack().isEmpty());
    QVERIFY(history.Current().Shapes.isEmpty());
    QVERIFY(history.Current().Texts.isEmpty());
    QVERIFY(!history.MoveHistory(AnnotationEditHistory::Stack::Undo));
    QVERIFY(!history.MoveHistory(AnnotationEditHistory::Stack::Redo));
    history.Commit(); // no callback: fine
    QCOMPARE(history.UndoStack().size(), 1);
}

void tst_AnnotationEditHistory::keepsTheNewest100Steps()
{
    AnnotationEditHistory history;
    for (int i = 0; i < 101; ++i) {
        history.Document().AddShape(Blur(float(i)));
        history.Commit();
    }
    QCOMPARE(history.UndoStack().size(), AnnotationEditHistory::MaxSteps);
    int undone = 0;
    while (history.MoveHistory(AnnotationEditHistory::Stack::Undo))
        ++undone;
    QCOMPARE(undone, 100);
    // The empty start is gone: the oldest reachable state holds the first shape.
    QCOMPARE(Lefts(history.Document()), QList<float>{0});
    QCOMPARE(history.RedoStack().size(), 100);

    // Redo walks all the way back; redo has its own cap.
    while (history.MoveHistory(AnnotationEditHistory::Stack::Redo)) {
    }
    QCOMPARE(history.Document().Shapes().size(), 101);
    QCOMPARE(history.UndoStack().size(), 100);
}

void tst_AnnotationEditHistory::undoAndRedoWalkTheSnapshots()
{
    Callback callback;
    AnnotationEditHistory history(callback.Make());
    history.Document().AddShape(Blur(1));
    history.SetTexts({Text(u"a"_qs)});
    history.Commit();
    history.Document().AddShape(Blur(2));
    history.SetTexts({Text(u"a"_qs), Text(u"b"_qs)});
    history.Commit();
    QCOMPARE(callback.Calls, 2);

    QVERIFY(history.MoveHistory(AnnotationEditHistory::Stack::Undo));
    QCOMPARE(Lefts(history.Document()), QList<float>{1});
    QCOMPARE(TextsOf(history.Texts()), QStringList{u"a"_qs});
    QCOMPARE(history.UndoStack().size(), 1);
    QCOMPARE(history.RedoStack().size(), 1);
    QVERIFY(history.MoveHistory(AnnotationEditHistory::Stack::Undo));
    QVERIFY(history.Document().Shapes().isEmpty());
    QVERIFY(history.Texts().isEmpty());
    QVERIFY(!history.MoveHistory(AnnotationEditHistory::Stack::Undo));

    QVERIFY(history.MoveHistory(AnnotationEditHistory::Stack::Redo));
    QVERIFY(history.MoveHistory(AnnotationEditHistory::Stack::Redo));
    QCOMPARE(Lefts(history.Document()), (QList<float>{1, 2}));
    QCOMPARE(TextsOf(history.Texts()), (QStringList{u"a"_qs, u"b"_qs}));
    QCOMPARE(TextsOf(history.Current().Texts), (QStringList{u"a"_qs, u"b"_qs}));
    QVERIFY(!history.MoveHistory(AnnotationEditHistory::Stack::Redo));
    QCOMPARE(callback.Calls, 6);
}

void tst_AnnotationEditHistory::commitAfterUndoDropsTheRedoSteps()
{
    AnnotationEditHistory history;
    history.Document().AddShape(Blur(1));
    history.Commit();
    history.Document().AddShape(Blur(2));
    history.Commit();
    QVERIFY(history.MoveHistory(AnnotationEditHistory::Stack::Undo));
    QCOMPARE(history.RedoStack().size(), 1);
    history.Document().AddShape(Blur(3));
    history.Commit();
    QVERIFY(history.RedoStack().isEmpty());
    QVERIFY(!history.MoveHistory(AnnotationEditHistory::Stack::Redo));
    QCOMPARE(Lefts(history.Document()), (QList<float>{1, 3}));
}

void tst_AnnotationEditHistory::clearAnnotations_data()
{
    QTest::addColumn<int>("shapes");
    QTest::addColumn<bool>("withText");
    QTest::addColumn<int>("steps");
    QTest::newRow("empty") << 0 << false << 0;
    QTest::newRow("one shape") << 1 << false << 1;
    QTest::newRow("only a text") << 0 << true << 1;
    QTest::newRow("shapes and a text") << 3 << true << 1;
}

void tst_AnnotationEditHistory::clearAnnotations()
{
    QFETCH(int, shapes);
    QFETCH(bool, withText);
    QFETCH(int, steps);

    Callback callback;
    AnnotationEditHistory history(callback.Make());
    for (int i = 0; i < shapes; ++i)
        history.Document().AddShape(Blur(float(i)));
    if (withText)
        history.SetTexts({Text(u"note"_qs)});
    if (shapes > 0 || withText)
        history.Commit();
    const qsizetype before = history.UndoStack().size();
    const int calls = callback.Calls;

    history.ClearAnnotations();
    QCOMPARE(history.UndoStack().size(), before + steps);
    QCOMPARE(callback.Calls, calls + steps);
    QVERIFY(history.Document().Shapes().isEmpty());
    QVERIFY(history.Texts().isEmpty());
    if (steps == 0)
        return;
    QVERIFY(history.MoveHistory(AnnotationEditHistory::Stack::Undo));
    QCOMPARE(history.Document().Shapes().size(), shapes);
    QCOMPARE(history.Texts().size(), withText ? 1 : 0);
}

void tst_AnnotationEditHistory::throwingCallbackOnCommitRecordsNothing()
{
    Callback callback;
    AnnotationEditHistory history(callback.Make());
    history.Document().AddShape(Blur(1));
    history.SetTexts({Text(u"kept"_qs)});
    history.Commit();

    history.Document().AddShape(Blur(2));
    history.SetTexts({Text(u"kept"_qs), Text(u"lost"_qs)});
    callback.Throw = true;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, history.Commit());
    // The live state is the last recorded one again; nothing new was recorded.
    QCOMPARE(Lefts(history.Document()), QList<float>{1});
    QCOMPARE(TextsOf(history.Texts()), QStringList{u"kept"_qs});
    QCOMPARE(history.UndoStack().size(), 1);
    QCOMPARE(Lefts(history.Document()).size(), history.Current().Shapes.size());

    callback.Throw = false;
    QVERIFY(history.MoveHistory(AnnotationEditHistory::Stack::Undo));
    QVERIFY(history.Document().Shapes().isEmpty());
    QVERIFY(history.Texts().isEmpty());
}

void tst_AnnotationEditHistory::throwingCallbackOnStepKeepsTheStacks_data()
{
    QTest::addColumn<bool>("undo");
    QTest::newRow("undo") << true;
    QTest::newRow("redo") << false;
}

void tst_AnnotationEditHistory::throwingCallbackOnStepKeepsTheStacks()
{
    QFETCH(bool, undo);

    Callback callback;
    AnnotationEditHistory history(callback.Make());
    history.Document().AddShape(Blur(1));
    history.Commit();
    history.Document().AddShape(Blur(2));
    history.Commit();
    if (!undo)
        QVERIFY(history.MoveHistory(AnnotationEditHistory::Stack::Undo));
    const QList<float> live = Lefts(history.Document());
    const qsizetype undoSize = history.UndoStack().size();
    const qsizetype redoSize = history.RedoStack().size();

    callback.Throw = true;
    const auto source = undo ? AnnotationEditHistory::Stack::Undo : AnnotationEditHistory::Stack::Redo;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, history.MoveHistory(source));
    QCOMPARE(Lefts(history.Document()), live);
    QCOMPARE(history.UndoStack().size(), undoSize);
    QCOMPARE(history.RedoStack().size(), redoSize);

    callback.Throw = false;
    QVERIFY(history.MoveHistory(source));
    QCOMPARE(Lefts(history.Document()), undo ? QList<float>{1} : (QList<float>{1, 2}));
}

void tst_AnnotationEditHistory::commitHistoryOnlySkipsTheCallback()
{
    Callback callback;
    callback.Throw = true;
    AnnotationEditHistory history(callback.Make());
    history.SetTexts({Text(u"typed"_qs)});
    history.CommitHistoryOnly();
    QCOMPARE(callback.Calls, 0);
    QCOMPARE(history.UndoStack().size(), 1);
    QCOMPARE(TextsOf(history.Current().Texts), QStringList{u"typed"_qs});
}

void tst_AnnotationEditHistory::snapshotsShareTheShapes()
{
    AnnotationEditHistory history;
    for (int i = 0; i < 3; ++i)
        history.Document().AddShape(Blur(float(i)));
    history.Commit();
    history.Commit();
    const QList<AnnotationShapePtr>& live = history.Document().Shapes();
    for (qsizetype i = 0; i < live.size(); ++i) {
        QCOMPARE(history.Current().Shapes[i].get(), live[i].get());
        QCOMPARE(history.UndoStack().last().Shapes[i].get(), live[i].get());
    }
}

void tst_AnnotationEditHistory::textSnapshotDefaults()
{
    const TextLayerSnapshot a;
    const TextLayerSnapshot b;
    QVERIFY(!a.Id.isNull());
    QVERIFY(a.Id != b.Id);
    QCOMPARE(a.Text, QString(u""_qs));
    QVERIFY(!a.Text.isNull());
    QCOMPARE(a.FontFamily, u"Microsoft YaHei UI"_qs);
    QCOMPARE(a.FontSize, 0.0);
    QCOMPARE(a.Color, QRgb(0));
    QCOMPARE(a.FillColor, QRgb(0));
    QCOMPARE(a.StrokeColor, QRgb(0));
    QVERIFY(!a.IsBold && !a.IsItalic && !a.HasStroke && !a.HasBackground);
    QCOMPARE(a.Left + a.Top + a.MaxWidth + a.StrokeThickness + a.FillOpacity + a.FillCornerRadius + a.FillPadding +
                 a.RotationAngle + a.MeasuredWidth + a.MeasuredHeight + a.LineHeight,
             0.0);
}

void tst_AnnotationEditHistory::liveTextsAreRecordedBeforeTheNextEntry()
{
    AnnotationEditHistory history;
    QList<TextLayerSnapshot> live{Text(u""_qs)};
    history.SetLiveTexts([&live] { return std::optional(live); });
    history.CommitHistoryOnly(); // the new, empty layer
    live[0].Text = u"hi"_qs;     // typed, nothing recorded yet
    history.Document().AddShape(Blur(1));
    history.Commit();
    // The typing is its own step, over the shapes before the blur.
    QCOMPARE(history.UndoStack().size(), 3);
    QCOMPARE(TextsOf(history.Current().Texts), QStringList{u"hi"_qs});
    QVERIFY(history.UndoStack().last().Shapes.isEmpty());
    QCOMPARE(TextsOf(history.UndoStack().last().Texts), QStringList{u"hi"_qs});

    QVERIFY(history.MoveHistory(AnnotationEditHistory::Stack::Undo));
    QVERIFY(history.Document().Shapes().isEmpty());
    QCOMPARE(TextsOf(history.Texts()), QStringList{u"hi"_qs});
    live = history.Texts();
    QVERIFY(history.MoveHistory(AnnotationEditHistory::Stack::Undo));
    QCOMPARE(TextsOf(history.Texts()), QStringList{QString()});
    live = history.Texts();
    QVERIFY(history.MoveHistory(AnnotationEditHistory::Stack::Redo));
    live = history.Texts();
    QVERIFY(history.MoveHistory(AnnotationEditHistory::Stack::Redo));
    QCOMPARE(Lefts(history.Document()), QList<float>{1});
    QCOMPARE(TextsOf(history.Texts()), QStringList{u"hi"_qs});
}

void tst_AnnotationEditHistory::liveTextsAreRecordedBeforeUndo()
{
    AnnotationEditHistory history;
    QList<TextLayerSnapshot> live;
    history.SetLiveTexts([&live] { return std::optional(live); });
    history.Document().AddShape(Blur(1));
    history.Commit();
    live = {Text(u"typed"_qs)};
    // Undo takes back the typing first and keeps the shape.
    QVERIFY(history.MoveHistory(AnnotationEditHistory::Stack::Undo));
    QCOMPARE(Lefts(history.Document()), QList<float>{1});
    QVERIFY(history.Texts().isEmpty());
    QCOMPARE(TextsOf(history.RedoStack().last().Texts), QStringList{u"typed"_qs});
}

void tst_AnnotationEditHistory::unchangedLiveTextsAddNoStep()
{
    AnnotationEditHistory history;
    QList<TextLayerSnapshot> live{Text(u"a"_qs)};
    history.SetLiveTexts([&live] { return std::optional(live); });
    history.CommitHistoryOnly();
    QCOMPARE(history.UndoStack().size(), 1);
    // Only the measured size differs: the same text state.
    live[0].MeasuredWidth = 99;
    history.CommitHistoryOnly();
    QCOMPARE(history.UndoStack().size(), 1);
    QVERIFY(!history.RecordLiveTexts());
    // A source whose owner is gone records nothing.
    history.SetLiveTexts([] { return std::optional<QList<TextLayerSnapshot>>(); });
    QVERIFY(!history.RecordLiveTexts());
}

QTEST_GUILESS_MAIN(tst_AnnotationEditHistory)
#include "tst_AnnotationEditHistory.moc"
