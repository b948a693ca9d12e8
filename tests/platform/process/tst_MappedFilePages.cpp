#include "platform/process/MappedFilePages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mman.h>

using Ostrane::Platform::MappedFilePages;

namespace {

constexpr qint64 FileBytes = 8 << 20;

// Resident bytes of the mapping that starts at this address.
qint64 ResidentBytesAt(const void* start)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = QByteArray::number(quintptr(start), 16) + '-';
    bool inMapping = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        // A mapping's own line begins with its range; its fields with "Name:".
        if (!line.left(line.indexOf(' ')).endsWith(':'))
            inMapping = line.startsWith(head);
        else if (inMapping && line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// A file mapped and read through, as a loaded library's code is.
class MappedFile
{
public:
    MappedFile(const QString& path, int protection)
        : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return;
        void* address = ::mmap(nullptr, FileBytes, protection, MAP_PRIVATE, m_file.handle(), 0);
        if (address == MAP_FAILED)
            return;
        m_address = static_cast<const char*>(address);
        for (qint64 offset = 0; offset < FileBytes; offset += 4096)
            m_sum += m_address[offset];
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile()
    {
        if (m_address)
            ::munmap(const_cast<char*>(m_address), FileBytes);
    }

    const char* Address() const { return m_address; }
    QByteArray Bytes() const { return QByteArray(m_address, FileBytes); }

private:
    QFile m_file;
    const char* m_address = nullptr;
    int m_sum = 0;
};

} // namespace

class tst_MappedFilePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pagesOutReadOnlyMappingsOfTheFile_data();
    void pagesOutReadOnlyMappingsOfTheFile();
    void aFileNotMappedHereIsNothing();

private:
    // In the build tree, on disk: a memory-backed temporary folder keeps its
    // pages whatever the advice.
    QTemporaryDir m_folder{QDir::currentPath() + QStringLiteral("/mapped-pages-XXXXXX")};
    QString m_path;
    QByteArray m_content;
};

void tst_MappedFilePages::initTestCase()
{
    void* probe = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(probe != MAP_FAILED);
    const bool kernelPagesOut = ::madvise(probe, 4096, MADV_PAGEOUT) == 0;
    ::munmap(probe, 4096);
    if (!kernelPagesOut)
        QSKIP("this kernel does not page out on request (Linux 5.4 and later do)");
    QVERIFY(m_folder.isValid());
    m_path = m_folder.filePath(QStringLiteral("library.so.1.2"));
    m_content.resize(FileBytes);
    for (qint64 i = 0; i < FileBytes; ++i)
        m_content[i] = char(i * 7 + i / 4096);
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(m_content), FileBytes);
    file.close();
    QVERIFY(QFile::link(m_path, m_folder.filePath(QStringLiteral("library.so.1"))));
}

void tst_MappedFilePages::pagesOutReadOnlyMappingsOfTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("protection");
    QTest::addColumn<bool>("pagedOut");

    QTest::newRow("read-only") << QStringLiteral("library.so.1.2") << PROT_READ << true;
    QTest::newRow("code") << QStringLiteral("library.so.1.2") << (PROT_READ | PROT_EXEC) << true;
    QTest::newRow("through its link") << QStringLiteral("library.so.1") << PROT_READ << true;
    QTest::newRow("writable stays") << QStringLiteral("library.so.1.2") << (PROT_READ | PROT_WRITE) << false;
}

void tst_MappedFilePages::pagesOutReadOnlyMappingsOfTheFile()
{
    QFETCH(QString, name);
    QFETCH(int, protection);
    QFETCH(bool, pagedOut);
    const MappedFile mapped(m_path, protection);
    QVERIFY(mapped.Address());
    QVERIFY(ResidentBytesAt(mapped.Address()) >= FileBytes / 2);

    QCOMPARE(MappedFilePages::PageOut(m_folder.filePath(name)), pagedOut ? FileBytes : 0);
    if (pagedOut)
        QVERIFY2(ResidentBytesAt(mapped.Address()) < FileBytes / 4,
                 qPrintable(QString::number(ResidentBytesAt(mapped.Address()))));
    else
        QVERIFY(ResidentBytesAt(mapped.Address()) >= FileBytes / 2);
    // Read again from the file, unchanged.
    QCOMPARE(mapped.Bytes(), m_content);
}

void tst_MappedFilePages::aFileNotMappedHereIsNothing()
{
    QCOMPARE(MappedFilePages::PageOut(m_path), 0);
    QCOMPARE(MappedFilePages::PageOut(m_folder.filePath(QStringLiteral("missing.so"))), 0);
}

QTEST_GUILESS_MAIN(tst_MappedFilePages)
#include "tst_MappedFilePages.moc"
