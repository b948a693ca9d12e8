#include "platform/filesystem/FolderChangeWatcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <system_error>

using Ostrane::Platform::FolderChangeWatcher;

namespace {

bool Write(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_FolderChangeWatcher : public QObject
{
    Q_OBJECT

private slots:
    void namesEveryKindOfChange();
    void aMissingFolderCannotBeWatched();
};

void tst_FolderChangeWatcher::namesEveryKindOfChange()
{
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(folder.filePath(u"sub"_qs)));
    QVERIFY(Write(folder.filePath(u"old.ini"_qs), "x"));
    QStringList names;
    FolderChangeWatcher watcher(
        folder.path(), [&](const QString& name) { names.append(name); }, [] {});

    QVERIFY(Write(folder.filePath(u"settings.ini.new"_qs), "a=1\n"));
    QVERIFY(QFile::rename(folder.filePath(u"settings.ini.new"_qs), folder.filePath(u"settings.ini"_qs)));
    // An append in place closes a written file too.
    QVERIFY(Write(folder.filePath(u"settings.ini"_qs), "b=2\n", QIODevice::Append));
    QVERIFY(QFile::remove(folder.filePath(u"old.ini"_qs)));
    QVERIFY(Write(folder.filePath(u"sub/inner.ini"_qs), "y"));
    QVERIFY(Write(folder.filePath(u"last.ini"_qs), "z"));

    QVERIFY(QTest::qWaitFor([&] { return names.contains(u"last.ini"_qs); }, 20000));
    const QStringList expected{u"settings.ini.new"_qs, u"settings.ini.new"_qs, u"settings.ini.new"_qs,
                               u"settings.ini"_qs,     u"settings.ini"_qs,     u"old.ini"_qs,
                               u"last.ini"_qs,         u"last.ini"_qs};
    QCOMPARE(names, expected);
}

void tst_FolderChangeWatcher::aMissingFolderCannotBeWatched()
{
    QTemporaryDir folder;
    std::unique_ptr<FolderChangeWatcher> watcher;
    QVERIFY_THROWS_EXCEPTION(std::system_error, watcher = std::make_unique<FolderChangeWatcher>(
                                                    folder.filePath(u"missing"_qs), [](const QString&) {}, [] {}));
}

QTEST_GUILESS_MAIN(tst_FolderChangeWatcher)
#include "tst_FolderChangeWatcher.moc"
