#include "core/capture/ocr/OcrDictionary.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using Ostrane::Core::Capture::OcrDictionary;
using Tamrix::Test::LogWatch;

namespace {

bool Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

const QByteArray Yml = "Global:\n"
                       "  model_name: rec\n"
                       "PostProcess:\n"
                       "  name: CTCLabelDecode\n"
                       "  character_dict:\n"
                       "  - a\n"
                       "\n"
                       "  - ' '\n"
                       "  - ''''\n"
                       "  - \"b\"\n"
                       "  - '\r\n"
                       "  -x\n"
                       "  - \xE4\xB8\xAD\n"
                       "  model: next\n"
                       "  - after\n";

} // namespace

class tst_OcrDictionary : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void linesAreEntriesAsWritten();
    void fallsBackToTheModelDescription_data();
    void fallsBackToTheModelDescription();
    void quotes_data();
    void quotes();
    void noSourceAtAll();

private:
    QTemporaryDir m_folder;
};

void tst_OcrDictionary::init()
{
    QFile::remove(OcrDictionary::LegacyInferenceYmlPath());
}

void tst_OcrDictionary::linesAreEntriesAsWritten()
{
    const QString path = m_folder.filePath(u"keys.txt"_qs);
    QVERIFY(Write(path, "a\n \n\n\xE4\xB8\xAD\r\nlast"));
    const LogWatch log;
    QCOMPARE(OcrDictionary::LoadDictionary(path), (QStringList{u"a"_qs, u" "_qs, u"中"_qs, u"last"_qs}));
    QVERIFY(log.Messages(u"WARN"_qs).isEmpty());
}

void tst_OcrDictionary::fallsBackToTheModelDescription_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("warning");
    QTest::newRow("empty lines only") << true << u"字典文件为空，回退到 inference.yml 提取"_qs;
    QTest::newRow("missing") << false << u"字典文件不存在: "_qs;
}

void tst_OcrDictionary::fallsBackToTheModelDescription()
{
    QFETCH(bool, exists);
    QFETCH(QString, warning);
    const QString path = m_folder.filePath(u"empty.txt"_qs);
    QFile::remove(path);
    if (exists)
        QVERIFY(Write(path, "\n\n\r\n"));
    QVERIFY(Write(OcrDictionary::LegacyInferenceYmlPath(), Yml));
    QVERIFY(OcrDictionary::LegacyInferenceYmlPath().endsWith(u"/Tamrix/ocr/inference.yml"_qs));
    QVERIFY(OcrDictionary::LegacyInferenceYmlPath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));

    const LogWatch log;
    const QStringList entries = OcrDictionary::LoadDictionary(path);
    QCOMPARE(entries.size(), 6);
    QCOMPARE(entries.first(), u"a"_qs);
    QCOMPARE(entries.last(), u"中"_qs);
    QVERIFY2(log.Contains(u"WARN"_qs, warning), qPrintable(log.Lines().join(u'\n')));
}

void tst_OcrDictionary::quotes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("entry");
    QTest::newRow("a space in single quotes") << u"- ' '"_qs << u" "_qs;
    QTest::newRow("four single quotes") << u"- ''''"_qs << u"'"_qs;
    QTest::newRow("a letter in double quotes") << u"- \"b\""_qs << u"b"_qs;
    QTest::newRow("one single quote alone") << u"- '"_qs << u"'"_qs;
    QTest::newRow("doubled quotes inside") << u"- 'it''s'"_qs << u"it's"_qs;
    QTest::newRow("plain") << u"- x"_qs << u"x"_qs;
}

void tst_OcrDictionary::quotes()
{
    QFETCH(QString, line);
    QFETCH(QString, entry);
    QCOMPARE(OcrDictionary::ParseInferenceYml(u"character_dict:\r\n    "_qs + line + u"\r\n"_qs), QStringList{entry});
}

void tst_OcrDictionary::noSourceAtAll()
{
    const LogWatch log;
    QVERIFY(OcrDictionary::LoadDictionary(m_folder.filePath(u"none.txt"_qs)).isEmpty());
    QVERIFY(log.Contains(u"ERROR"_qs, u"无法找到 inference.yml"_qs));
}

QTEST_GUILESS_MAIN(tst_OcrDictionary)
#include "tst_OcrDictionary.moc"
