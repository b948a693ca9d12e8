#include "core/capture/HdrScreenCapture.h"

#include "base/logging/AppLogger.h"
#include "base/logging/PerformanceTimer.h"

#include <stdexcept>

namespace Ostrane::Core::Capture {

HdrScreenCapture::HdrScreenCapture(const QRect& region)
    : m_region(region)
{}

HdrScreenCapture::~HdrScreenCapture()
{
    Dispose();
}

QList<HdrScreenCapture::Display> HdrScreenCapture::ReadDisplays(bool& incomplete)
{
    // The X server has no advanced-colour outputs to report.
    incomplete = false;
    return {};
}

std::unique_ptr<HdrScreenCapture> HdrScreenCapture::TryCreate(const QRect& region, const QSet<QString>& excludedOutputs,
                                                              bool& retry)
{
    Q_UNUSED(excludedOutputs);
    retry = false;
    if (region.width() < 1 || region.height() < 1)
        return nullptr;
    const auto scope = PerformanceTimer::Measure(QStringLiteral("HDR.Detect"));
    // No display in HDR mode means no duplication is made at all; X11 never
    // reports one.
    const QList<Display> displays = ReadDisplays(retry);
    Q_UNUSED(displays);
    return nullptr;
}

void HdrScreenCapture::CopySnapshot(const QRect& region, uchar* destination, qsizetype destinationStride)
{
    const QSet<QString> completed;
    bool retry = false;
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<HdrScreenCapture> capture = TryCreate(region, completed, retry);
        if (capture)
            capture->TryCopyTo(destination, destinationStride);
        if (!retry)
            return;
        if (round == 0)
            AppLogger::Info(QStringLiteral("HDR 截图首帧未齐，释放复制接口后补采一次"));
    }
    AppLogger::Warn(QStringLiteral("HDR 截图补采未齐，未完成区域保留 GDI"));
}

bool HdrScreenCapture::TryCopyTo(uchar* destination, qsizetype destinationStride)
{
    if (m_disposed)
        throw std::logic_error("HdrScreenCapture");
    if (!destination || destinationStride < static_cast<qsizetype>(m_region.width()) * 4)
        throw std::invalid_argument("HDR 目标 DIB 非法");
    return false;
}

void HdrScreenCapture::Dispose()
{
    m_disposed = true;
}

} // namespace Ostrane::Core::Capture
