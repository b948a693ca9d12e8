#include "core/onnx/OnnxSession.h"
#include "support/ComponentStaging.h"
#include "support/MattingModels.h"

#include <QDir>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Ostrane::Core::Onnx;

class tst_OnnxRuntime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadFailuresNameThePath_data();
    void loadFailuresNameThePath();
    void defaultLibraryPathComesFromAComponent_data();
    void defaultLibraryPathComesFromAComponent();
    void sharedLibraryLoads();
    void runsAModel();
    void sessionFailuresNameTheCall();
    void codeLeavesMemoryOnlyWhileNoSessionIsOpen();
    void outputOfTheWrongSizeIsRefused();

private:
    QTemporaryDir m_models;
};

void tst_OnnxRuntime::initTestCase()
{
    QVERIFY(Tamrix::Test::MakeMattingModels(m_models.path()));
}

void tst_OnnxRuntime::loadFailuresNameThePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << u"/nonexistent/libonnxruntime.so.1"_qs << u"库文件不存在"_qs;
    QTest::newRow("not a library") << QString() << u"无法加载"_qs;
    QTest::newRow("no engine inside") << u"/lib/x86_64-linux-gnu/libz.so.1"_qs << u"缺少 OrtGetApiBase"_qs;
}

void tst_OnnxRuntime::loadFailuresNameThePath()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    if (path.isEmpty())
        path = m_models.filePath(u"corrupt.onnx"_qs);
    try {
        OnnxRuntime::Load(path);
        QFAIL("loaded");
    } catch (const OnnxRuntimeError& error) {
        const QString text = QString::fromUtf8(error.what());
        QVERIFY2(text.contains(path) && text.contains(reason), qPrintable(text));
    }
}

void tst_OnnxRuntime::defaultLibraryPathComesFromAComponent_data()
{
    QTest::addColumn<QStringList>("staged");
    QTest::addColumn<QString>("owner");
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("matting") << QStringList{u"matting"_qs} << u"matting"_qs;
    QTest::newRow("ocr") << QStringList{u"ocr"_qs} << u"ocr"_qs;
    QTest::newRow("both") << QStringList{u"matting"_qs, u"ocr"_qs} << u"ocr"_qs;
}

void tst_OnnxRuntime::defaultLibraryPathComesFromAComponent()
{
    QFETCH(QStringList, staged);
    QFETCH(QString, owner);
    for (const QString& id : {u"ocr"_qs, u"matting"_qs}) {
        QVERIFY(QDir(Tamrix::Test::StagedPackageDir(id)).removeRecursively());
        QVERIFY(QDir().mkpath(Tamrix::Test::StagedPackageDir(id)));
        if (staged.contains(id))
            QVERIFY(Tamrix::Test::StageComponentFile(id, u"modnet.onnx"_qs, m_models.filePath(u"modnet.onnx"_qs)));
        else
            QVERIFY(Tamrix::Test::StageComponent(id));
    }
    const QString expected =
        owner.isEmpty() ? QString() : QDir(Tamrix::Test::StagedPackageDir(owner)).filePath(u"libonnxruntime.so.1"_qs);
    QCOMPARE(OnnxRuntime::DefaultLibraryPath(), expected);
}

void tst_OnnxRuntime::sharedLibraryLoads()
{
    QVERIFY(Tamrix::Test::StageComponentFile(u"matting"_qs, u"modnet.onnx"_qs, m_models.filePath(u"modnet.onnx"_qs)));
    const std::shared_ptr<OnnxRuntime> runtime = OnnxRuntime::Shared();
    QCOMPARE(runtime->Version(), u"1.30.0"_qs);
    QCOMPARE(OnnxRuntime::Shared(), runtime);
    QVERIFY(runtime->Env());
}

void tst_OnnxRuntime::runsAModel()
{
    // Every session option the service sets, the memory-pattern switch included.
    OnnxSession::Options options;
    options.IntraOpThreads = options.InterOpThreads = 2;
    options.CpuMemArena = false;
    options.MemPattern = false;
    const OnnxSession session(OnnxRuntime::Shared(), m_models.filePath(u"modnet.onnx"_qs), options);
    QCOMPARE(session.InputNames(), QList<QByteArray>{"input"});
    QCOMPARE(session.OutputNames(), QList<QByteArray>{"output"});
    // The declared output: [1, 1, H, W] with the symbolic sides dynamic.
    QCOMPARE(session.OutputShape(0), std::optional(std::vector<std::int64_t>{1, 1, -1, -1}));

    // Channel 0 of a 1x3x1x2 tensor is {-1, 1}; the model gives (c0 + 1) / 2.
    const OnnxTensor input =
        OnnxTensor::FromFloats(session.Runtime(), {-1.0f, 1.0f, 5.0f, 5.0f, 7.0f, 7.0f}, {1, 3, 1, 2});
    const std::vector<OnnxTensor> outputs = session.Run({{"input", &input}}, {"output"});
    QCOMPARE(outputs.size(), size_t(1));
    QCOMPARE(outputs.front().Shape(), (std::vector<std::int64_t>{1, 1, 1, 2}));
    const float* values = outputs.front().FloatData(2);
    QCOMPARE(values[0], 0.0f);
    QCOMPARE(values[1], 1.0f);
    QVERIFY(OnnxSession::TotalRunTime().count() > 0);
}

void tst_OnnxRuntime::sessionFailuresNameTheCall()
{
    for (const QString& name : {u"corrupt.onnx"_qs, u"absent.onnx"_qs}) {
        try {
            OnnxSession session(OnnxRuntime::Shared(), m_models.filePath(name), {});
            QFAIL("loaded");
        } catch (const OnnxRuntimeError& error) {
            const QString text = QString::fromUtf8(error.what());
            QVERIFY2(text.startsWith(u"ONNX Runtime CreateSession 失败（状态码 "_qs), qPrintable(text));
        }
    }
    // A wrong output name fails the run, and the engine's outputs are released.
    const OnnxSession session(OnnxRuntime::Shared(), m_models.filePath(u"modnet.onnx"_qs), {});
    const OnnxTensor input = OnnxTensor::FromFloats(session.Runtime(), std::vector<float>(12), {1, 3, 2, 2});
    QVERIFY_THROWS_EXCEPTION(OnnxRuntimeError, session.Run({{"input", &input}}, {"mask"}));
}

void tst_OnnxRuntime::codeLeavesMemoryOnlyWhileNoSessionIsOpen()
{
    const std::shared_ptr<OnnxRuntime> runtime = OnnxRuntime::Shared();
    const QString model = m_models.filePath(u"modnet.onnx"_qs);
    {
        const OnnxSession session(runtime, model, {});
        QCOMPARE(runtime->OpenSessions(), 1);
        QCOMPARE(OnnxRuntime::PageOutIdleCode(), 0);
    }
    QCOMPARE(runtime->OpenSessions(), 0);
    QVERIFY(OnnxRuntime::PageOutIdleCode() > 0);
    // The next session loads the code again from the file.
    const OnnxSession session(runtime, model, {});
    const OnnxTensor input = OnnxTensor::FromFloats(session.Runtime(), {1.0f, 1.0f, 1.0f}, {1, 3, 1, 1});
    QCOMPARE(session.Run({{"input", &input}}, {"output"}).front().Shape(), (std::vector<std::int64_t>{1, 1, 1, 1}));
}

void tst_OnnxRuntime::outputOfTheWrongSizeIsRefused()
{
    const OnnxSession session(OnnxRuntime::Shared(), m_models.filePath(u"modnet.onnx"_qs), {});
    const OnnxTensor input = OnnxTensor::FromFloats(session.Runtime(), std::vector<float>(12), {1, 3, 2, 2});
    const std::vector<OnnxTensor> outputs = session.Run({{"input", &input}}, {"output"});
    QVERIFY_THROWS_EXCEPTION(OnnxRuntimeError, outputs.front().FloatData(5));
    QVERIFY(outputs.front().FloatData(4));
}

QTEST_GUILESS_MAIN(tst_OnnxRuntime)
#include "tst_OnnxRuntime.moc"
