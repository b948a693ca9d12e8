#include "core/settings/AppSettings.h"
#include "services/capture/DirectSaveName.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

using Ostrane::Services::DirectSaveName;

class tst_DirectSaveName : public QObject
{
    Q_OBJECT

private slots:
    void fileName_data();
    void fileName();
    void blankFolderFallsBackToTheDefault();
    void existingNamesGetANumber();
};

void tst_DirectSaveName::fileName_data()
{
    QTest::addColumn<QString>("fileNameTemplate");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default template") << u"Screenshot_{yyyyMMdd_HHmmss}"_qs << u"Screenshot_20261215_213007.png"_qs;
    QTest::newRow("every placeholder") << u"{yyyyMMdd_HHmmss}-{yyyyMMdd_HHmmss}"_qs
                                       << u"20261215_213007-20261215_213007.png"_qs;
    QTest::newRow("other braces stay") << u"shot_{HH}"_qs << u"shot_{HH}.png"_qs;
    QTest::newRow("parent folders") << u"../../.ssh/x"_qs << u".sshx.png"_qs;
    QTest::newRow("absolute path") << u"/etc/cron.d/job"_qs << u"etccron.djob.png"_qs;
    QTest::newRow("backslashes") << u"..\\..\\x"_qs << u"x.png"_qs;
    QTest::newRow("dots that join") << u"a...b"_qs << u"a.b.png"_qs;
    QTest::newRow("only dots") << u"...."_qs << u"Screenshot_20261215_213007.png"_qs;
    QTest::newRow("only separators") << u"/\\/"_qs << u"Screenshot_20261215_213007.png"_qs;
    QTest::newRow("blank") << u"  "_qs << u"Screenshot_20261215_213007.png"_qs;
    QTest::newRow("empty") << QString() << u"Screenshot_20261215_213007.png"_qs;
}

void tst_DirectSaveName::fileName()
{
    QFETCH(QString, fileNameTemplate);
    QFETCH(QString, expected);
    const QDateTime time(QDate(2026, 12, 15), QTime(21, 30, 7));
    QCOMPARE(DirectSaveName::FileName(fileNameTemplate, time), expected);
}

void tst_DirectSaveName::blankFolderFallsBackToTheDefault()
{
    QCOMPARE(DirectSaveName::Folder(u" "_qs), Ostrane::Core::AppSettings().SaveDirectory);
    QCOMPARE(DirectSaveName::Folder(QString()), Ostrane::Core::AppSettings().SaveDirectory);
    QCOMPARE(DirectSaveName::Folder(u"/data/shots"_qs), u"/data/shots"_qs);
}

void tst_DirectSaveName::existingNamesGetANumber()
{
    const QString folder = Tamrix::Test::ScratchPath(u"names"_qs);
    QVERIFY(QDir().mkpath(folder));
    const auto touch = [&folder](const QString& name) {
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    };
    QCOMPARE(DirectSaveName::UniquePath(folder, u"a.png"_qs), folder + u"/a.png"_qs);
    touch(u"a.png"_qs);
    QCOMPARE(DirectSaveName::UniquePath(folder, u"a.png"_qs), folder + u"/a_1.png"_qs);
    touch(u"a_1.png"_qs);
    touch(u"a_2.png"_qs);
    QCOMPARE(DirectSaveName::UniquePath(folder, u"a.png"_qs), folder + u"/a_3.png"_qs);
    touch(u"b.c.png"_qs);
    QCOMPARE(DirectSaveName::UniquePath(folder, u"b.c.png"_qs), folder + u"/b.c_1.png"_qs);
}

QTEST_GUILESS_MAIN(tst_DirectSaveName)
#include "tst_DirectSaveName.moc"
