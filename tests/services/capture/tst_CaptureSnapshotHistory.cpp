#include "services/capture/CaptureSnapshotHistory.h"

#include "../annotation/TextTestHost.h"
#include "CaptureSessionTestSupport.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "services/annotation/TextLayerEditor.h"
#include "services/annotation/TextLayerHandle.h"

#include <QTest>

#include <memory>

using namespace Ostrane::Services;
using namespace Ostrane::Core::Capture::Annotations;
using History = CaptureSession::CaptureSnapshotHistory;

namespace {

AnnotationShapePtr Blur(float x)
{
    return std::make_shared<const BlurShape>(FloatRect(x, 0, 10, 10), BlurMode::Mosaic, 5);
}

QList<float> Lefts(const QList<AnnotationShapePtr>& shapes)
{
    QList<float> lefts;
    for (const AnnotationShapePtr& shape : shapes)
        lefts.append(shape->Bounds().X);
    return lefts;
}

QStringList TextsOf(const QList<TextLayerSnapshot>& texts)
{
    QStringList list;
    for (const TextLayerSnapshot& text : texts)
        list.append(text.Text);
    return list;
}

// The shape lists of a stack, oldest first: identity of every snapshot.
QList<QList<const AnnotationShape*>> Identity(const QList<CaptureSession::CaptureSnapshot>& stack)
{
    QList<QList<const AnnotationShape*>> entries;
    for (const CaptureSession::CaptureSnapshot& snapshot : stack) {
        QList<const AnnotationShape*> shapes;
        for (const AnnotationShapePtr& shape : snapshot.Shapes)
            shapes.append(shape.get());
        entries.append(shapes);
    }
    return entries;
}

// An overlay with real text layers that notes what its undo button shows.
class TextOverlay final : public Tamrix::Test::NullCaptureOverlay
{
public:
    TextAnnotationController* Text() const override { return Host ? &Host->Controller() : nullptr; }
    void SetUndoEnabled(bool enabled) override
    {
        UndoEnabled = enabled;
        ++UndoRefreshes;
    }

    std::unique_ptr<TextTestHost> Host;
    bool UndoEnabled = false;
    int UndoRefreshes = 0;
};

TextLayerInfo* AddText(TextAnnotationController& controller, QPointF at, const QString& text)
{
    TextLayerInfo* layer = controller.AddTextAt(at);
    layer->Editor->SetText(text);
    controller.EndActiveTextEditing(QStringLiteral("Test"));
    controller.DeselectText();
    return layer;
}

} // namespace

class tst_CaptureSnapshotHistory : public QObject
{
    Q_OBJECT

private slots:
    void capacityKeepsTheNewestSteps_data();
    void capacityKeepsTheNewestSteps();
    void discardAfterCommitRestoresBothStacks_data();
    void discardAfterCommitRestoresBothStacks();
    void undoAndRedoWalkShapesAndTexts();
    void aBlankNewLayerMakesNoSecondTextStep();
    void restoredTextLayersAreErasedAgain();
    void emptyStacksChangeNothing();
    void undoButtonFollowsTheUndoStack();
    void withoutTextLayersTheTextPartIsEmpty();
    void undoAndRedoKeysOnTheOverlay();
};

void tst_CaptureSnapshotHistory::capacityKeepsTheNewestSteps_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("commits");
    QTest::addColumn<int>("kept");
    QTest::newRow("overlay: 101 commits keep 100") << 100 << 101 << 100;
    QTest::newRow("below capacity") << 100 << 7 << 7;
    QTest::newRow("capacity 2") << 2 << 5 << 2;
    QTest::newRow("capacity 1") << 1 << 3 << 1;
    QTest::newRow("capacity 0 gives 1") << 0 << 3 << 1;
    QTest::newRow("negative gives 1") << -4 << 3 << 1;
}

void tst_CaptureSnapshotHistory::capacityKeepsTheNewestSteps()
{
    QFETCH(int, capacity);
    QFETCH(int, commits);
    QFETCH(int, kept);
    AnnotationDocument document;
    History history(document, nullptr, capacity);
    for (int i = 0; i < commits; ++i) {
        history.CommitSnapshot();
        document.AddShape(Blur(float(i)));
    }
    QCOMPARE(history.UndoStack().size(), kept);
    int undone = 0;
    while (history.Undo())
        ++undone;
    QCOMPARE(undone, kept);
    // The oldest reachable state holds the shapes of the dropped steps.
    QCOMPARE(document.Shapes().size(), commits - kept);
    QCOMPARE(history.RedoStack().size(), kept);
}

void tst_CaptureSnapshotHistory::discardAfterCommitRestoresBothStacks_data()
{
    QTest::addColumn<int>("commits");
    QTest::addColumn<int>("undos");
    QTest::newRow("empty history") << 0 << 0;
    QTest::newRow("undo steps only") << 3 << 0;
    QTest::newRow("undo and redo steps") << 4 << 2;
    QTest::newRow("only redo steps") << 2 << 2;
}

void tst_CaptureSnapshotHistory::discardAfterCommitRestoresBothStacks()
{
    QFETCH(int, commits);
    QFETCH(int, undos);
    AnnotationDocument document;
    History history(document, nullptr, 100);
    for (int i = 0; i < commits; ++i) {
        history.CommitSnapshot();
        document.AddShape(Blur(float(i)));
    }
    for (int i = 0; i < undos; ++i)
        QVERIFY(history.Undo());
    const auto undoBefore = Identity(history.UndoStack());
    const auto redoBefore = Identity(history.RedoStack());

    history.CommitSnapshot();
    QCOMPARE(history.RedoStack().size(), 0);
    history.DiscardLatestSnapshot();
    QCOMPARE(Identity(history.UndoStack()), undoBefore);
    QCOMPARE(Identity(history.RedoStack()), redoBefore);

    // The saved redo steps are given back once only.
    history.DiscardLatestSnapshot();
    QCOMPARE(Identity(history.RedoStack()), redoBefore);
}

void tst_CaptureSnapshotHistory::aBlankNewLayerMakesNoSecondTextStep()
{
    AnnotationDocument document;
    TextOverlay window;
    window.Host = std::make_unique<TextTestHost>();
    TextAnnotationController& text = window.Host->Controller();
    History history(document, &window, 100);

    // The press commits, then adds the layer; its first focus asks again.
    history.CommitSnapshot();
    TextLayerInfo* layer = text.AddTextAt({20, 30});
    history.CommitTextSnapshot();
    QCOMPARE(history.UndoStack().size(), 1);
    layer->Editor->SetText(QStringLiteral("typed"));
    text.EndActiveTextEditing(QStringLiteral("Test"));
    QVERIFY(history.Undo());
    QVERIFY(text.CreateTextSnapshot().isEmpty());

    // A later edit of written text is a step of its own.
    QVERIFY(history.Redo());
    history.CommitTextSnapshot();
    QCOMPARE(history.UndoStack().size(), 2);
    history.CommitTextSnapshot();
    QCOMPARE(history.UndoStack().size(), 2);
}

void tst_CaptureSnapshotHistory::undoAndRedoWalkShapesAndTexts()
{
    AnnotationDocument document;
    TextOverlay window;
    window.Host = std::make_unique<TextTestHost>();
    TextAnnotationController& text = window.Host->Controller();
    History history(document, &window, 100);

    history.CommitSnapshot();
    document.AddShape(Blur(1));
    history.CommitSnapshot();
    AddText(text, {20, 30}, QStringLiteral("first"));
    history.CommitSnapshot();
    document.AddShape(Blur(2));
    AddText(text, {120, 60}, QStringLiteral("second"));
    const QList<AnnotationShapePtr> shapesAfter = document.CreateSnapshot();
    const QList<TextLayerSnapshot> textsAfter = text.CreateTextSnapshot();

    QVERIFY(history.Undo());
    QCOMPARE(Lefts(document.Shapes()), (QList<float>{1}));
    QCOMPARE(TextsOf(text.CreateTextSnapshot()), QStringList{QStringLiteral("first")});
    QVERIFY(history.Undo());
    QCOMPARE(Lefts(document.Shapes()), (QList<float>{1}));
    QVERIFY(text.CreateTextSnapshot().isEmpty());
    QVERIFY(history.Undo());
    QVERIFY(document.Shapes().isEmpty());
    QVERIFY(!history.Undo());

    while (history.Redo()) {
    }
    QCOMPARE(Lefts(document.Shapes()), Lefts(shapesAfter));
    for (qsizetype i = 0; i < shapesAfter.size(); ++i)
        QCOMPARE(document.Shapes()[i]->Id(), shapesAfter[i]->Id());
    const QList<TextLayerSnapshot> textsNow = text.CreateTextSnapshot();
    QCOMPARE(textsNow.size(), textsAfter.size());
    for (qsizetype i = 0; i < textsNow.size(); ++i) {
        QCOMPARE(textsNow[i].Id, textsAfter[i].Id);
        QCOMPARE(textsNow[i].Text, textsAfter[i].Text);
        QCOMPARE(textsNow[i].Left, textsAfter[i].Left);
        QCOMPARE(textsNow[i].Top, textsAfter[i].Top);
    }
    QCOMPARE(history.UndoStack().size(), 3);
}

void tst_CaptureSnapshotHistory::restoredTextLayersAreErasedAgain()
{
    AnnotationDocument document;
    TextOverlay window;
    window.Host = std::make_unique<TextTestHost>();
    TextAnnotationController& text = window.Host->Controller();
    History history(document, &window, 100);
    TextLayerInfo* layer = AddText(text, {20, 30}, QStringLiteral("abc"));
    const QUuid id = layer->Id;

    history.CommitSnapshot();
    document.AddShape(std::make_shared<ErasureShape>(QList<QUuid>{}, QList<QUuid>{id},
                                                     QList<ErasureMark>{ErasureMark{FloatRect(20, 30, 8, 8), false}}));
    text.ApplyErasureMasks(&document);
    QVERIFY(layer->Container->Clip());
    history.CommitSnapshot();
    document.AddShape(Blur(5));

    // Every restore rebuilds the layers; the eraser must cut them again.
    QVERIFY(history.Undo());
    QCOMPARE(text.Layers().size(), size_t(1));
    QCOMPARE(text.Layers().front()->Id, id);
    QVERIFY(text.Layers().front()->Container->Clip());
    QVERIFY(history.Undo());
    QVERIFY(!text.Layers().front()->Container->Clip());
    QVERIFY(history.Redo());
    QVERIFY(text.Layers().front()->Container->Clip());
    QVERIFY(!text.Layers().front()->Container->Clip()->contains(QPointF(2, 2)));
}

void tst_CaptureSnapshotHistory::emptyStacksChangeNothing()
{
    AnnotationDocument document;
    document.AddShape(Blur(3));
    TextOverlay window;
    History history(document, &window, 100);
    const std::int64_t version = document.Version();
    QVERIFY(!history.Undo());
    QVERIFY(!history.Redo());
    QCOMPARE(document.Version(), version);
    QCOMPARE(window.UndoRefreshes, 0);
    history.DiscardLatestSnapshot();
    QCOMPARE(document.Version(), version);
    QVERIFY(!history.CanUndo() && !history.CanRedo());
}

void tst_CaptureSnapshotHistory::undoButtonFollowsTheUndoStack()
{
    AnnotationDocument document;
    TextOverlay window;
    History history(document, &window, 100);
    const auto expectButton = [&](bool enabled) {
        QCOMPARE(window.UndoEnabled, enabled);
        QCOMPARE(window.UndoEnabled, history.CanUndo());
    };
    history.CommitSnapshot();
    expectButton(true);
    QVERIFY(history.Undo());
    expectButton(false);
    QVERIFY(history.Redo());
    expectButton(true);
    history.DiscardLatestSnapshot();
    expectButton(false);
    history.CommitSnapshot();
    history.CommitSnapshot();
    history.Clear();
    expectButton(false);
    QVERIFY(!history.CanRedo());
}

void tst_CaptureSnapshotHistory::withoutTextLayersTheTextPartIsEmpty()
{
    AnnotationDocument document;
    document.AddShape(Blur(1));
    TextOverlay window;
    History history(document, &window, 100);
    history.CommitSnapshot();
    QCOMPARE(history.UndoStack().size(), 1);
    QVERIFY(history.UndoStack().front().Texts.isEmpty());
    QCOMPARE(Lefts(history.UndoStack().front().Shapes), (QList<float>{1}));
    // The snapshot is a copy: later changes of the document do not reach it.
    document.Clear();
    QCOMPARE(history.UndoStack().front().Shapes.size(), 1);
}

void tst_CaptureSnapshotHistory::undoAndRedoKeysOnTheOverlay()
{
    Tamrix::Test::TestHost host;
    auto settings = std::make_shared<Ostrane::Core::AppSettings>();
    CaptureSession session(settings, nullptr, {}, host);
    std::optional<Tamrix::Test::RunTask> run;
    QVERIFY(Tamrix::Test::StartAndWaitShown(session, run));
    History* history = session.SnapshotHistory();
    QVERIFY(history);
    QVERIFY(!host.LastWindow->IsUndoEnabled());
    history->CommitSnapshot();
    session.AnnotationDocument()->AddShape(Blur(7));
    QVERIFY(host.LastWindow->IsUndoEnabled());

    QTest::keyClick(host.LastWindow.data(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(session.AnnotationDocument()->Shapes().isEmpty());
    QVERIFY(!host.LastWindow->IsUndoEnabled());
    QTest::keyClick(host.LastWindow.data(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Lefts(session.AnnotationDocument()->Shapes()), (QList<float>{7}));
    QVERIFY(!session.IsSettled());
    session.CancelCapture();
    QCOMPARE(QCoro::waitFor(std::move(*run)), std::nullopt);
}

QTEST_MAIN(tst_CaptureSnapshotHistory)
#include "tst_CaptureSnapshotHistory.moc"
