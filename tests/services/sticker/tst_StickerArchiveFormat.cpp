#include "base/util/JsonTree.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"
#include "services/sticker/StickerArchiveStore.h"
#include "support/TestSupport.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Ostrane::Core::Capture::Annotations;
using Ostrane::Core::JsonTree;
using Ostrane::Services::StickerArchive;
using Ostrane::Services::StickerArchiveStore;
using Ostrane::Services::TextLayerSnapshot;
using Tamrix::Test::LogWatch;

namespace {

const QUuid G1 = QUuid::fromString(u"11111111-2222-3333-4444-555555555555"_qs);
const QUuid G2 = QUuid::fromString(u"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"_qs);

std::optional<StickerArchive> Read(const QByteArray& json, const QString& fallback = u"file-id"_qs)
{
    return StickerArchiveStore::ReadArchive(JsonTree::Parse(json), fallback);
}

// An archive object around the given members.
QByteArray Doc(const QByteArray& members)
{
    return "{\"v\":1" + (members.isEmpty() ? QByteArray() : "," + members) + "}";
}

StickerArchive EveryField()
{
    StickerArchive a;
    a.HistoryId = u"20260101_120000_000_001"_qs;
    a.Kind = u"text"_qs;
    a.Text = u"第一行\n\"quoted\" & <b>"_qs;
    a.ClosedAt = QDateTime::fromMSecsSinceEpoch(1767268800123LL);
    a.State = {-20, 30, 640, 480, 1.75, true, true, false, true, false, true, -12.5, -3.25};
    a.Card = {12.5, 2, true};
    a.Shapes.append(std::make_shared<const RectangleShape>(FloatRect(1, 2, 30, 40), 0xFF112233, 2.5f,
                                                           ShapeAnnotationKind::Ellipse, AnnotationLineStyle::DashLarge,
                                                           0.35f, 0.4f, G1));
    a.Shapes.append(std::make_shared<const ArrowShape>(FloatPoint(1, 1), FloatPoint(50, 60), FloatPoint(20, 5),
                                                       0x80FF0000, 4, 1.5f, ArrowAnnotationStyle::OpenDiamond));
    a.Shapes.append(std::make_shared<const StrokeShape>(QList<StrokePoint>{{1, 2, 0}, {3.5f, 4.25f, 16.5}}, 0xFF00FF00,
                                                        6, BrushProfile{0.8f, 0.3f, 0.2f, 0.5f},
                                                        AnnotationLineStyle::Solid));
    a.Shapes.append(std::make_shared<const CounterShape>(
        FloatPoint(10, 10), 7, 18, 0xFF0000FF, 0xFFFFFFFF, QUuid::createUuid(), CounterSerialKind::Roman,
        CounterGlyphShape::Capsule, CounterFillMode::Outline, 2.0f, true, 0, u"备注"_qs, 0.0f, FloatPoint(40, 40),
        ArrowAnnotationStyle::Notch, false, 60, FloatPoint(30, 20)));
    a.Shapes.append(
        std::make_shared<const CounterShape>(FloatPoint(5, 5), 1, 16, 0xFFFF0000, 0xFFFFFFFF, QUuid::createUuid()));
    a.Shapes.append(std::make_shared<const SpotlightShape>(FloatRect(5, 5, 50, 20), 0.6f, SpotlightShapeKind::Ellipse,
                                                           0xFF123456, 4, 0));
    a.Shapes.append(std::make_shared<const BlurShape>(FloatRect(0, 0, 20, 20), BlurMode::Mosaic, 7));
    a.Shapes.append(std::make_shared<const ErasureShape>(QList<QUuid>{G1}, QList<QUuid>{G2},
                                                         QList<ErasureMark>{{FloatRect(1, 1, 5, 5), true}}));
    TextLayerSnapshot layer;
    layer.Text = u"文字层"_qs;
    layer.Left = 10.25;
    layer.Top = 20.5;
    layer.MaxWidth = 300;
    layer.FontSize = 22;
    layer.IsBold = layer.HasStroke = true;
    layer.FontFamily = u"Noto Sans"_qs;
    layer.Color = 0xFF336699;
    layer.FillColor = 0x40FFFFFF;
    layer.StrokeColor = 0xFF000000;
    layer.StrokeThickness = 1.5;
    layer.FillOpacity = 0.75;
    layer.RotationAngle = -15;
    layer.MeasuredWidth = 123.456;
    layer.MeasuredHeight = 30.1;
    layer.LineHeight = 1.2;
    a.Texts = {layer, TextLayerSnapshot()};
    return a;
}

} // namespace

class tst_StickerArchiveFormat : public QObject
{
    Q_OBJECT

private slots:
    void bytesAreCompactOrderedAscii();
    void everyFieldRoundTrips();
    void versionOtherThanOneIsRejected_data();
    void versionOtherThanOneIsRejected();
    void malformedValuesFallBack_data();
    void malformedValuesFallBack();
    void shapeValuesReadWithTheirLimits();
    void valuesNoArchiveCanHoldFailTheRead_data();
    void valuesNoArchiveCanHoldFailTheRead();
    void nonFiniteNumbersAreWrittenAsDefaults();
};

void tst_StickerArchiveFormat::bytesAreCompactOrderedAscii()
{
    StickerArchive a;
    a.HistoryId = u"h1"_qs;
    a.Kind = u"text"_qs;
    a.Text = u"贴图\"&'+<>`\n\\"_qs;
    a.ClosedAt = QDateTime::fromMSecsSinceEpoch(1700000000123LL);
    a.State.X = -5;
    a.State.W = 300;
    a.State.Scale = 1.5;
    a.State.CaptureShadowIntent = false;
    a.Card.ContentRadiusPx = 0.35;
    a.Shapes.append(std::make_shared<const RectangleShape>(FloatRect(1, 2, 30, 40), 0xFF112233, 3.0f,
                                                           ShapeAnnotationKind::Rectangle, AnnotationLineStyle::Solid,
                                                           0.35f, 0.0f, G1));
    const QByteArray expected =
        R"({"v":1,"id":"h1","kind":"text","text":"\u8D34\u56FE\u0022\u0026\u0027\u002B\u003C\u003E\u0060\u000A\\",)"
        R"("closedAt":1700000000123,"state":{"x":-5,"y":0,"w":300,"h":0,"scale":1.5,"locked":false,)"
        R"("penetrate":false,"shadow":true,"shadowManual":false,"captureShadowIntent":false,"thumbnail":false,)"
        R"("thumbVpX":0,"thumbVpY":0},"card":{"contentRadiusPx":0.35,"strokeWidthPx":0,"bakedShadow":false},)"
        R"("shapes":[{"kind":"rect","id":"11111111-2222-3333-4444-555555555555","rect":{"x":1,"y":2,"w":30,"h":40},)"
        R"("strokeColor":"#FF112233","strokeThickness":3,"shapeKind":"Rectangle","lineStyle":"Solid",)"
        R"("cornerRadius":0.35,"fillOpacity":0}],"texts":[]})";
    QCOMPARE(StickerArchiveStore::Serialize(a), expected);

    // No text and no intent leave their keys out.
    a.Text.reset();
    a.State.CaptureShadowIntent.reset();
    const QByteArray plain = StickerArchiveStore::Serialize(a);
    QVERIFY(!plain.contains("\"text\":"));
    QVERIFY(!plain.contains("captureShadowIntent"));
}

void tst_StickerArchiveFormat::everyFieldRoundTrips()
{
    const StickerArchive a = EveryField();
    const QByteArray bytes = StickerArchiveStore::Serialize(a);
    for (const char c : bytes)
        QVERIFY2(c >= 0x20 && c < 0x7F, "a byte outside printable ASCII");
    const std::optional<StickerArchive> b = Read(bytes);
    QVERIFY(b);
    QCOMPARE(b->HistoryId, a.HistoryId);
    QCOMPARE(b->Kind, a.Kind);
    QCOMPARE(b->Text, a.Text);
    QCOMPARE(b->ClosedAt, a.ClosedAt);
    QVERIFY(b->State == a.State);
    QVERIFY(b->Card == a.Card);
    QCOMPARE(b->Texts.size(), 2);
    QVERIFY(b->Texts == a.Texts);
    QCOMPARE(b->Shapes.size(), a.Shapes.size());
    for (qsizetype i = 0; i < a.Shapes.size(); ++i) {
        QCOMPARE(b->Shapes.at(i)->Kind(), a.Shapes.at(i)->Kind());
        QCOMPARE(b->Shapes.at(i)->Id(), a.Shapes.at(i)->Id());
    }
    // Every key of every shape: the second writing is the first, byte for byte.
    QCOMPARE(StickerArchiveStore::Serialize(*b), bytes);

    const auto* counter = dynamic_cast<const CounterShape*>(b->Shapes.at(3).get());
    QVERIFY(counter && !counter->TailShown() && counter->TailControl() && counter->Note() == u"备注"_qs);
    QVERIFY(bytes.contains("\"tailShown\":false"));
    const auto* plain = dynamic_cast<const CounterShape*>(b->Shapes.at(4).get());
    QVERIFY(plain && plain->TailShown() && !plain->Tail());
    const auto* stroke = dynamic_cast<const StrokeShape*>(b->Shapes.at(2).get());
    QCOMPARE(stroke->Points().at(1), (StrokePoint{3.5f, 4.25f, 16.5}));
    QCOMPARE(stroke->Profile(), (BrushProfile{0.8f, 0.3f, 0.2f, 0.5f}));

    // A text of none reads back as none; an unset close time stays unset.
    StickerArchive empty;
    empty.HistoryId = u"x"_qs;
    const std::optional<StickerArchive> c = Read(StickerArchiveStore::Serialize(empty));
    QVERIFY(c && !c->Text && !c->ClosedAt.isValid());
}

void tst_StickerArchiveFormat::versionOtherThanOneIsRejected_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("2") << QByteArray(R"({"v":2})");
    QTest::newRow("string") << QByteArray(R"({"v":"1"})");
    QTest::newRow("1.0") << QByteArray(R"({"v":1.0})");
    QTest::newRow("1e0") << QByteArray(R"({"v":1e0})");
    QTest::newRow("missing") << QByteArray(R"({"id":"a"})");
}

void tst_StickerArchiveFormat::versionOtherThanOneIsRejected()
{
    QFETCH(QByteArray, json);
    const LogWatch log;
    QVERIFY(!Read(json, u"the-id"_qs));
    QCOMPARE(log.Messages(u"WARN"_qs), QStringList{u"StickerArchive: 存档版本不认识，跳过。id=the-id"_qs});
    QVERIFY(!StickerArchiveStore::ReadArchive(JsonTree::Parse("[1]"), u"x"_qs));
}

void tst_StickerArchiveFormat::malformedValuesFallBack_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<QString>("id");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("closedSet");
    QTest::addColumn<int>("intent"); // -1 none, 0 false, 1 true

    QTest::newRow("nothing but v") << QByteArray() << u"file-id"_qs << 1.0 << true << 0 << false << -1;
    QTest::newRow("empty id") << QByteArray(R"("id":"")") << u"file-id"_qs << 1.0 << true << 0 << false << -1;
    QTest::newRow("own id wins") << QByteArray(R"("id":"own")") << u"own"_qs << 1.0 << true << 0 << false << -1;
    QTest::newRow("state no object") << QByteArray(R"("state":[1,2])") << u"file-id"_qs << 1.0 << true << 0 << false
                                     << -1;
    QTest::newRow("wrong types") << QByteArray(R"("id":5,"state":{"x":1.0,"scale":"2","shadow":0})") << u"file-id"_qs
                                 << 1.0 << true << 0 << false << -1;
    QTest::newRow("x beyond 32 bits") << QByteArray(R"("state":{"x":2147483648})") << u"file-id"_qs << 1.0 << true << 0
                                      << false << -1;
    QTest::newRow("intent null") << QByteArray(R"("state":{"captureShadowIntent":null})") << u"file-id"_qs << 1.0
                                 << true << 0 << false << -1;
    QTest::newRow("intent true") << QByteArray(R"("state":{"captureShadowIntent":true,"x":-7,"scale":1e-1})")
                                 << u"file-id"_qs << 0.1 << true << -7 << false << 1;
    QTest::newRow("closedAt 1.0") << QByteArray(R"("closedAt":1.0)") << u"file-id"_qs << 1.0 << true << 0 << false
                                  << -1;
    QTest::newRow("closedAt 0") << QByteArray(R"("closedAt":0)") << u"file-id"_qs << 1.0 << true << 0 << false << -1;
    QTest::newRow("closedAt set") << QByteArray(R"("closedAt":1)") << u"file-id"_qs << 1.0 << true << 0 << true << -1;
}

void tst_StickerArchiveFormat::malformedValuesFallBack()
{
    QFETCH(QByteArray, members);
    QFETCH(QString, id);
    QFETCH(double, scale);
    QFETCH(bool, shadow);
    QFETCH(int, x);
    QFETCH(bool, closedSet);
    QFETCH(int, intent);
    const LogWatch log;
    const std::optional<StickerArchive> a = Read(Doc(members));
    QVERIFY(a);
    QVERIFY(log.Messages(u"WARN"_qs).isEmpty());
    QCOMPARE(a->HistoryId, id);
    QCOMPARE(a->Kind, u"image"_qs);
    QCOMPARE(a->State.Scale, scale);
    QCOMPARE(a->State.Shadow, shadow);
    QCOMPARE(a->State.X, x);
    QCOMPARE(a->ClosedAt.isValid(), closedSet);
    QCOMPARE(a->State.CaptureShadowIntent.has_value() ? int(*a->State.CaptureShadowIntent) : -1, intent);
    QVERIFY(!a->State.Locked && !a->State.Thumbnail && a->State.W == 0 && a->Shapes.isEmpty() && a->Texts.isEmpty());
}

void tst_StickerArchiveFormat::shapeValuesReadWithTheirLimits()
{
    const QByteArray g = "\"" + G1.toString(QUuid::WithoutBraces).toLatin1() + "\"";
    const LogWatch log;
    const std::optional<StickerArchive> a = Read(Doc(
        R"("shapes":[{"kind":"arrow","id":")" + G2.toString(QUuid::WithBraces).toLatin1() +
        R"(","scale":10,"thickness":0,"color":"red"},)"
        R"({"kind":"ellipse"},)"
        R"({"kind":"stroke","profile":{"minWidthRatio":0,"opacity":7},"samples":[[1,2],5,[1,2,3,4]],"color":"#F00"},)"
        R"({"kind":"erasure","targetShapes":[5,"no-guid",)" +
        g + "," + g +
        R"(,"00000000-0000-0000-0000-000000000000"]},)"
        R"({"kind":"stroke","samples":[5]},)"
        R"(7,)"
        R"({"kind":"counter","tailControl":{"x":1,"y":1}}],)"
        R"("texts":[{"color":"#GGGGGGGG","fillColor":"#40FFFFFF"},3,{}])"));
    QVERIFY(a);
    QCOMPARE(log.Messages(u"WARN"_qs), QStringList{u"StickerArchive: 存档里有未登记的图元类型，跳过。kind=ellipse"_qs});
    QCOMPARE(a->Shapes.size(), 5);
    const auto* arrow = dynamic_cast<const ArrowShape*>(a->Shapes.at(0).get());
    QVERIFY(arrow);
    QCOMPARE(arrow->Scale(), 4.0f);
    QCOMPARE(arrow->Thickness(), 1.0f);
    QCOMPARE(arrow->Color(), QRgb(0xFFFF0000));
    const auto* stroke = dynamic_cast<const StrokeShape*>(a->Shapes.at(1).get());
    QVERIFY(stroke);
    QCOMPARE(stroke->Profile().MinWidthRatio, 0.05f);
    QCOMPARE(stroke->Profile().Opacity, 1.0f);
    QCOMPARE(stroke->Points(), (QList<StrokePoint>{{1, 2, 0}, {1, 2, 4}}));
    QCOMPARE(stroke->Color(), QRgb(0xFFFF0000));
    const auto* erasure = dynamic_cast<const ErasureShape*>(a->Shapes.at(2).get());
    QVERIFY(erasure);
    QCOMPARE(erasure->TargetShapeIds(), QList<QUuid>{G1});
    QVERIFY(dynamic_cast<const StrokeShape*>(a->Shapes.at(3).get())->Points().isEmpty());
    const auto* counter = dynamic_cast<const CounterShape*>(a->Shapes.at(4).get());
    QVERIFY(counter && !counter->Tail() && !counter->TailControl() && counter->TailShown());
    QCOMPARE(counter->Number(), 1);

    QCOMPARE(a->Texts.size(), 2);
    QCOMPARE(a->Texts.at(0).Color, QRgb(0xFF000000));
    QCOMPARE(a->Texts.at(0).FillColor, QRgb(0x40FFFFFF));
    // Without an id every read gives a new one.
    QVERIFY(!a->Texts.at(1).Id.isNull());
    QVERIFY(a->Texts.at(1).Id != Read(Doc(R"("texts":[{}])"))->Texts.at(0).Id);
    QVERIFY(!a->Shapes.at(1)->Id().isNull());
    QCOMPARE(a->Shapes.at(0)->Id(), G2);
}

void tst_StickerArchiveFormat::valuesNoArchiveCanHoldFailTheRead_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::newRow("closedAt past 9999") << QByteArray(R"("closedAt":253402300800000)");
    QTest::newRow("sample beyond doubles") << QByteArray(R"("shapes":[{"kind":"stroke","samples":[[1e400,0]]}])");
}

void tst_StickerArchiveFormat::valuesNoArchiveCanHoldFailTheRead()
{
    QFETCH(QByteArray, members);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Read(Doc(members)));
}

void tst_StickerArchiveFormat::nonFiniteNumbersAreWrittenAsDefaults()
{
    StickerArchive a;
    a.HistoryId = u"n"_qs;
    a.State.Scale = std::numeric_limits<double>::quiet_NaN();
    TextLayerSnapshot unmeasured;
    unmeasured.MeasuredWidth = std::numeric_limits<double>::quiet_NaN();
    unmeasured.FontSize = std::numeric_limits<double>::infinity();
    a.Texts = {unmeasured};
    const LogWatch log;
    const std::optional<StickerArchive> b = Read(StickerArchiveStore::Serialize(a));
    QVERIFY(b);
    QCOMPARE(b->State.Scale, 1.0);
    QCOMPARE(b->Texts.at(0).MeasuredWidth, 0.0);
    QCOMPARE(b->Texts.at(0).FontSize, 18.0);
    QCOMPARE(log.Messages(u"WARN"_qs).size(), 3);
}

QTEST_GUILESS_MAIN(tst_StickerArchiveFormat)
#include "tst_StickerArchiveFormat.moc"
