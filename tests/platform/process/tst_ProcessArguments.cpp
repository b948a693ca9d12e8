#include "platform/process/ProcessArguments.h"

#include "platform/process/BoundedRun.h"

#include "support/FfmpegFixtures.h"
#include "support/TestSupport.h"

#include <QTest>

using Ostrane::Platform::BoundedRun;
using Ostrane::Platform::ProcessArguments;

class tst_ProcessArguments : public QObject
{
    Q_OBJECT

private slots:
    void eachArgumentReachesTheChildUnchanged_data();
    void eachArgumentReachesTheChildUnchanged();
};

void tst_ProcessArguments::eachArgumentReachesTheChildUnchanged_data()
{
    QTest::addColumn<QString>("awkward");
    QTest::newRow("spaces") << QStringLiteral("/tmp/my clips/a b.ts");
    QTest::newRow("double quotes") << QStringLiteral(R"(/tmp/say "hi".ts)");
    QTest::newRow("apostrophe") << QStringLiteral("/tmp/O'Brien/it's.ts");
    QTest::newRow("backslashes") << QStringLiteral(R"(/tmp/a\b\\c.ts)");
    QTest::newRow("leading dash") << QStringLiteral("-y; rm -rf x");
    QTest::newRow("shell syntax") << QStringLiteral("$(touch pwned) `id` | > *");
    QTest::newRow("non-ASCII") << QStringLiteral("/tmp/录屏 ✓.ts");
}

void tst_ProcessArguments::eachArgumentReachesTheChildUnchanged()
{
    QFETCH(QString, awkward);
    // The fake prints each argument it got, ended by a NUL byte.
    const QString fake =
        Tamrix::Test::WriteScript(Tamrix::Test::ScratchPath(u"print-args"_qs), QStringLiteral(R"(printf '%s\0' "$@")"));
    ProcessArguments arguments;
    arguments.Add({u"-hide_banner"_qs, u"-i"_qs}).AddQuoted(awkward).Add(u"-y"_qs).Add(awkward);

    const BoundedRun::Result run = BoundedRun::Run(fake, arguments, 30000);
    QCOMPARE(run.Kind, BoundedRun::Outcome::Exited);
    QStringList received = QString::fromUtf8(run.StdOut).split(QChar(0));
    QCOMPARE(received.takeLast(), QString());
    QCOMPARE(received, (QStringList{u"-hide_banner"_qs, u"-i"_qs, awkward, u"-y"_qs, awkward}));
    QCOMPARE(arguments.Text(), u"-hide_banner -i \""_qs + awkward + u"\" -y "_qs + awkward);
    QVERIFY(!QFile::exists(Tamrix::Test::ScratchPath(u"pwned"_qs)));
}

QTEST_GUILESS_MAIN(tst_ProcessArguments)
#include "tst_ProcessArguments.moc"
