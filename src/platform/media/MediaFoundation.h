#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVBufferRef;
struct AVAudioFifo;
struct SwsContext;
struct SwrContext;

namespace Ostrane::Platform {

// Owners of the libav objects the encoder and the copy routines use; each
// frees its object the way libav asks for.
struct AvDeleter
{
    void operator()(AVCodecContext* context) const;
    void operator()(AVFrame* frame) const;
    void operator()(AVPacket* packet) const;
    void operator()(AVBufferRef* buffer) const;
    void operator()(AVAudioFifo* fifo) const;
    void operator()(SwsContext* context) const;
    void operator()(SwrContext* context) const;
};
using AvCodecContextPtr = std::unique_ptr<AVCodecContext, AvDeleter>;
using AvFramePtr = std::unique_ptr<AVFrame, AvDeleter>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvDeleter>;
using AvBufferPtr = std::unique_ptr<AVBufferRef, AvDeleter>;
using AvAudioFifoPtr = std::unique_ptr<AVAudioFifo, AvDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, AvDeleter>;
using SwrContextPtr = std::unique_ptr<SwrContext, AvDeleter>;

// An output file: the muxer and, once opened, its file; closes the file
// without a trailer when the writer did not get that far.
struct AvOutputDeleter
{
    void operator()(AVFormatContext* context) const;
};
using AvOutputPtr = std::unique_ptr<AVFormatContext, AvOutputDeleter>;

// An opened input file: the demuxer and its file.
struct AvInputDeleter
{
    void operator()(AVFormatContext* context) const;
};
using AvInputPtr = std::unique_ptr<AVFormatContext, AvInputDeleter>;

// The thin layer over libav the in-process encoder and decoder share: the
// result check and the copy routines that hand a packet's bytes on or pack a
// decoded 32-bit frame top-down whatever row pitch it came with.
class MediaFoundation
{
public:
    MediaFoundation() = delete;

    // How CopyVideoSample reached the pixels, for a diagnostic line.
    struct VideoCopy
    {
        QString Path; // "Lock2DSize": plane with its buffer; "Lock2D": plane alone; "Lock": buffer alone
        int Pitch = 0;
        int BufferLength = 0;
    };

    // Returns the result when it is not negative; else throws
    // InvalidOperationError "Windows 媒体接口失败（" + libav's text + "）".
    static int Check(int result);

    // Hands the packet's bytes to the consumer as one pointer and length.
    static void CopySample(const AVPacket& sample, const std::function<void(const uint8_t*, int)>& consumer);

    // Packs a decoded 32-bit frame into destination (width x 4 x height bytes)
    // top-down. A frame with a plane pointer uses its own pitch, checked
    // against its buffer when it has one; a frame with only a buffer uses
    // defaultStride (negative: the first row is stored last) over bufferHeight
    // rows (0: height).
    static VideoCopy CopyVideoSample(const AVFrame& sample, std::span<uint8_t> destination, int width, int height,
                                     int defaultStride, int bufferHeight);

    static void ValidateVideoPitch(const uint8_t* rowPointer, qint64 pitch, qint64 rowBytes);
    static void ValidateVideoRange(const uint8_t* scan0, qint64 pitch, const uint8_t* bufferStart, qint64 bufferLength,
                                   qint64 rowBytes, int height);
    static void CopyVideoRows(const uint8_t* source, qint64 pitch, uint8_t* destination, qint64 rowBytes, int height);

    // A scaler between pixel formats (AVPixelFormat values) whose frames,
    // given to sws_scale_frame, are converted on slices of its own threads;
    // null when libswscale refuses the sizes or formats.
    static SwsContextPtr CreateScaler(int sourceWidth, int sourceHeight, int sourceFormat, int targetWidth,
                                      int targetHeight, int targetFormat, int flags);
};

} // namespace Ostrane::Platform
