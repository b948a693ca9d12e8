#include "base/util/PrivateTempFolder.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "services/capture/CaptureOutputEffects.h"
#include "services/capture/CaptureSession.h"
#include "services/capture/CaptureStickerArchive.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <limits>

using Ostrane::Core::AppSettings;
using Ostrane::Services::CaptureOutputEffects;
using Ostrane::Services::CaptureSession;
using Ostrane::Services::CaptureStickerArchive;
using Ostrane::Services::StickerArchive;
namespace Annotations = Ostrane::Core::Capture::Annotations;

class tst_CaptureSessionOutput : public QObject
{
    Q_OBJECT

private slots:
    void effectsFromSettings_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<bool>("shadow");
        QTest::addColumn<int>("stroke");
        QTest::addColumn<bool>("path");
        QTest::addColumn<int>("radiusPx");
        QTest::addColumn<int>("strokePx");
        QTest::addColumn<int>("margin");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("nothing") << 0 << false << 0 << false << 0 << 0 << 0 << false;
        QTest::newRow("radius steps of four") << 3 << false << 0 << false << 12 << 0 << 0 << true;
        QTest::newRow("radius clamped") << 90 << false << 0 << false << 200 << 0 << 0 << true;
        QTest::newRow("stroke alone is opaque") << 0 << false << 4 << false << 0 << 4 << 5 << false;
        QTest::newRow("stroke clamped") << 0 << false << 33 << false << 0 << 20 << 21 << false;
        QTest::newRow("shadow") << 0 << true << 0 << false << 0 << 0 << 37 << true;
        QTest::newRow("all") << 2 << true << 1 << false << 8 << 1 << 39 << true;
        QTest::newRow("free-form path drops them") << 2 << true << 3 << true << 0 << 0 << 0 << false;
    }

    void effectsFromSettings()
    {
        QFETCH(int, radius);
        QFETCH(bool, shadow);
        QFETCH(int, stroke);
        QFETCH(bool, path);
        AppSettings settings;
        settings.CaptureCornerRadius = radius;
        settings.CaptureShadow = shadow;
        settings.CaptureStrokeWidth = stroke;
        settings.CaptureStrokeColor = static_cast<int>(0xFF112233u);

        const CaptureOutputEffects effects = CaptureOutputEffects::FromSettings(settings, path, std::nullopt);

        QTEST(effects.CornerRadiusPx, "radiusPx");
        QTEST(effects.StrokeWidthPx, "strokePx");
        QTEST(effects.EffectMargin(), "margin");
        QTEST(effects.WantsAlphaClipboard(), "alpha");
        QCOMPARE(effects.StrokeColor, 0xFF112233u);
    }

    void stickerArchiveSitsUpLeftOfTheRegion_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QSize>("baked");
        QTest::addColumn<int>("margin");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QRect>("window");
        QTest::newRow("plain at 1.0") << QRect(100, 50, 40, 30) << QSize(40, 30) << 0 << 1.0 << QRect(84, 34, 72, 62);
        QTest::newRow("shadow and stroke at 1.5")
            << QRect(100, 50, 40, 30) << QSize(118, 108) << 39 << 1.5 << QRect(37, -13, 166, 156);
        QTest::newRow("negative origin at 1.25")
            << QRect(-300, -20, 10, 10) << QSize(10, 10) << 0 << 1.25 << QRect(-320, -40, 50, 50);
        QTest::newRow("half rounds to even")
            << QRect(0, 0, 1, 1) << QSize(1, 1) << 0 << 0.90625 << QRect(-14, -14, 29, 29);
        QTest::newRow("huge scale saturates")
            << QRect(0, 0, 1, 1) << QSize(1, 1) << 0 << 1e12
            << QRect(-std::numeric_limits<int>::max(), -std::numeric_limits<int>::max(), 0, 0);
    }

    void stickerArchiveSitsUpLeftOfTheRegion()
    {
        QFETCH(QRect, region);
        QFETCH(QSize, baked);
        QFETCH(int, margin);
        QFETCH(double, dpi);
        QFETCH(QRect, window);
        CaptureStickerArchive::Input input;
        input.HistoryId = QStringLiteral("abc");
        input.Region = region;
        input.BakedSize = baked;
        input.EffectMargin = margin;
        input.DpiScale = dpi;
        input.ContentRadiusPx = 7.5;
        input.StrokeWidthPx = 2;
        input.BakedShadow = true;

        const StickerArchive archive = CaptureStickerArchive::Build(input);

        QCOMPARE(archive.HistoryId, QStringLiteral("abc"));
        QCOMPARE(archive.Kind, QStringLiteral("image"));
        QCOMPARE(archive.State.X, window.x());
        QCOMPARE(archive.State.Y, window.y());
        if (dpi < 1e6) {
            QCOMPARE(archive.State.W, window.width());
            QCOMPARE(archive.State.H, window.height());
        } else {
            QCOMPARE(archive.State.W, std::numeric_limits<int>::max());
        }
        QCOMPARE(archive.State.Scale, 1.0);
        QVERIFY(archive.State.Shadow);
        QCOMPARE(archive.Card, (StickerArchive::CardFields{7.5, 2, true}));
    }

    void translatedShapesKeepIdsAndTargets()
    {
        Annotations::AnnotationDocument document;
        const auto rectangle = std::make_shared<Annotations::RectangleShape>(
            Annotations::FloatRect(110, 60, 20, 10), 0xFFFF0000u, 2.0f, Annotations::ShapeAnnotationKind::Rectangle,
            Annotations::AnnotationLineStyle::Solid, 0.0f, 0.0f);
        document.AddShape(rectangle);
        const auto eraser = std::make_shared<Annotations::ErasureShape>(
            QList<QUuid>{rectangle->Id()}, QList<QUuid>{},
            QList<Annotations::ErasureMark>{{Annotations::FloatRect(112, 62, 4, 4), true}});
        document.AddShape(eraser);

        const CaptureSession::ShapeList moved =
            CaptureSession::TranslateAnnotations(document, QRect(100, 50, 40, 30), 5, 5);

        QCOMPARE(moved.size(), 2);
        const auto* movedRectangle = dynamic_cast<const Annotations::RectangleShape*>(moved[0].get());
        QVERIFY(movedRectangle);
        QCOMPARE(movedRectangle->Id(), rectangle->Id());
        QCOMPARE(movedRectangle->Rect().X, 15.0f);
        QCOMPARE(movedRectangle->Rect().Y, 15.0f);
        const auto* movedEraser = dynamic_cast<const Annotations::ErasureShape*>(moved[1].get());
        QVERIFY(movedEraser);
        QCOMPARE(movedEraser->Id(), eraser->Id());
        QCOMPARE(movedEraser->TargetShapeIds(), QList<QUuid>{rectangle->Id()});
        QCOMPARE(movedEraser->Marks().first().Bounds.X, 17.0f);
        QCOMPARE(movedEraser->Marks().first().Bounds.Width, 4.0f);
        QVERIFY(movedEraser->Marks().first().IsCircle);
    }

    void longScrollTakesTheOverlayKeys_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<bool>("rebindConfirm");
        QTest::addColumn<int>("maxFixed");
        QTest::addColumn<QString>("finishText");
        QTest::addColumn<quint32>("finishModifiers");
        QTest::newRow("vertical, default keys") << 0 << false << 120 << QStringLiteral("Enter") << quint32(0);
        QTest::newRow("horizontal") << 1 << false << 180 << QStringLiteral("Enter") << quint32(0);
        QTest::newRow("rebound confirm") << 0 << true << 120 << QStringLiteral("Ctrl+Enter") << quint32(2);
    }

    void longScrollTakesTheOverlayKeys()
    {
        QFETCH(int, axis);
        QFETCH(bool, rebindConfirm);
        using Store = Ostrane::Core::BuiltinShortcutsStore;
        QList<Store::BuiltinShortcut> shortcuts = Store::Load();
        for (Store::BuiltinShortcut& shortcut : shortcuts) {
            if (shortcut.Id == QLatin1String("capture.confirm"))
                shortcut.Modifiers = rebindConfirm ? Store::Modifier::Control : shortcut.DefaultModifiers;
        }
        Store::Save(shortcuts);
        Ostrane::Services::CaptureCompletion completion;
        completion.Action = Ostrane::Services::CaptureCompletionAction::LongScroll;
        completion.LongScrollAxis = static_cast<Ostrane::Services::ScrollAxis>(axis);
        completion.Region = QRect(10, 20, 300, 400);

        const auto options = CaptureSession::BuildLongScrollOptions(completion);

        QCOMPARE(options.CaptureRegion, completion.Region);
        QCOMPARE(static_cast<int>(options.Axis), axis);
        QCOMPARE(options.CaptureIntervalMs, 16);
        QVERIFY(!options.EnableFixedLayers);
        QTEST(options.MaxFixedLayerAlongLengthPx, "maxFixed");
        QTEST(options.FinishKey.DisplayText, "finishText");
        QTEST(options.FinishKey.Modifiers, "finishModifiers");
        QCOMPARE(options.FinishKey.VirtualKey, quint32(0x0D));
        const Store::BuiltinShortcut cancel =
            Store::LoadGroupMap(QStringLiteral("capture")).value(u"capture.cancel"_qs);
        QCOMPARE(options.CancelKey.DisplayText, Store::Format(cancel));
        QCOMPARE(options.CancelKey.VirtualKey, Store::VirtualKeyOf(cancel.Key));
        QVERIFY(!CaptureSession::LongScrollKeyOf({}, QStringLiteral("capture.cancel")).VirtualKey);
    }

    void savePathFallsBackAndNeverOverwrites_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("usable");
        QTest::newRow("writable folder") << Tamrix::Test::ScratchPath(QStringLiteral("out")) << true;
        QTest::newRow("missing folder") << Tamrix::Test::ScratchPath(QStringLiteral("gone/deeper")) << false;
        QTest::newRow("a file, not a folder") << Tamrix::Test::ScratchPath(QStringLiteral("plain-file")) << false;
        QTest::newRow("read-only folder") << QStringLiteral("/proc") << false;
        QTest::newRow("blank") << QStringLiteral("  ") << false;
    }

    void savePathFallsBackAndNeverOverwrites()
    {
        QFETCH(QString, folder);
        QFETCH(bool, usable);
        QDir().mkpath(Tamrix::Test::ScratchPath(QStringLiteral("out")));
        QFile plain(Tamrix::Test::ScratchPath(QStringLiteral("plain-file")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        AppSettings settings;
        settings.SaveDirectory = folder;
        settings.FileNameTemplate = QStringLiteral("../fixed/name");

        QCOMPARE(CaptureSession::IsDirectoryAccessible(folder), usable);
        const QString first = CaptureSession::ResolveActionSavePath(settings, QStringLiteral("jpg"));
        const QString expectedFolder = usable
                                           ? folder
                                           : (CaptureSession::IsDirectoryAccessible(
                                                  QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                                                  ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                                  : Ostrane::Core::PrivateTempFolder::Path());
        QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(expectedFolder).absoluteFilePath());
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("fixedname.jpg"));

        QFile taken(first);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        QCOMPARE(QFileInfo(CaptureSession::ResolveActionSavePath(settings, QStringLiteral(".jpg"))).fileName(),
                 QStringLiteral("fixedname_1.jpg"));
        QFile::remove(first);
        // No probe file is left behind.
        if (usable)
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_CaptureSessionOutput)
#include "tst_CaptureSessionOutput.moc"
