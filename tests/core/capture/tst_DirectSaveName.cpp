#include "core/capture/DirectSaveName.h"
#include "core/settings/AppSettings.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using Ostrane::Core::DirectSaveName;

class tst_DirectSaveName : public QObject
{
    Q_OBJECT

private slots:
    void fileName_data();
    void fileName();
    void blankFolderFallsBackToTheDefault();
    void existingNamesGetANumber();
    void longNamesAreCreatedWithTheirNumbers();
    void claimedNamesAreNeverShared();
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
    // 255 bytes less the ".png" and room for "_N".
    QTest::newRow("long ASCII") << QString(300, u'a') << QString(246, u'a') + u".png"_qs;
    QTest::newRow("long, three bytes a character") << QString(300, u'截') << QString(82, u'截') + u".png"_qs;
    QTest::newRow("surrogate pairs stay whole") << u"😀"_qs.repeated(100) << u"😀"_qs.repeated(61) + u".png"_qs;
    QTest::newRow("accents stay on their letters")
        << u"e\u0301"_qs.repeated(100) << u"e\u0301"_qs.repeated(82) + u".png"_qs;
    QTest::newRow("time stamp expanded before the cut")
        << QString(240, u'b') + u"{yyyyMMdd_HHmmss}"_qs << QString(240, u'b') + u"202612.png"_qs;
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

void tst_DirectSaveName::longNamesAreCreatedWithTheirNumbers()
{
    const QString folder = Tamrix::Test::ScratchPath(u"long-names"_qs);
    QVERIFY(QDir().mkpath(folder));
    const QString name = DirectSaveName::FileName(QString(300, u'长'), QDateTime::currentDateTime());
    for (int round = 0; round < 3; ++round) {
        const QString path = DirectSaveName::UniquePath(folder, name);
        QVERIFY2(QFileInfo(path).fileName().toUtf8().size() <= DirectSaveName::MaxNameBytes, qPrintable(path));
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
    // A number too long for the room kept still fits: the stem gives way.
    const QString crowded = DirectSaveName::FitName(QString(300, u'x'), u"_123456789.png"_qs);
    QCOMPARE(crowded.toUtf8().size(), DirectSaveName::MaxNameBytes);
    QVERIFY(crowded.endsWith(u"x_123456789.png"_qs));
}

void tst_DirectSaveName::claimedNamesAreNeverShared()
{
    const QString folder = Tamrix::Test::ScratchPath(u"claims"_qs);
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    // Both writers found "wf.txt" free; the second claim takes the next number.
    const QString free = DirectSaveName::UniquePath(folder, u"wf.txt"_qs);
    QCOMPARE(DirectSaveName::ClaimUniquePath(folder, QFileInfo(free).fileName()), folder + u"/wf.txt"_qs);
    QCOMPARE(DirectSaveName::ClaimUniquePath(folder, QFileInfo(free).fileName()), folder + u"/wf_1.txt"_qs);
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList({u"wf.txt"_qs, u"wf_1.txt"_qs}));
    // A folder that cannot take the file fails instead of counting on.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             DirectSaveName::ClaimUniquePath(folder + u"/missing"_qs, u"wf.txt"_qs));
}

QTEST_GUILESS_MAIN(tst_DirectSaveName)
#include "tst_DirectSaveName.moc"
