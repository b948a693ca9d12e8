#include "windows/sticker/CanvasPictureView.h"

#include <QPainter>
#include <QTest>

using Ostrane::Windows::CanvasPicture;
using Ostrane::Windows::CanvasPictureView;

namespace {

QImage Filled(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

std::unique_ptr<CanvasPicture> Picture(QColor color, int id, const QRectF& rect)
{
    return CanvasPicture::Create(Filled(10, 10, color), id, rect);
}

} // namespace

class tst_CanvasPictureView : public QObject
{
    Q_OBJECT

private slots:
    void rendersTheBoardClipped();
    void pressedPictureComesToTheTop();
    void snapshotAndPinPictures();
    void textOfTwoPicturesSideBySide();
};

void tst_CanvasPictureView::rendersTheBoardClipped()
{
    CanvasPictureView view;
    view.SetBoardSize(QSizeF(40, 30));
    view.SetBackground(QColor(200, 200, 200));
    view.Append(Picture(Qt::red, 0, QRectF(0, 0, 20, 10)));    // 10 px stretched to 20 DIP
    view.Append(Picture(Qt::blue, 1, QRectF(30, 20, 20, 20))); // hangs out bottom-right
    const qint64 displayKey = view.Pictures()[0]->Display().cacheKey();

    // The board at (10, 10) of a larger surface: nothing is drawn outside it.
    QImage surface = Filled(60, 50, Qt::transparent);
    {
        QPainter painter(&surface);
        painter.translate(10, 10);
        view.Render(painter);
    }
    QCOMPARE(surface.pixelColor(5, 5).alpha(), 0);
    QCOMPARE(surface.pixelColor(10 + 19, 10 + 9), QColor(Qt::red));
    QCOMPARE(surface.pixelColor(10 + 25, 10 + 5), QColor(200, 200, 200));
    QCOMPARE(surface.pixelColor(10 + 39, 10 + 29), QColor(Qt::blue));
    QCOMPARE(surface.pixelColor(10 + 41, 10 + 31).alpha(), 0);

    // Moving a picture rescales nothing: the same display bitmap is drawn.
    view.Pictures()[0]->SetRect(QRectF(5, 5, 20, 10));
    QCOMPARE(view.Pictures()[0]->Display().cacheKey(), displayKey);
}

void tst_CanvasPictureView::pressedPictureComesToTheTop()
{
    CanvasPictureView view;
    view.SetBoardSize(QSizeF(100, 100));
    CanvasPicture& lower = view.Append(Picture(Qt::red, 0, QRectF(0, 0, 60, 60)));
    CanvasPicture& upper = view.Append(Picture(Qt::blue, 1, QRectF(40, 40, 60, 60)));
    QCOMPARE(view.Hit(QPointF(50, 50)), &upper);
    QCOMPARE(view.Hit(QPointF(10, 10)), &lower);
    QCOMPARE(view.Hit(QPointF(10, 90)), nullptr);

    QVERIFY(!view.BringToTop(upper));
    QVERIFY(view.BringToTop(lower));
    QCOMPARE(view.Pictures().back().get(), &lower);
    QCOMPARE(view.Hit(QPointF(50, 50)), &lower);

    lower.SetRect(QRectF(-500, 0, 60, 60));
    view.ClampAll();
    QCOMPARE(lower.X, 24.0 - 60);

    const auto taken = view.TakePictures();
    QCOMPARE(taken.size(), size_t(2));
    QVERIFY(view.Pictures().empty());
}

void tst_CanvasPictureView::snapshotAndPinPictures()
{
    CanvasPictureView view;
    view.SetBoardSize(QSizeF(40.5, 30));
    view.SetBackground(QColor(200, 200, 200));
    view.Append(Picture(Qt::red, 0, QRectF(10, 10, 10, 10)));
    const QImage merged = view.Snapshot(2.0);
    QCOMPARE(merged.size(), QSize(81, 60));
    QCOMPARE(merged.pixelColor(0, 0).alpha(), 0); // no checkerboard in the merge
    QCOMPARE(merged.pixelColor(30, 30), QColor(Qt::red));

    const QList<Ostrane::Windows::PinPicture> pins = view.PinPictures(QPoint(100, 200), 2.0);
    QCOMPARE(pins.size(), 1);
    QCOMPARE(pins[0].L, 100 + 26 * 2.0);
    QCOMPARE(pins[0].T, 200 + 26 * 2.0);
    QCOMPARE(pins[0].W, 20.0);
    QCOMPARE(pins[0].H, 20.0);
    QCOMPARE(pins[0].Image.cacheKey(), view.Pictures()[0]->Display().cacheKey());
}

void tst_CanvasPictureView::textOfTwoPicturesSideBySide()
{
    using Ostrane::Core::Capture::OcrWordRegion;
    CanvasPictureView view;
    view.SetBoardSize(QSizeF(200, 60));
    // Listed first (below), but created later: its text is read second.
    CanvasPicture& right = view.Append(Picture(Qt::blue, 1, QRectF(100, 0, 100, 50)));
    CanvasPicture& left = view.Append(Picture(Qt::red, 0, QRectF(0, 0, 100, 50)));
    QVERIFY(view.AnyUnrecognised());
    QList<int> owners;
    QVERIFY(view.ProjectWords(1.0, owners).isEmpty());

    // Same text height in both pictures (10 px bitmaps, 10 DIP per px).
    left.Recognition().SetResult(
        QList<OcrWordRegion>{{QStringLiteral("甲"), 0, 1, 2, 1, 1}, {QStringLiteral("乙"), 0, 2, 2, 1, 1}});
    QVERIFY(view.AnyUnrecognised());
    right.Recognition().SetResult(
        QList<OcrWordRegion>{{QStringLiteral("丙"), 5, 1, 2, 1, 1}, {QStringLiteral("丁"), 6, 1, 4, 1, 1}});
    QVERIFY(!view.AnyUnrecognised());

    const QList<OcrWordRegion> words = view.ProjectWords(1.0, owners);
    QCOMPARE(words.size(), 4);
    QCOMPARE(words[0].Text, QStringLiteral("甲"));
    QCOMPARE(words[2].Text, QStringLiteral("丙"));
    QCOMPARE(words[0].LineIndex, 0);
    QCOMPARE(words[1].LineIndex, 0);
    QCOMPARE(words[2].LineIndex, 1); // continues after the first picture
    QCOMPARE(words[3].LineIndex, 2);
    QCOMPARE(owners, (QList<int>{0, 0, 1, 1}));
    QCOMPARE(words[0].X, 10.0f);
    QCOMPARE(words[2].X, 110.0f);
    QCOMPARE(words[2].Y, words[0].Y);
    QCOMPARE(words[2].Width, 10.0f);

    // The left picture's band claims only where no other picture covers it.
    right.SetRect(QRectF(50, 0, 100, 50));
    QVERIFY(view.BringToTop(right));
    QVERIFY(view.BandMayClaim(0, owners, QPointF(20, 25), 1.0));
    QVERIFY(!view.BandMayClaim(0, owners, QPointF(60, 25), 1.0));
    QVERIFY(view.BandMayClaim(2, owners, QPointF(60, 25), 1.0));
}

QTEST_MAIN(tst_CanvasPictureView)
#include "tst_CanvasPictureView.moc"
