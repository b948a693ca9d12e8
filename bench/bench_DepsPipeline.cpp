// Downloads, checks and unpacks a generated 256 MiB stored package over
// loopback and compares the wall time with curl + sha256sum + unzip +
// sha256sum of the same files; compares the hashing speed with openssl speed;
// compares the progress card's first paint with a plain widget's.
#include "FirstPaintTiming.h"
#include "ProgramLook.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyManager.h"
#include "core/update/ReleaseChannel.h"
#include "support/LoopbackHttpServer.h"
#include "support/ZipFixtures.h"
#include "windows/deps/DepProgressWindow.h"

#include <QApplication>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace Ostrane;
using Tamrix::Test::LoopbackHttpServer;

namespace {

bool Run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    Tamrix::Bench::UseProgramLook();
    // The card as the gate opens it, against a plain widget of its size in turn.
    Tamrix::Bench::PrintFirstPaintAgainstPlain(
        {{"DepProgressWindow", [] { return std::make_unique<Windows::DepProgressWindow>(u"ocr"_qs, nullptr); }}}, 15);
    QTemporaryDir work;
    const qint64 fileBytes = 64LL * 1024 * 1024;
    QList<Tamrix::Test::ZipEntrySpec> entries;
    QJsonArray files;
    for (int i = 0; i < 4; ++i) {
        const QString path = work.filePath(u"part%1.bin"_qs.arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1024 * 1024, '\0');
        for (qsizetype b = 0; b < block.size(); ++b)
            block[b] = char((b * 131 + i) % 251);
        for (qint64 written = 0; written < fileBytes; written += block.size())
            file.write(block);
        file.close();
        entries.append({u"part%1.bin"_qs.arg(i), {}, path, 0644u});
        files.append(QJsonObject{{u"name"_qs, u"part%1.bin"_qs.arg(i)},
                                 {u"sha256"_qs, Core::DependencyCatalog::Sha256File(path)},
                                 {u"size"_qs, fileBytes}});
    }
    const QString zip = work.filePath(u"big.zip"_qs);
    if (!Tamrix::Test::WriteZip(zip, entries, true))
        return 1;
    const qint64 zipBytes = QFileInfo(zip).size();
    const QByteArray manifest =
        QJsonDocument(
            QJsonObject{{u"schema"_qs, 1},
                        {u"deps"_qs, QJsonArray{QJsonObject{{u"id"_qs, u"ocr"_qs},
                                                            {u"version"_qs, u"1"_qs},
                                                            {u"file"_qs, u"big.zip"_qs},
                                                            {u"sha256"_qs, Core::DependencyCatalog::Sha256File(zip)},
                                                            {u"size"_qs, zipBytes},
                                                            {u"files"_qs, files}}}}})
            .toJson();
    LoopbackHttpServer server;
    server.SetResponder([&](const LoopbackHttpServer::Request& request) {
        if (request.Path.endsWith("deps.json"))
            return LoopbackHttpServer::Reply::Body(200, manifest);
        LoopbackHttpServer::Reply reply;
        reply.BodyFile = zip;
        reply.BodyFileBytes = zipBytes;
        return reply;
    });
    Core::ReleaseChannel::SetBasesForTesting({}, server.Url(u"/deps/"_qs));

    QElapsedTimer timer;
    timer.start();
    const bool ready = QCoro::waitFor(Core::DependencyManager::EnsureReadyAsync(u"ocr"_qs));
    const double ours = timer.elapsed() / 1000.0;
    if (!ready) {
        std::fprintf(stderr, "the run failed: %s\n", qPrintable(Core::DependencyManager::Get(u"ocr"_qs).Error));
        return 1;
    }

    // The same steps with the usual tools; the server keeps serving on this thread.
    const QString peer = work.filePath(u"peer"_qs);
    QDir().mkpath(peer);
    timer.restart();
    QProcess curl;
    QEventLoop loop;
    QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
    curl.start(u"curl"_qs, {u"-s"_qs, u"-o"_qs, peer + u"/big.zip"_qs, server.Url(u"/deps/big.zip"_qs).toString()});
    loop.exec();
    const bool peerOk = curl.exitCode() == 0 && Run(u"sha256sum"_qs, {peer + u"/big.zip"_qs}) &&
                        Run(u"unzip"_qs, {u"-q"_qs, u"-o"_qs, peer + u"/big.zip"_qs, u"-d"_qs, peer}) &&
                        Run(u"sha256sum"_qs, QDir(peer)
                                                 .entryList({u"part*.bin"_qs}, QDir::Files)
                                                 .replaceInStrings(QRegularExpression(u"^"_qs), peer + u'/'));
    const double theirs = timer.elapsed() / 1000.0;
    if (!peerOk)
        return 1;

    // From the page cache, as openssl hashes from memory.
    Core::DependencyCatalog::Sha256File(zip);
    timer.restart();
    Core::DependencyCatalog::Sha256File(zip);
    const double hashMiBs = zipBytes / 1048576.0 / (timer.elapsed() / 1000.0);
    QByteArray speed;
    Run(u"openssl"_qs, {u"speed"_qs, u"-evp"_qs, u"sha256"_qs, u"-bytes"_qs, u"1048576"_qs, u"-seconds"_qs, u"3"_qs},
        &speed);
    // The last line: "sha256  <bytes per second>k".
    const QRegularExpressionMatch rate =
        QRegularExpression(u"sha256\\s+([0-9.]+)k\\s*$"_qs, QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(speed));
    const double opensslMiBs = rate.hasMatch() ? rate.captured(1).toDouble() * 1000.0 / 1048576.0 : 0;

    std::printf("package %.0f MiB stored, over loopback\n", zipBytes / 1048576.0);
    std::printf("EnsureReadyAsync %.2f s, curl+sha256sum+unzip+sha256sum %.2f s, ratio %.2f (target <= 1.1)\n", ours,
                theirs, ours / theirs);
    std::printf("hashing %.0f MiB/s, openssl speed %.0f MiB/s, ratio %.2f (target >= 0.8)\n", hashMiBs, opensslMiBs,
                opensslMiBs > 0 ? hashMiBs / opensslMiBs : 0.0);
    return 0;
}
