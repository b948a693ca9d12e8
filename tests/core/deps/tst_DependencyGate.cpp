#include "core/deps/DependencyGate.h"
#include "support/ComponentStaging.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>

using Ostrane::Core::DependencyGate;

namespace {

QString MattingFolder()
{
    return Tamrix::Test::StagedPackageDir(u"matting"_qs);
}

void Touch(const QString& name)
{
    QFile file(QDir(MattingFolder()).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("model");
    file.close();
    QVERIFY(Tamrix::Test::StageComponent(u"matting"_qs));
}

bool Ensure(const QString& id)
{
    return QCoro::waitFor(DependencyGate::EnsureAsync(id));
}

} // namespace

class tst_DependencyGate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mattingNeedsBothModels_data();
    void mattingNeedsBothModels();

private:
    QStringList m_notices;
};

void tst_DependencyGate::init()
{
    QDir(MattingFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(MattingFolder()));
    QVERIFY(Tamrix::Test::StageComponent(u"matting"_qs));
    m_notices.clear();
    DependencyGate::SetNoticeSink([this](const QString& text) { m_notices.append(text); });
}

void tst_DependencyGate::cleanup()
{
    DependencyGate::SetNoticeSink({});
}

void tst_DependencyGate::mattingNeedsBothModels_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("ready");
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("portrait only") << QStringList{u"modnet.onnx"_qs} << false;
    QTest::newRow("general only") << QStringList{u"u2netp.onnx"_qs} << false;
    QTest::newRow("another file only") << QStringList{u"readme.txt"_qs} << false;
    QTest::newRow("both") << QStringList{u"modnet.onnx"_qs, u"u2netp.onnx"_qs} << true;
}

void tst_DependencyGate::mattingNeedsBothModels()
{
    QFETCH(QStringList, files);
    QFETCH(bool, ready);
    for (const QString& file : files)
        Touch(file);
    QCOMPARE(Ensure(u"matting"_qs), ready);
    // A missing component is said to the user once per request, never a ready one.
    QCOMPARE(m_notices, ready ? QStringList{} : QStringList{u"组件「matting」尚未安装，暂不可用"_qs});
}

QTEST_GUILESS_MAIN(tst_DependencyGate)
#include "tst_DependencyGate.moc"
