#include "platform/media/MediaFoundation.h"

#include "platform/native/InvalidOperationError.h"

#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace Ostrane::Platform {

namespace {

const char* const TargetInvalid = "预览目标尺寸或缓冲长度无效";
const char* const PitchInvalid = "解码帧的行指针或实际步长无效";
const char* const RangeInvalid = "解码帧行范围超出实际缓冲边界";
const char* const BufferTooShort = "解码缓冲高度小于可见画面";

qint64 Multiply(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        throw std::overflow_error("算术运算溢出");
    return product;
}

qint64 Add(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        throw std::overflow_error("算术运算溢出");
    return sum;
}

int ToInt(qint64 value)
{
    if (value < INT32_MIN || value > INT32_MAX)
        throw std::overflow_error("算术运算溢出");
    return int(value);
}

} // namespace

void AvDeleter::operator()(AVCodecContext* context) const
{
    avcodec_free_context(&context);
}

void AvDeleter::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

void AvDeleter::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}

void AvDeleter::operator()(AVBufferRef* buffer) const
{
    av_buffer_unref(&buffer);
}

void AvDeleter::operator()(AVAudioFifo* fifo) const
{
    av_audio_fifo_free(fifo);
}

void AvDeleter::operator()(SwsContext* context) const
{
    sws_freeContext(context);
}

void AvDeleter::operator()(SwrContext* context) const
{
    swr_free(&context);
}

void AvOutputDeleter::operator()(AVFormatContext* context) const
{
    if (!context)
        return;
    if (context->pb && !(context->oformat->flags & AVFMT_NOFILE))
        avio_closep(&context->pb);
    avformat_free_context(context);
}

void AvInputDeleter::operator()(AVFormatContext* context) const
{
    avformat_close_input(&context);
}

int MediaFoundation::Check(int result)
{
    if (result >= 0)
        return result;
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    throw InvalidOperationError(QStringLiteral("Windows 媒体接口失败（") + QString::fromUtf8(text) +
                                QStringLiteral("）"));
}

void MediaFoundation::CopySample(const AVPacket& sample, const std::function<void(const uint8_t*, int)>& consumer)
{
    if (sample.size < 0)
        throw std::overflow_error("算术运算溢出");
    consumer(sample.data, sample.size);
}

MediaFoundation::VideoCopy MediaFoundation::CopyVideoSample(const AVFrame& sample, std::span<uint8_t> destination,
                                                            int width, int height, int defaultStride, int bufferHeight)
{
    if (width < 1 || height < 1)
        throw std::invalid_argument(TargetInvalid);
    const qint64 rowBytes = Multiply(width, 4);
    if (qint64(destination.size()) < Multiply(rowBytes, height))
        throw std::invalid_argument(TargetInvalid);

    const AVBufferRef* buffer = sample.buf[0];
    if (sample.data[0]) {
        const qint64 pitch = sample.linesize[0];
        if (buffer) {
            ValidateVideoRange(sample.data[0], pitch, buffer->data, qint64(buffer->size), rowBytes, height);
            CopyVideoRows(sample.data[0], pitch, destination.data(), rowBytes, height);
            return {QStringLiteral("Lock2DSize"), int(pitch), ToInt(qint64(buffer->size))};
        }
        ValidateVideoPitch(sample.data[0], pitch, rowBytes);
        CopyVideoRows(sample.data[0], pitch, destination.data(), rowBytes, height);
        return {QStringLiteral("Lock2D"), int(pitch), 0};
    }

    const uint8_t* data = buffer ? buffer->data : nullptr;
    const qint64 length = buffer ? qint64(buffer->size) : 0;
    const int rows = bufferHeight == 0 ? height : bufferHeight;
    if (rows < height)
        throw std::invalid_argument(BufferTooShort);
    const qint64 pitch = defaultStride;
    const uint8_t* start = data;
    if (pitch < 0 && data)
        start = data + Multiply(rows - 1, -pitch);
    ValidateVideoRange(start, pitch, data, length, rowBytes, height);
    CopyVideoRows(start, pitch, destination.data(), rowBytes, height);
    return {QStringLiteral("Lock"), defaultStride, ToInt(length)};
}

void MediaFoundation::ValidateVideoPitch(const uint8_t* rowPointer, qint64 pitch, qint64 rowBytes)
{
    if (!rowPointer || (pitch < 0 ? -pitch : pitch) < rowBytes)
        throw std::invalid_argument(PitchInvalid);
}

void MediaFoundation::ValidateVideoRange(const uint8_t* scan0, qint64 pitch, const uint8_t* bufferStart,
                                         qint64 bufferLength, qint64 rowBytes, int height)
{
    ValidateVideoPitch(scan0, pitch, rowBytes);
    if (!bufferStart)
        throw std::invalid_argument(RangeInvalid);
    const qint64 offset = qint64(reinterpret_cast<quintptr>(scan0)) - qint64(reinterpret_cast<quintptr>(bufferStart));
    const qint64 lastOffset = Add(offset, Multiply(height - 1, pitch));
    if (std::min(offset, lastOffset) < 0 || Add(std::max(offset, lastOffset), rowBytes) > bufferLength)
        throw std::invalid_argument(RangeInvalid);
}

void MediaFoundation::CopyVideoRows(const uint8_t* source, qint64 pitch, uint8_t* destination, qint64 rowBytes,
                                    int height)
{
    for (int row = 0; row < height; ++row)
        std::memcpy(destination + qint64(row) * rowBytes, source + qint64(row) * pitch, size_t(rowBytes));
}

SwsContextPtr MediaFoundation::CreateScaler(int sourceWidth, int sourceHeight, int sourceFormat, int targetWidth,
                                            int targetHeight, int targetFormat, int flags)
{
    SwsContextPtr scaler(sws_alloc_context());
    if (!scaler)
        return nullptr;
    SwsContext* context = scaler.get();
    av_opt_set_int(context, "srcw", sourceWidth, 0);
    av_opt_set_int(context, "srch", sourceHeight, 0);
    av_opt_set_int(context, "src_format", sourceFormat, 0);
    av_opt_set_int(context, "dstw", targetWidth, 0);
    av_opt_set_int(context, "dsth", targetHeight, 0);
    av_opt_set_int(context, "dst_format", targetFormat, 0);
    av_opt_set_int(context, "sws_flags", flags, 0);
    av_opt_set_int(context, "threads", 0, 0); // one per core
    if (sws_init_context(context, nullptr, nullptr) < 0)
        return nullptr;
    return scaler;
}

} // namespace Ostrane::Platform
