#include "services/sticker/CanvasTextProjection.h"

#include <QTest>

using Ostrane::Services::CanvasTextPicture;
using Ostrane::Services::CanvasTextProjection;

namespace {

// The recogniser's per-character record as the projection reads it.
struct Char
{
    QString Text;
    int LineIndex = 0;
    float X = 0, Y = 0, Width = 0, Height = 0;
};

using Picture = CanvasTextPicture<Char>;

QString Texts(const QList<Char>& chars)
{
    QString text;
    for (const Char& c : chars)
        text += c.Text;
    return text;
}

QList<int> Lines(const QList<Char>& chars)
{
    QList<int> lines;
    for (const Char& c : chars)
        lines.append(c.LineIndex);
    return lines;
}

} // namespace

class tst_CanvasTextProjection : public QObject
{
    Q_OBJECT

private slots:
    void twoPicturesSideBySide();
    void unrecognisedPicturesAreSkipped();
    void coveredTextCannotBeClaimed_data();
    void coveredTextCannotBeClaimed();
    void bandsOfTwoPicturesNeverShareARow_data();
    void bandsOfTwoPicturesNeverShareARow();
};

void tst_CanvasTextProjection::twoPicturesSideBySide()
{
    // Same text height in both; the right picture was created later but is
    // listed first (it lies below). Scale 2.
    const QList<Char> left{{QStringLiteral("a"), 0, 10, 20, 8, 16},
                           {QStringLiteral("b"), 0, 20, 20, 8, 16},
                           {QStringLiteral("c"), 1, 10, 60, 8, 16}};
    const QList<Char> right{{QStringLiteral("x"), 0, 5, 10, 4, 8},
                            {QStringLiteral("y"), 3, 5, 30, 4, 8},
                            {QStringLiteral("z"), 0, 15, 10, 4, 8}};
    const QList<Picture> stack{{7, QRectF(100, 0, 100, 50), QSize(100, 50), &right},
                               {2, QRectF(0, 0, 100, 50), QSize(200, 100), &left}};
    QList<int> owners{99};
    const QList<Char> chars = CanvasTextProjection::Project(stack, 2.0, owners);

    QCOMPARE(Texts(chars), QStringLiteral("abcxyz"));
    // Lines continue across pictures, in the order they first occur.
    QCOMPARE(Lines(chars), (QList<int>{0, 0, 1, 2, 3, 2}));
    QCOMPARE(owners, (QList<int>{2, 2, 2, 7, 7, 7}));

    // Left: 200 px bitmap in 100 DIP at s = 2 is one board px per bitmap px.
    QCOMPARE(chars[1].X, 20.0f);
    QCOMPARE(chars[1].Y, 20.0f);
    QCOMPARE(chars[1].Width, 8.0f);
    // Right: board px = 2 * 100 + 2 * bitmap px.
    QCOMPARE(chars[5].X, 230.0f);
    QCOMPARE(chars[5].Y, 20.0f);
    QCOMPARE(chars[5].Width, 8.0f);
    QCOMPARE(chars[5].Height, 16.0f);
}

void tst_CanvasTextProjection::unrecognisedPicturesAreSkipped()
{
    const QList<Char> words{{QStringLiteral("q"), 4, 0, 0, 1, 1}};
    QList<int> owners;
    const QList<Char> chars =
        CanvasTextProjection::Project(QList<Picture>{{0, QRectF(0, 0, 10, 10), QSize(10, 10), nullptr},
                                                     {1, QRectF(5, 5, 10, 10), QSize(10, 10), &words}},
                                      1.0, owners);
    QCOMPARE(Texts(chars), QStringLiteral("q"));
    QCOMPARE(Lines(chars), QList<int>{0});
    QCOMPARE(owners, QList<int>{1});
    QCOMPARE(chars[0].X, 5.0f);
}

void tst_CanvasTextProjection::coveredTextCannotBeClaimed_data()
{
    QTest::addColumn<int>("firstIndex");
    QTest::addColumn<QPointF>("boardPx");
    QTest::addColumn<bool>("claims");
    // Owners: characters 0..1 of picture 0, 2..3 of picture 1; picture 1
    // covers the right half of picture 0. Scale 2.
    QTest::newRow("lower picture where it shows") << 0 << QPointF(40, 20) << true;
    QTest::newRow("lower picture under the upper one") << 0 << QPointF(120, 20) << false;
    QTest::newRow("upper picture over the lower one") << 2 << QPointF(120, 20) << true;
    QTest::newRow("upper picture outside itself") << 2 << QPointF(40, 20) << false;
    QTest::newRow("off the board") << 2 << QPointF(450, 20) << false;
    QTest::newRow("on no picture") << 0 << QPointF(350, 150) << false;
    QTest::newRow("band without characters") << -1 << QPointF(40, 20) << false;
    QTest::newRow("index the owners do not know") << 9 << QPointF(40, 20) << false;
}

void tst_CanvasTextProjection::coveredTextCannotBeClaimed()
{
    QFETCH(int, firstIndex);
    QFETCH(QPointF, boardPx);
    QFETCH(bool, claims);
    const QList<CanvasTextProjection::StackEntry> stack{{0, QRectF(0, 0, 100, 50)}, {1, QRectF(50, 0, 100, 50)}};
    const QList<int> owners{0, 0, 1, 1};
    QCOMPARE(CanvasTextProjection::BandMayClaim(firstIndex, owners, boardPx, 2.0, QSizeF(200, 100), stack), claims);
}

void tst_CanvasTextProjection::bandsOfTwoPicturesNeverShareARow_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<bool>("share");
    QTest::newRow("same picture") << 0 << 1 << true;
    QTest::newRow("two pictures") << 1 << 2 << false;
    QTest::newRow("empty band") << -1 << 2 << true;
    QTest::newRow("unknown index") << 0 << 4 << true;
}

void tst_CanvasTextProjection::bandsOfTwoPicturesNeverShareARow()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(bool, share);
    QCOMPARE(CanvasTextProjection::BandsSharePicture(a, b, QList<int>{3, 3, 5, 5}), share);
}

QTEST_APPLESS_MAIN(tst_CanvasTextProjection)
#include "tst_CanvasTextProjection.moc"
