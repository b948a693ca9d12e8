#include "windows/sticker/StickerWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Ostrane::Windows::StickerWindow;

class tst_StickerWindowDragOut : public QObject
{
    Q_OBJECT

private slots:
    void filesOlderThanADayAreCleanedUp();
};

void tst_StickerWindowDragOut::filesOlderThanADayAreCleanedUp()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDateTime now = QDateTime::currentDateTime();
    const auto make = [&](const QString& name, int hoursAgo) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
        // Written out first: a later flush would stamp the time anew.
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(now.addSecs(-3600 * hoursAgo), QFileDevice::FileModificationTime));
    };
    make(u"Sticker_20260101_000000_000.png"_qs, 25);
    make(u"Sticker_20260101_000000_001.png"_qs, 23);
    make(u"Other.png"_qs, 48);
    QVERIFY(QDir(folder.path()).mkdir(u"Sticker_old.png.d"_qs));
    StickerWindow::CleanOldDragDropTempFiles(folder.path(), now);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{u"Other.png"_qs, u"Sticker_20260101_000000_001.png"_qs}));
}

QTEST_MAIN(tst_StickerWindowDragOut)
#include "tst_StickerWindowDragOut.moc"
