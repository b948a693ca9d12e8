#include "support/TestSupport.h"

#include "core/capture/ocr/OcrWordRegion.h"
#include "platform/clipboard/ClipboardService.h"
#include "windows/sticker/StickerExportController.h"
#include "windows/sticker/StickerTextSelectionController.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Ostrane::Core::Capture::OcrWordRegion;
using Ostrane::Windows::StickerExportController;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::LogWatch;

namespace {

const QRgb Paper = qRgb(250, 250, 250);

QPointer<StickerWindow> Open(const QImage& image)
{
    auto* sticker = new StickerWindow(image);
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->SetStickerScreenPosition(QPoint(40, 40));
    sticker->show();
    if (!opened.wait(5000))
        return nullptr;
    return sticker;
}

QImage Plain(QRgb colour = Paper, int width = 80, int height = 40)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// "ab" as two recognised 10 x 20 characters at (10, 10).
QList<OcrWordRegion> TwoCharacters()
{
    QList<OcrWordRegion> words;
    for (int i = 0; i < 2; ++i) {
        OcrWordRegion word;
        word.Text = QString(QChar(u'a' + i));
        word.X = 10 + 10.f * i;
        word.Y = 10;
        word.Width = 10;
        word.Height = 20;
        words.append(word);
    }
    return words;
}

void Touch(const QString& path, const QDateTime& modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // Set after the write is flushed, or the close would stamp it anew.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

class tst_StickerExportController : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        StickerExportController::SetClock([] { return QDateTime::currentDateTime(); });
        for (QWidget* widget : QApplication::topLevelWidgets())
            widget->close();
        QTest::qWait(0);
    }

    void dragOutFilesAreNamedToTheMillisecondInAPrivateFolder()
    {
        const QDateTime at(QDate(2026, 12, 16), QTime(4, 5, 6, 7));
        QCOMPARE(StickerExportController::DragOutFileName(at), u"Sticker_20261216_040506_007.png"_qs);

        const QPointer<StickerWindow> sticker = Open(Plain());
        QVERIFY(sticker);
        QDateTime now = at;
        StickerExportController::SetClock([&now] { return now; });
        const auto first = sticker->Export().CreateTemporaryExportFile();
        now = now.addMSecs(1);
        const auto second = sticker->Export().CreateTemporaryExportFile();
        QVERIFY(first && second);
        QVERIFY(*first != *second);
        QVERIFY(first->endsWith(u"/Tamrix/DragDrop/Sticker_20261216_040506_007.png"_qs));
        QCOMPARE(QImage(*first).size(), QSize(80, 40));

        struct stat info
        {};
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(*first).absolutePath()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0700u);
        QCOMPARE(info.st_uid, ::getuid());
        QFile::remove(*first);
        QFile::remove(*second);
    }

    void cleanUpRemovesOnlyFilesOlderThanADay_data()
    {
        QTest::addColumn<int>("hoursOld");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kept");
        QTest::newRow("25 h") << 25 << u"Sticker_old.png"_qs << false;
        QTest::newRow("23 h") << 23 << u"Sticker_recent.png"_qs << true;
        QTest::newRow("other name, 25 h") << 25 << u"notes.png"_qs << true;
    }
    void cleanUpRemovesOnlyFilesOlderThanADay()
    {
        QFETCH(int, hoursOld);
        QFETCH(QString, name);
        QFETCH(bool, kept);
        QTemporaryDir folder;
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
        const QString path = folder.filePath(name);
        Touch(path, now.addSecs(-3600 * hoursOld));
        StickerExportController::CleanOldDragDropTempFiles(folder.path(), now);
        QCOMPARE(QFileInfo::exists(path), kept);
    }

    void marksBurnIntoTheExportOnly()
    {
        const QPointer<StickerWindow> sticker = Open(Plain());
        QVERIFY(sticker);
        auto& selection = sticker->TextSelection();
        selection.Words().SetRegions(TwoCharacters());
        QCOMPARE(selection.Marks().ApplyWordMark(u"hl"_qs, {0, 1}, selection.Words()),
                 Ostrane::Windows::StickerTextMarks::Toggle::Added);

        const LogWatch log;
        const StickerExportController::Export exported = sticker->Export().BuildExportPicture();
        QVERIFY(!exported.Annotated);
        QVERIFY(exported.Picture.pixel(20, 20) != Paper);
        QCOMPARE(exported.Picture.pixel(50, 20), Paper);
        QCOMPARE(sticker->Image().pixel(20, 20), Paper);
        QVERIFY(log.Contains(u"INFO"_qs, u"StickerWindow: 已把 1 段划词装饰烘进导出位图"_qs));

        sticker->OnCopyImageClick();
        QTRY_VERIFY(log.Contains(u"INFO"_qs, u"StickerWindow: 贴图已复制到剪贴板"_qs));
        const QImage copied = Ostrane::Core::ClipboardService::TryGetImage();
        QCOMPARE(copied.size(), QSize(80, 40));
        QVERIFY(copied.pixel(20, 20) != Paper);
        QCOMPARE(sticker->Image().pixel(20, 20), Paper);
    }

    void saveGoesThroughThePicker_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << u"a.png"_qs << QByteArray("png");
        QTest::newRow("jpeg flattens onto white") << u"a.jpg"_qs << QByteArray("jpeg");
        QTest::newRow("cancelled") << QString() << QByteArray();
    }
    void saveGoesThroughThePicker()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QTemporaryDir folder;
        const QString path = name.isEmpty() ? QString() : folder.filePath(name);
        QString title, suggested;
        StickerExportController::SetFilePicker([&](QWidget*, const QString& t, const QString& s, const QString&,
                                                   const StickerExportController::ChosenPath& chosen) {
            title = t;
            suggested = s;
            if (!path.isEmpty())
                chosen(path);
        });
        const QPointer<StickerWindow> sticker = Open(Plain(qRgba(0, 0, 0, 0)));
        QVERIFY(sticker);
        const LogWatch log;
        sticker->OnSaveImageClick();
        QCOMPARE(title, u"另存为贴图"_qs);
        QVERIFY(QRegularExpression(u"^Sticker_\\d{8}_\\d{6}\\.png$"_qs).match(suggested).hasMatch());
        if (name.isEmpty()) {
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 0);
            QVERIFY(!log.Contains(QString(), u"StickerWindow: 贴图已另存为"_qs));
            return;
        }
        // Written on the pool: the line comes once the file is complete.
        QTRY_VERIFY(log.Contains(u"INFO"_qs, u"StickerWindow: 贴图已另存为 "_qs));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);
        QImage written(path, format.constData());
        QCOMPARE(written.size(), QSize(80, 40));
        if (format == "jpeg")
            QVERIFY(qRed(written.pixel(5, 5)) > 240);
    }

    // The sticker deletes itself on close; its open save dialog goes with
    // it, and the save it was asked for is cancelled.
    void closingDuringTheSaveDialogCancels()
    {
        StickerExportController::SetFilePicker({});
        const QPointer<StickerWindow> sticker = Open(Plain());
        QVERIFY(sticker);
        const LogWatch log;
        QTest::keyClick(sticker.data(), Qt::Key_S, Qt::ControlModifier);
        QPointer<QFileDialog> dialog;
        QTRY_VERIFY((dialog = sticker->findChild<QFileDialog*>()) && dialog->isVisible());
        QVERIFY(sticker->close());
        QTRY_VERIFY(!sticker);
        QTRY_VERIFY(!dialog);
        QVERIFY(!log.Contains(QString(), u"StickerWindow: 贴图已另存为"_qs));
        QVERIFY(!log.Contains(u"ERROR"_qs, QString()));
    }
};

QTEST_MAIN(tst_StickerExportController)
#include "tst_StickerExportController.moc"
