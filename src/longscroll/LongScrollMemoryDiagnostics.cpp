#include "longscroll/LongScrollMemoryDiagnostics.h"

#include "base/logging/AppLogger.h"
#include "platform/x11/X11ClientResources.h"

#include <QDir>
#include <QFile>

#include <malloc.h>

namespace Ostrane::LongScroll {
namespace {

using Core::AppLogger;

QString Megabytes(double bytes)
{
    return QString::number(bytes / 1024.0 / 1024.0, 'f', 1) + QStringLiteral("MB");
}

// A "Key:   123 kB" figure of /proc/self/status, in bytes for kB lines.
qint64 StatusField(const QByteArray& status, QByteArrayView key)
{
    const qsizetype at = status.indexOf(QByteArray(key.toByteArray() + ':'));
    if (at < 0)
        return 0;
    const qsizetype end = status.indexOf('\n', at);
    QByteArray value = status.mid(at + key.size() + 1, end < 0 ? -1 : end - at - key.size() - 1).trimmed();
    qint64 multiplier = 1;
    if (value.endsWith("kB")) {
        multiplier = 1024;
        value.chop(2);
    }
    return value.trimmed().toLongLong() * multiplier;
}

} // namespace

void LongScrollMemoryDiagnostics::Log(const QString& tag)
{
    try {
        QFile file(QStringLiteral("/proc/self/status"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("/proc/self/status 不可读");
        const QByteArray status = file.readAll();
        const struct mallinfo2 heap = mallinfo2();
        const Platform::X11::X11ClientResources::Counts x11 = Platform::X11::X11ClientResources::OfThisClient();
        const qsizetype handles =
            QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size();
        AppLogger::Info(QStringLiteral("MEM ") + tag + QStringLiteral(" WS=") +
                        Megabytes(static_cast<double>(StatusField(status, "VmRSS"))) + QStringLiteral(" Private=") +
                        Megabytes(static_cast<double>(StatusField(status, "RssAnon"))) + QStringLiteral(" Managed=") +
                        Megabytes(static_cast<double>(heap.uordblks + heap.hblkhd)) + QStringLiteral(" Heap=") +
                        Megabytes(static_cast<double>(heap.arena + heap.hblkhd)) + QStringLiteral(" Frag=") +
                        Megabytes(static_cast<double>(heap.fordblks)) + QStringLiteral(" GDI=") +
                        QString::number(x11.Pixmaps) + QStringLiteral(" USER=") + QString::number(x11.Windows) +
                        QStringLiteral(" Handles=") + QString::number(handles) + QStringLiteral(" Threads=") +
                        QString::number(StatusField(status, "Threads")));
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("MEM ") + tag + QStringLiteral(" 记录失败：") +
                        QString::fromUtf8(exception.what()));
    } catch (...) {
        AppLogger::Warn(QStringLiteral("MEM ") + tag + QStringLiteral(" 记录失败：未知错误"));
    }
}

QString LongScrollMemoryDiagnostics::ImageLine(const QString& tag, int width, int height)
{
    const double estimated =
        width <= 0 || height <= 0 ? 0.0 : static_cast<double>(width) * height * 4 / 1024.0 / 1024.0;
    return QStringLiteral("MEM ") + tag + QStringLiteral(" Image=") + QString::number(width) + QLatin1Char('x') +
           QString::number(height) + QStringLiteral(" EstimatedDib=") + QString::number(estimated, 'f', 1) +
           QStringLiteral("MB");
}

void LongScrollMemoryDiagnostics::LogImage(const QString& tag, int width, int height)
{
    try {
        AppLogger::Info(ImageLine(tag, width, height));
    } catch (...) {
    }
    Log(tag);
}

} // namespace Ostrane::LongScroll
