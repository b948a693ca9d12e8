#include "core/settings/SecretProtector.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Ostrane::Core::SecretProtector;
using Status = SecretProtector::OpenStatus;

namespace {

unsigned ModeOf(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 01000;
}

} // namespace

class tst_SecretProtector : public QObject
{
    Q_OBJECT

private slots:
    void keyIsPerUserAndPrivate();
    void roundTripAndFreshTextEachTime();
    void foreignOrDamagedValuesAreUnreadable_data();
    void foreignOrDamagedValuesAreUnreadable();
    void unreadableKeyKeepsValues();
    void existingKeyIsNeverReplaced();

private:
    QTemporaryDir m_dir{Tamrix::Test::ScratchPath(u"secret-XXXXXX"_qs)};
};

void tst_SecretProtector::keyIsPerUserAndPrivate()
{
    QVERIFY(SecretProtector::DefaultKeyPath().endsWith(u"/data/Tamrix/secret.key"_qs));
    const QString key = m_dir.filePath(u"fresh/Tamrix/secret.key"_qs);
    SecretProtector(key).Protect(u"s"_qs);
    QCOMPARE(ModeOf(key), 0600u);
    QCOMPARE(ModeOf(QFileInfo(key).absolutePath()), 0700u);
    QCOMPARE(QFileInfo(key).size(), 32);
    QVERIFY(QDir(QFileInfo(key).absolutePath()).entryList(QDir::Files).size() == 1); // no temporary left
}

void tst_SecretProtector::roundTripAndFreshTextEachTime()
{
    const SecretProtector protector(m_dir.filePath(u"rt/secret.key"_qs));
    const QString secret = u"sk-测试-\u00e9"_qs;
    const QString first = protector.Protect(secret);
    const QString second = protector.Protect(secret);
    QVERIFY(first.startsWith(u"dp:"_qs));
    QVERIFY(first != second);
    QVERIFY(!first.contains(u"sk-"_qs));
    for (const QString& stored : {first, second}) {
        const auto opened = protector.Open(stored);
        QCOMPARE(opened.Status, Status::Opened);
        QCOMPARE(opened.Text, secret);
    }
}

void tst_SecretProtector::foreignOrDamagedValuesAreUnreadable_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("wholeForm");
    const QString foreign = SecretProtector(m_dir.filePath(u"other/secret.key"_qs)).Protect(u"theirs"_qs);
    QTest::newRow("another user's key") << foreign << true;
    QString tampered = foreign;
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == u'A' ? u'B' : u'A';
    QTest::newRow("tampered") << tampered << true;
    QTest::newRow("not base64") << u"dp:***"_qs << false;
    QTest::newRow("too short") << u"dp:AQID"_qs << false;
    QTest::newRow("empty blob") << u"dp:"_qs << false;
    QTest::newRow("plain text after the prefix") << u"dp:hunter2"_qs << false;
}

void tst_SecretProtector::foreignOrDamagedValuesAreUnreadable()
{
    QFETCH(QString, stored);
    const SecretProtector mine(m_dir.filePath(u"mine/secret.key"_qs));
    mine.Protect(u"creates my key"_qs);
    const auto opened = mine.Open(stored);
    QCOMPARE(opened.Status, Status::Unreadable);
    QFETCH(bool, wholeForm);
    QCOMPARE(SecretProtector::IsProtectedBlob(stored), wholeForm);
    QVERIFY(opened.Text.isEmpty());
    // Without any key at all the value cannot be opened either.
    QCOMPARE(SecretProtector(m_dir.filePath(u"nokey/secret.key"_qs)).Open(stored).Status, Status::Unreadable);
}

void tst_SecretProtector::unreadableKeyKeepsValues()
{
    const QString key = m_dir.filePath(u"broken/secret.key"_qs);
    const QString stored = SecretProtector(key).Protect(u"mine"_qs);
    QVERIFY(QFile::remove(key));
    QVERIFY(QDir().mkpath(key)); // a key that exists but cannot be read
    const SecretProtector protector(key);
    QCOMPARE(protector.Open(stored).Status, Status::KeyUnavailable);
    QVERIFY_THROWS_EXCEPTION(std::system_error, protector.Protect(u"new"_qs));
}

void tst_SecretProtector::existingKeyIsNeverReplaced()
{
    const QString key = m_dir.filePath(u"keep/secret.key"_qs);
    const QString stored = SecretProtector(key).Protect(u"mine"_qs);
    QFile file(key);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    SecretProtector(key).Protect(u"again"_qs);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(SecretProtector(key).Open(stored).Text, u"mine"_qs);
}

QTEST_GUILESS_MAIN(tst_SecretProtector)
#include "tst_SecretProtector.moc"
