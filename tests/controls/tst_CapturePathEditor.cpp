#include "controls/CapturePathEditor.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using Ostrane::Controls::CapturePathEditor;
using Ostrane::Core::Capture::CapturePathEditModel;
using Ostrane::Core::Capture::CaptureSelectionMode;

namespace {

void Click(CapturePathEditModel& m, QPointF at)
{
    m.Press(at);
    m.Move(at);
    m.Release(true);
}

void Drag(CapturePathEditModel& m, QPointF from, QPointF to)
{
    m.Press(from);
    m.Move(to);
    m.Release(true);
}

// A closed pen triangle whose first node has handles pulled up and down.
void HandledTriangle(CapturePathEditModel& m)
{
    m.SetMode(CaptureSelectionMode::Pen);
    Drag(m, {10, 10}, {10, -10}); // outgoing (10,-10), incoming (10,30)
    Click(m, {100, 10});
    Click(m, {50, 90});
    Click(m, {12, 12});
}

void Stroke(CapturePathEditModel& m, const QList<QPointF>& points, bool commit = true)
{
    m.Press(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        m.Move(points[i]);
    m.Release(commit);
}

struct EditCase
{
    const char* Name;
    std::function<void(CapturePathEditModel&)> Check;
};

QList<EditCase> EditCases()
{
    return {
        {"fourth click within 9 of the first closes a triangle",
         [](CapturePathEditModel& m) {
             m.SetMode(CaptureSelectionMode::Pen);
             Click(m, {10, 10});
             Click(m, {100, 10});
             Click(m, {50, 90});
             QVERIFY(m.IsDrawing());
             QVERIFY(m.Press({16, 16}));
             m.Release(true);
             QVERIFY(m.IsClosed());
             QCOMPARE(m.Nodes().size(), 3);
             QVERIFY(m.Path().has_value());
             QVERIFY(!m.IsDrawing());
         }},
        {"near the first node with two nodes adds a third",
         [](CapturePathEditModel& m) {
             m.SetMode(CaptureSelectionMode::Pen);
             Click(m, {10, 10});
             Click(m, {100, 10});
             Click(m, {12, 12});
             QCOMPARE(m.Nodes().size(), 3);
             QVERIFY(!m.IsClosed());
         }},
        {"a click is a corner, a drag pulls symmetric handles",
         [](CapturePathEditModel& m) {
             m.SetMode(CaptureSelectionMode::Pen);
             Click(m, {10, 10});
             QCOMPARE(m.Nodes()[0].Incoming, QPointF(10, 10));
             QCOMPARE(m.Nodes()[0].Outgoing, QPointF(10, 10));
             Drag(m, {50, 50}, {70, 50});
             QCOMPARE(m.Nodes()[1].Position, QPointF(50, 50));
             QCOMPARE(m.Nodes()[1].Outgoing, QPointF(70, 50));
             QCOMPARE(m.Nodes()[1].Incoming, QPointF(30, 50));
         }},
        {"on a closed path the node wins within 8 over a nearer handle",
         [](CapturePathEditModel& m) {
             m.SetMode(CaptureSelectionMode::Pen);
             Drag(m, {10, 10}, {10, 6}); // outgoing (10,6), incoming (10,14)
             Click(m, {100, 10});
             Click(m, {50, 90});
             Click(m, {12, 12});
             QVERIFY(m.IsClosed());
             QVERIFY(m.Press({10, 4})); // node 6 away, its handle 2
             m.Move({20, 4});
             m.Release(true);
             QCOMPARE(m.Nodes()[0].Position, QPointF(20, 10));
             QCOMPARE(m.Nodes()[0].Outgoing, QPointF(20, 6));
         }},
        {"a handle is grabbed from 7, not from 7.1",
         [](CapturePathEditModel& m) {
             HandledTriangle(m);
             QVERIFY(!m.Press({10, -17.1}));
             QVERIFY(m.Press({10, -17}));
             m.Move({20, -30});
             m.Release(true);
             QCOMPARE(m.Nodes()[0].Outgoing, QPointF(20, -30));
             QCOMPARE(m.Nodes()[0].Incoming, QPointF(10, 30));
             QCOMPARE(m.Nodes()[0].Position, QPointF(10, 10));
         }},
        {"a freehand straight line is removed on release",
         [](CapturePathEditModel& m) {
             m.SetMode(CaptureSelectionMode::Freehand);
             QList<QPointF> line;
             for (int x = 10; x <= 100; x += 5)
                 line << QPointF(x, 10);
             Stroke(m, line);
             QVERIFY(m.Nodes().isEmpty());
             QVERIFY(!m.IsClosed());
             QVERIFY(m.IsDrawing());
         }},
        {"a scribble one pixel wide is removed",
         [](CapturePathEditModel& m) {
             m.SetMode(CaptureSelectionMode::Freehand);
             Stroke(m, {{10, 10}, {10.8, 12}, {10.2, 14}, {10.9, 16}, {10, 18}, {10.5, 20}});
             QVERIFY(m.Nodes().isEmpty());
         }},
        {"a freehand loop closes",
         [](CapturePathEditModel& m) {
             m.SetMode(CaptureSelectionMode::Freehand);
             Stroke(m, {{10, 10}, {60, 10}, {60, 60}, {10, 60}});
             QVERIFY(m.IsClosed());
             QCOMPARE(m.Nodes().size(), 4);
             QVERIFY(m.Path().has_value());
         }},
        {"release without commit restores the path before the stroke",
         [](CapturePathEditModel& m) {
             m.SetMode(CaptureSelectionMode::Freehand);
             Stroke(m, {{10, 10}, {60, 10}, {60, 60}, {10, 60}}, false);
             QVERIFY(m.Nodes().isEmpty());
             QVERIFY(!m.IsDragging());
         }},
        {"pressing inside moves the whole path; one undo puts it back",
         [](CapturePathEditModel& m) {
             HandledTriangle(m);
             const auto before = m.Nodes();
             QVERIFY(m.Press({50, 40}));
             m.Move({60, 45});
             m.Release(true);
             QCOMPARE(m.Nodes()[2].Position, QPointF(60, 95));
             QCOMPARE(m.Nodes()[0].Outgoing, QPointF(20, -5));
             QVERIFY(m.Undo());
             QCOMPARE(m.Nodes(), before);
             QVERIFY(m.IsClosed());
         }},
        {"a press outside a closed path is not handled",
         [](CapturePathEditModel& m) {
             HandledTriangle(m);
             QVERIFY(!m.Press({300, 300}));
         }},
        {"128 edits then 129 undos: the last is refused",
         [](CapturePathEditModel& m) {
             m.SetMode(CaptureSelectionMode::Pen);
             for (int i = 0; i < 130; ++i)
                 Click(m, {100.0 + 20 * i, 200.0 + (i % 2) * 50});
             QCOMPARE(m.UndoDepth(), 128);
             for (int i = 0; i < 128; ++i)
                 QVERIFY(m.Undo());
             QVERIFY(!m.Undo());
             QCOMPARE(m.Nodes().size(), 2);
         }},
        {"a freehand stroke at 2048 nodes thins with 0.6, then 1.2",
         [](CapturePathEditModel& m) {
             m.SetMode(CaptureSelectionMode::Freehand);
             m.Press({0, 0});
             qsizetype most = 0;
             for (int i = 1; i <= 2100; ++i) {
                 m.Move({2.0 * i, (i % 2) * 0.9});
                 most = std::max(most, m.Nodes().size());
             }
             QCOMPARE(most, 2048);
             QVERIFY(m.Nodes().size() < 100);
             QCOMPARE(m.FreehandTolerance(), 2.4);
         }},
        {"translate moves a closed path only, and undoes",
         [](CapturePathEditModel& m) {
             m.SetMode(CaptureSelectionMode::Pen);
             Click(m, {10, 10});
             m.Translate(5, 5);
             QCOMPARE(m.Nodes()[0].Position, QPointF(10, 10));
             HandledTriangle(m);
             m.Translate(0, -1);
             QCOMPARE(m.Nodes()[1].Position, QPointF(100, 9));
             QVERIFY(m.Undo());
             QCOMPARE(m.Nodes()[1].Position, QPointF(100, 10));
         }},
        {"rectangle mode handles nothing; a mode change empties",
         [](CapturePathEditModel& m) {
             QVERIFY(!m.Press({10, 10}));
             HandledTriangle(m);
             m.SetMode(CaptureSelectionMode::Freehand);
             QVERIFY(m.Nodes().isEmpty());
             QVERIFY(!m.Undo());
             QVERIFY(!m.Path());
         }},
        {"radii are view units through the host's conversions",
         [](CapturePathEditModel& m) {
             // The overlay at physical origin (100, 50) and pixel ratio 2.
             m.SetConversions(
                 [](const QPointF& v) { return QPointF(100 + std::round(2 * v.x()), 50 + std::round(2 * v.y())); },
                 [](const QPointF& p) { return QPointF((p.x() - 100) / 2, (p.y() - 50) / 2); });
             m.SetMode(CaptureSelectionMode::Pen);
             Click(m, {10, 10});
             QCOMPARE(m.Nodes()[0].Position, QPointF(120, 70));
             Click(m, {100, 10});
             Click(m, {50, 90});
             m.Press({18.5, 10}); // 8.5 view units, 17 screen pixels: closes
             m.Release(true);
             QVERIFY(m.IsClosed());
             QCOMPARE(m.Path()->Bounds().left(), 120);
         }},
    };
}

} // namespace

class tst_CapturePathEditor : public QObject
{
    Q_OBJECT

private slots:
    void editing_data();
    void editing();
    void signals_();
    void geometry();
    void rendersMarkersAndRubberBand();
};

void tst_CapturePathEditor::editing_data()
{
    QTest::addColumn<int>("index");
    const auto cases = EditCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].Name) << i;
}

void tst_CapturePathEditor::editing()
{
    QFETCH(int, index);
    CapturePathEditModel model;
    EditCases().at(index).Check(model);
}

void tst_CapturePathEditor::signals_()
{
    CapturePathEditor editor;
    QSignalSpy changed(&editor, &CapturePathEditor::Changed);
    QSignalSpy preview(&editor, &CapturePathEditor::PreviewChanged);
    editor.SetMode(CaptureSelectionMode::Pen);
    QCOMPARE(changed.size(), 1);
    editor.Press({10, 10});
    editor.Release(true);
    const qsizetype published = changed.size();
    editor.Move({40, 40}); // rubber band only
    QCOMPARE(changed.size(), published);
    QCOMPARE(preview.size(), 1);
}

void tst_CapturePathEditor::geometry()
{
    CapturePathEditModel m;
    m.SetMode(CaptureSelectionMode::Pen);
    Click(m, {10, 10});
    Click(m, {100, 10});
    m.Move({100, 100});
    // The open outline runs on to the pointer; the mask shows it closed.
    const QPainterPath outline = m.Geometry(false, {200, 200});
    QCOMPARE(outline.currentPosition(), QPointF(100, 100));
    const QPainterPath mask = m.Geometry(true, {200, 200});
    QCOMPARE(mask.fillRule(), Qt::OddEvenFill);
    QVERIFY(mask.contains(QPointF(150, 150)));
    QVERIFY(!mask.contains(QPointF(80, 30)));
}

void tst_CapturePathEditor::rendersMarkersAndRubberBand()
{
    CapturePathEditor editor;
    editor.resize(200, 200);
    editor.SetMode(CaptureSelectionMode::Pen);
    editor.Press({20.5, 20.5});
    editor.Move({40.5, 20.5});
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        editor.Render(painter);
    }
    // First node of an open path: a white marker of radius 5, outlined.
    QCOMPARE(image.pixel(20, 20), qRgba(255, 255, 255, 255));
    QCOMPARE(image.pixel(30, 30), 0u);
    // The dragged node shows its handle as an accent dot.
    const QRgb handle = image.pixel(40, 20);
    QCOMPARE(qAlpha(handle), 255);
    QVERIFY(qBlue(handle) > qRed(handle));
    // Rectangle mode draws nothing.
    editor.SetMode(CaptureSelectionMode::Rectangle);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        editor.Render(painter);
    }
    QCOMPARE(image.pixel(20, 20), 0u);
}

QTEST_MAIN(tst_CapturePathEditor)
#include "tst_CapturePathEditor.moc"
