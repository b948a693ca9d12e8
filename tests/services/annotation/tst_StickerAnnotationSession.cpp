#include "base/util/ObjectDisposedError.h"
#include "core/capture/annotations/AnnotationBake.h"
#include "core/capture/annotations/RectangleShape.h"
#include "services/annotation/StickerAnnotationSession.h"

#include <QTest>

#include <stdexcept>

using namespace Ostrane::Core::Capture::Annotations;
using Ostrane::Core::ObjectDisposedError;
using Ostrane::Services::StickerAnnotationSession;

namespace {

QImage Clean()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

AnnotationShapePtr Box(float x)
{
    return std::make_shared<RectangleShape>(FloatRect(x, 5, 10, 10), 0xFFFF0000, 3, ShapeAnnotationKind::Rectangle,
                                            AnnotationLineStyle::Solid, 0, 0);
}

// The real bake, as the sticker renders its shapes.
void Bake(QImage& bitmap, const AnnotationDocument& document, const QList<Ostrane::Services::TextLayerSnapshot>&)
{
    AnnotationBake::RenderAnnotationsToBitmap(bitmap, bitmap.rect(), bitmap.rect(), &document);
}

} // namespace

class tst_StickerAnnotationSession : public QObject
{
    Q_OBJECT

private slots:
    void refusesMissingFunctions();
    void everyStepRebuildsFromAFreshSource();
    void failedRenderKeepsTheComposite();
    void disposed();
};

void tst_StickerAnnotationSession::refusesMissingFunctions()
{
    try {
        StickerAnnotationSession session({}, &Bake);
        QFAIL("no error");
    } catch (const std::invalid_argument& error) {
        QCOMPARE(QString::fromUtf8(error.what()), u"captureSource"_qs);
    }
    try {
        StickerAnnotationSession session(&Clean, {});
        QFAIL("no error");
    } catch (const std::invalid_argument& error) {
        QCOMPARE(QString::fromUtf8(error.what()), u"render"_qs);
    }
}

void tst_StickerAnnotationSession::everyStepRebuildsFromAFreshSource()
{
    const QImage clean = Clean();
    int captures = 0;
    StickerAnnotationSession session(
        [&] {
            ++captures;
            return clean;
        },
        &Bake);
    QVERIFY(session.Composite().isNull());
    session.History().Document().AddShape(Box(5));
    session.History().Commit();
    QCOMPARE(session.RebuildCount(), 1);
    QCOMPARE(QColor(session.Composite().pixel(5, 10)), QColor(Qt::red));
    session.History().Document().AddShape(Box(25));
    session.History().Commit();
    QCOMPARE(QColor(session.Composite().pixel(25, 10)), QColor(Qt::red));
    QVERIFY(session.History().MoveHistory(Ostrane::Services::AnnotationEditHistory::Stack::Undo));
    // Drawn again from the clean source: the second box is gone.
    QCOMPARE(QColor(session.Composite().pixel(25, 10)), QColor(Qt::white));
    QVERIFY(session.History().MoveHistory(Ostrane::Services::AnnotationEditHistory::Stack::Redo));
    QCOMPARE(QColor(session.Composite().pixel(25, 10)), QColor(Qt::red));
    QCOMPARE(session.RebuildCount(), 4);
    QCOMPARE(captures, 4);
    // The source itself was never drawn on; the copy is the caller's.
    QCOMPARE(QColor(clean.pixel(5, 10)), QColor(Qt::white));
    QImage copy = session.CopyComposite();
    copy.fill(Qt::black);
    QCOMPARE(QColor(session.Composite().pixel(5, 10)), QColor(Qt::red));
}

void tst_StickerAnnotationSession::failedRenderKeepsTheComposite()
{
    bool fail = false;
    StickerAnnotationSession session(&Clean, [&](QImage& bitmap, const AnnotationDocument& document,
                                                 const QList<Ostrane::Services::TextLayerSnapshot>& texts) {
        if (fail)
            throw std::runtime_error("render failed");
        Bake(bitmap, document, texts);
    });
    session.History().Document().AddShape(Box(5));
    session.History().Commit();
    const qint64 key = session.Composite().cacheKey();
    fail = true;
    session.History().Document().AddShape(Box(25));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, session.History().Commit());
    QCOMPARE(session.Composite().cacheKey(), key);
    QCOMPARE(session.RebuildCount(), 1);
}

void tst_StickerAnnotationSession::disposed()
{
    StickerAnnotationSession session(&Clean, &Bake);
    session.History().Document().AddShape(Box(5));
    session.History().Commit();
    session.Dispose();
    session.Dispose();
    QVERIFY(session.IsDisposed());
    QVERIFY_THROWS_EXCEPTION(ObjectDisposedError, session.Rebuild());
    QVERIFY_THROWS_EXCEPTION(ObjectDisposedError, session.CopyComposite());
    QVERIFY_THROWS_EXCEPTION(ObjectDisposedError, session.History());
}

QTEST_GUILESS_MAIN(tst_StickerAnnotationSession)
#include "tst_StickerAnnotationSession.moc"
