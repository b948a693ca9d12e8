#include "base/util/PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Ostrane::Core::PrivateTempFolder;

class tst_PrivateTempFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void foldersAreOursAlone();
    void aLinkInItsPlaceIsRefused();
    void parentStepsAreRefused();

private:
    QTemporaryDir m_tmp;
    QByteArray m_oldTmp;
};

void tst_PrivateTempFolder::init()
{
    QVERIFY(m_tmp.isValid());
    m_oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
}

void tst_PrivateTempFolder::cleanup()
{
    qputenv("TMPDIR", m_oldTmp);
}

void tst_PrivateTempFolder::foldersAreOursAlone()
{
    // A folder left open to others is closed again.
    const QString expected = m_tmp.path() + QStringLiteral("/Tamrix-") + QString::number(::geteuid());
    QVERIFY(QDir().mkpath(expected));
    ::chmod(QFile::encodeName(expected).constData(), 0777);
    QCOMPARE(PrivateTempFolder::Path(), expected);
    const QString sub = PrivateTempFolder::Subfolder(QStringLiteral("Tamrix/DragDrop"));
    QCOMPARE(sub, expected + QStringLiteral("/Tamrix/DragDrop"));
    for (const QString& path : QStringList{expected, expected + QStringLiteral("/Tamrix"), sub}) {
        struct stat info
        {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
    }
}

void tst_PrivateTempFolder::aLinkInItsPlaceIsRefused()
{
    QTemporaryDir elsewhere;
    const QString expected = m_tmp.path() + QStringLiteral("/Tamrix-") + QString::number(::geteuid());
    QDir(expected).removeRecursively();
    QVERIFY(QFile::link(elsewhere.path(), expected));
    QVERIFY(PrivateTempFolder::Path().isEmpty());
    QVERIFY(PrivateTempFolder::Subfolder(QStringLiteral("Tamrix")).isEmpty());
}

void tst_PrivateTempFolder::parentStepsAreRefused()
{
    QVERIFY(PrivateTempFolder::Subfolder(QStringLiteral("../escape")).isEmpty());
    QVERIFY(!QFileInfo::exists(m_tmp.path() + QStringLiteral("/escape")));
}

QTEST_GUILESS_MAIN(tst_PrivateTempFolder)
#include "tst_PrivateTempFolder.moc"
