#include "services/sticker/CanvasDropRule.h"

#include <QMimeData>
#include <QObject>
#include <QTest>
#include <QUrl>

using Ostrane::Services::CanvasDropRule;

namespace {

const QString ExportPath = QStringLiteral("/run/user/1000/Tamrix/DragDrop/Pin_20261216_041500.png");

} // namespace

class tst_CanvasDropRule : public QObject
{
    Q_OBJECT

private slots:
    void acceptance_data();
    void acceptance();
    void targetStates_data();
    void targetStates();
};

void tst_CanvasDropRule::acceptance_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QString>("source"); // "other", "self", "closed", "none"
    QTest::addColumn<bool>("accepted");
    const QString exportUrl = QUrl::fromLocalFile(ExportPath).toString();
    QTest::newRow("another sticker's drag-out with Ctrl") << QStringList{exportUrl} << true << "other" << true;
    QTest::newRow("among other names") << QStringList{QStringLiteral("file:///home/u/a.png"), exportUrl} << true
                                       << "other" << true;
    QTest::newRow("Ctrl released") << QStringList{exportUrl} << false << "other" << false;
    QTest::newRow("a file from the desktop")
        << QStringList{QStringLiteral("file:///home/u/Desktop/photo.png")} << true << "other" << false;
    QTest::newRow("the same path in another case")
        << QStringList{QUrl::fromLocalFile(ExportPath.toUpper()).toString()} << true << "other" << false;
    QTest::newRow("the path inside a web address")
        << QStringList{QStringLiteral("http://example.com") + ExportPath} << true << "other" << false;
    QTest::newRow("its own drag-out") << QStringList{exportUrl} << true << "self" << false;
    QTest::newRow("the source has closed") << QStringList{exportUrl} << true << "closed" << false;
    QTest::newRow("no drag-out runs") << QStringList{exportUrl} << true << "none" << false;
    QTest::newRow("no names at all") << QStringList{} << true << "other" << false;
}

void tst_CanvasDropRule::acceptance()
{
    QFETCH(QStringList, urls);
    QFETCH(bool, ctrl);
    QFETCH(QString, source);
    QFETCH(bool, accepted);

    QObject self, other;
    CanvasDropRule::Target target;
    target.Sticker = &self;
    target.HasSourceImage = true;
    CanvasDropRule::DragOut dragOut;
    dragOut.Path = ExportPath;
    dragOut.Source = source == QLatin1String("self") ? &self : &other;
    dragOut.SourceClosed = source == QLatin1String("closed");
    if (source == QLatin1String("none"))
        dragOut = {};

    QMimeData data;
    QList<QUrl> list;
    for (const QString& url : urls)
        list.append(QUrl(url));
    data.setUrls(list);
    const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    QCOMPARE(CanvasDropRule::CanAccept(target, dragOut, &data, modifiers), accepted);
}

void tst_CanvasDropRule::targetStates_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("locked") << "locked";
    QTest::newRow("click-through") << "click-through";
    QTest::newRow("resizing its board") << "resizing";
    QTest::newRow("cut-out running") << "cut-out";
    QTest::newRow("translation running") << "translation";
    QTest::newRow("no picture") << "no picture";
    QTest::newRow("text sticker") << "text";
    QTest::newRow("colour sticker") << "colour";
    QTest::newRow("thumbnail") << "thumbnail";
}

void tst_CanvasDropRule::targetStates()
{
    QFETCH(QString, state);
    QObject self, other;
    CanvasDropRule::Target target;
    target.Sticker = &self;
    target.HasSourceImage = true;
    const CanvasDropRule::DragOut dragOut{&other, false, ExportPath};
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(ExportPath)});
    QVERIFY(CanvasDropRule::CanAccept(target, dragOut, &data, Qt::ControlModifier | Qt::ShiftModifier));

    target.Locked = state == QLatin1String("locked");
    target.ClickThrough = state == QLatin1String("click-through");
    target.ResizingBoard = state == QLatin1String("resizing");
    target.CutOutRunning = state == QLatin1String("cut-out");
    target.TranslationRunning = state == QLatin1String("translation");
    target.HasSourceImage = state != QLatin1String("no picture");
    target.TextSticker = state == QLatin1String("text");
    target.ColorSticker = state == QLatin1String("colour");
    target.ThumbnailOrTransition = state == QLatin1String("thumbnail");
    QVERIFY(!CanvasDropRule::CanAccept(target, dragOut, &data, Qt::ControlModifier));
}

QTEST_APPLESS_MAIN(tst_CanvasDropRule)
#include "tst_CanvasDropRule.moc"
