#include "UrlCatcher.h"
#include "support/TestSupport.h"
#include "windows/saved/FileManagerOpener.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTest>

using Ostrane::Windows::FileManagerOpener;

// The file manager's D-Bus service as a desktop provides it, on a connection
// of its own on the test's private bus.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> Calls;
    QStringList StartupIds;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Calls.append(uris);
        StartupIds.append(startupId);
    }
};

class tst_FileManagerOpener : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void asksTheFileManagerToSelectTheFile();
    void opensTheFolderWhenNoFileManagerAnswers();

private:
    QString MakeFile(const QString& relative);
};

void tst_FileManagerOpener::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test needs its private session bus");
}

QString tst_FileManagerOpener::MakeFile(const QString& relative)
{
    const QString path = Tamrix::Test::ScratchPath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}

void tst_FileManagerOpener::asksTheFileManagerToSelectTheFile()
{
    FakeFileManager fake;
    QDBusConnection service =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-file-manager"));
    QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake,
                                   QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    UrlCatcher catcher;
    // Characters a shell would act on travel as plain data.
    const QString file = MakeFile(QStringLiteral("shots/a b;$(touch x)'\"é.png"));
    FileManagerOpener::ShowItem(file, [](const QString& message) { QFAIL(qPrintable(message)); });
    QTRY_COMPARE(fake.Calls.size(), 1);
    QCOMPARE(fake.Calls[0].size(), 1);
    const QUrl uri(fake.Calls[0][0], QUrl::StrictMode);
    QVERIFY(uri.isValid());
    QCOMPARE(uri.scheme(), QStringLiteral("file"));
    QCOMPARE(uri.toLocalFile(), QFileInfo(file).absoluteFilePath());
    QCOMPARE(fake.StartupIds[0], QString());
    QVERIFY(catcher.Opened.isEmpty());

    service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
}

void tst_FileManagerOpener::opensTheFolderWhenNoFileManagerAnswers()
{
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.FileManager1")));
    UrlCatcher catcher;
    const QString file = MakeFile(QStringLiteral("fallback/a.png"));
    bool failed = false;
    FileManagerOpener::ShowItem(file, [&failed](const QString&) { failed = true; });
    QTRY_COMPARE(catcher.Opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(file).absolutePath())});
    QVERIFY(!failed);
}

QTEST_MAIN(tst_FileManagerOpener)
#include "tst_FileManagerOpener.moc"
