#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

#include <chrono>

namespace Ostrane::Core {

// Downloads of the pictures of web-search results, for every chat window of
// the process through one client. Addresses come from web pages, so only
// public http and https hosts are asked, and a picture has a size limit.
class AiThumbnailFetch
{
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{6000};
    static constexpr qint64 MaxBytes = 2 * 1024 * 1024;
    // A picture announcing more pixels than this is not decoded.
    static constexpr qint64 MaxPixels = 40'000'000;

    static std::chrono::milliseconds Timeout();
    // Tests shorten the wait for a dead site.
    static void SetTimeout(std::chrono::milliseconds timeout);
    // Tests serve their pictures from the loopback host.
    static void SetLoopbackAllowed(bool allowed);

    // http or https to a host that is neither loopback nor a private,
    // link-local or unspecified address.
    static bool IsAllowedAddress(const QUrl& url);
    // The picture's bytes; empty on any failure. Any thread.
    static QFuture<QByteArray> DownloadAsync(const QString& address);
    // The picture decoded no larger than needed to fill box, its size read
    // from its header first; null for bytes that are no picture or too big.
    static QImage DecodeToFill(const QByteArray& bytes, QSize box);
};

} // namespace Ostrane::Core
