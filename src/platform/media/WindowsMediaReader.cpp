#include "platform/media/WindowsMediaReader.h"

#include "base/logging/AppLogger.h"
#include "platform/native/InvalidOperationError.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace Ostrane::Platform {

using Core::AppLogger;

namespace {

constexpr int SampleRate = 48'000;
constexpr int Channels = 2;
constexpr int TypeChangedFlag = 0x20;

InvalidOperationError Failure(const char* message)
{
    return InvalidOperationError(QString::fromUtf8(message));
}

AVFormatContext* OpenInput(const QString& path)
{
    AVFormatContext* raw = nullptr;
    MediaFoundation::Check(avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr));
    return raw;
}

} // namespace

WindowsMediaReader::WindowsMediaReader(const QString& path, bool audio, int audioTrack)
    : m_audio(audio)
    , m_input(OpenInput(path))
    , m_packet(av_packet_alloc())
    , m_frame(av_frame_alloc())
{
    if (!m_packet || !m_frame)
        throw std::bad_alloc();
    AVFormatContext* input = m_input.get();
    MediaFoundation::Check(avformat_find_stream_info(input, nullptr));

    if (audio) {
        std::vector<int> audioStreams;
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                audioStreams.push_back(static_cast<int>(i));
        }
        const int count = static_cast<int>(audioStreams.size());
        if (audioTrack < 0 || audioTrack >= count)
            throw Failure("指定音轨不存在");
        m_stream = audioStreams[static_cast<std::size_t>(count - 1 - audioTrack)];
        AppLogger::Info(QStringLiteral("Windows 音轨选择：文件轨=") + QString::number(audioTrack) +
                        QStringLiteral(" 系统流=") + QString::number(m_stream) + QStringLiteral(" 音轨数=") +
                        QString::number(count));
    } else {
        m_stream = MediaFoundation::Check(av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0));
    }
    for (unsigned i = 0; i < input->nb_streams; ++i)
        input->streams[i]->discard = static_cast<int>(i) == m_stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    const AVStream* stream = input->streams[m_stream];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        MediaFoundation::Check(AVERROR_DECODER_NOT_FOUND);
    m_codec.reset(avcodec_alloc_context3(codec));
    if (!m_codec)
        throw std::bad_alloc();
    MediaFoundation::Check(avcodec_parameters_to_context(m_codec.get(), stream->codecpar));
    m_codec->pkt_timebase = stream->time_base;
    m_codec->thread_count = 0;
    MediaFoundation::Check(avcodec_open2(m_codec.get(), codec, nullptr));

    if (audio) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* resampler = nullptr;
        MediaFoundation::Check(swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, SampleRate,
                                                   &m_codec->ch_layout, m_codec->sample_fmt, m_codec->sample_rate, 0,
                                                   nullptr));
        m_resampler.reset(resampler);
        MediaFoundation::Check(swr_init(m_resampler.get()));
    } else {
        m_info.Width = m_codec->width;
        m_info.Height = m_codec->height;
        m_bufferHeight = m_info.Height;
        m_defaultStride = m_info.Width * 4;
        const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        m_info.Fps = FrameRate(rate.num, rate.den);
        for (unsigned i = 0; i < input->nb_streams; ++i)
            m_info.HasAudio = m_info.HasAudio || input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        m_converted.reset(av_frame_alloc());
        m_direct.reset(av_frame_alloc());
        if (!m_converted || !m_direct)
            throw std::bad_alloc();
    }
    if (input->duration == AV_NOPTS_VALUE)
        throw Failure("媒体时长类型无效");
    m_info.DurationSec = static_cast<double>(input->duration) / AV_TIME_BASE;
}

WindowsMediaReader::~WindowsMediaReader() = default;

double WindowsMediaReader::FrameRate(int numerator, int denominator)
{
    if (denominator == 0)
        return 25.0;
    return static_cast<double>(numerator) / denominator;
}

qint64 WindowsMediaReader::SeekTicks(double seconds)
{
    if (!(seconds > 0))
        return 0;
    const double ticks = seconds * TicksPerSecond;
    if (ticks >= static_cast<double>(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(ticks);
}

void WindowsMediaReader::Seek(double seconds)
{
    const qint64 ticks = SeekTicks(seconds);
    const qint64 target =
        av_rescale_q(ticks, AVRational{1, static_cast<int>(TicksPerSecond)}, m_input->streams[m_stream]->time_base);
    MediaFoundation::Check(av_seek_frame(m_input.get(), m_stream, target, AVSEEK_FLAG_BACKWARD));
    avcodec_flush_buffers(m_codec.get());
    if (m_resampler) {
        // Drops what the resampler held from before the seek.
        m_resampler.reset();
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* resampler = nullptr;
        MediaFoundation::Check(swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, SampleRate,
                                                   &m_codec->ch_layout, m_codec->sample_fmt, m_codec->sample_rate, 0,
                                                   nullptr));
        m_resampler.reset(resampler);
        MediaFoundation::Check(swr_init(m_resampler.get()));
    }
    m_draining = false;
    m_ended = false;
}

bool WindowsMediaReader::ReadSample(const std::function<void(const AVFrame&, qint64)>& handler)
{
    if (m_ended)
        return false;
    for (int attempt = 0; attempt < MaxEmptyReads;) {
        const int received = avcodec_receive_frame(m_codec.get(), m_frame.get());
        if (received >= 0) {
            const AVRational base = m_input->streams[m_stream]->time_base;
            const qint64 pts = m_frame->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : m_frame->best_effort_timestamp;
            const qint64 ticks = av_rescale_q(pts, base, AVRational{1, static_cast<int>(TicksPerSecond)});
            handler(*m_frame, ticks);
            av_frame_unref(m_frame.get());
            return true;
        }
        if (received == AVERROR_EOF) {
            m_ended = true;
            return false;
        }
        if (received != AVERROR(EAGAIN))
            throw Failure("Windows 媒体解码失败");
        if (m_draining) {
            ++attempt;
            continue;
        }
        const int read = av_read_frame(m_input.get(), m_packet.get());
        if (read == AVERROR_EOF) {
            m_draining = true;
            if (avcodec_send_packet(m_codec.get(), nullptr) < 0)
                throw Failure("Windows 媒体解码失败");
            continue;
        }
        MediaFoundation::Check(read);
        if (m_packet->stream_index != m_stream) {
            av_packet_unref(m_packet.get());
            continue;
        }
        const int sent = avcodec_send_packet(m_codec.get(), m_packet.get());
        av_packet_unref(m_packet.get());
        if (sent < 0 && sent != AVERROR(EAGAIN))
            throw Failure("Windows 媒体解码失败");
        ++attempt;
    }
    throw Failure("Windows 媒体解码没有返回有效样本");
}

void WindowsMediaReader::Renegotiate(const AVFrame& frame, int flags)
{
    if (frame.width < m_info.Width || frame.height < m_info.Height)
        throw Failure("Windows 解码输出格式或尺寸不兼容");
    m_sourceWidth = frame.width;
    m_sourceHeight = frame.height;
    m_sourceFormat = frame.format;
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    m_forceOpaque = !format || (format->flags & AV_PIX_FMT_FLAG_ALPHA);
    m_opaqueChecked = false;
    m_scaler = MediaFoundation::CreateScaler(frame.width, frame.height, frame.format, frame.width, frame.height,
                                             AV_PIX_FMT_BGRA, SWS_POINT);
    if (!m_scaler)
        throw Failure("Windows 解码输出格式或尺寸不兼容");
    // Rows up to the decoder's coded height, as a padding decoder hands them.
    const int rows = qMax(frame.height, m_codec->coded_height);
    av_frame_unref(m_converted.get());
    m_converted->format = AV_PIX_FMT_BGRA;
    m_converted->width = frame.width;
    m_converted->height = rows;
    MediaFoundation::Check(av_frame_get_buffer(m_converted.get(), 0));
    // The scaler fills the frame's own rows; the padding rows stay below.
    m_converted->height = frame.height;
    m_defaultStride = m_converted->linesize[0];
    m_bufferHeight = rows;
    AppLogger::Info(QStringLiteral("Windows 解码协商：flags=0x") + QString::number(flags, 16).toUpper() +
                    QStringLiteral(" 输出=") + QString::number(frame.width) + QStringLiteral("x") +
                    QString::number(rows) + QStringLiteral(" stride=") + QString::number(m_defaultStride) +
                    QStringLiteral(" 可见=") + QString::number(m_info.Width) + QStringLiteral("x") +
                    QString::number(m_info.Height));
}

MediaFoundation::VideoCopy WindowsMediaReader::ConvertInto(const AVFrame& frame, std::span<uint8_t> destination)
{
    const qint64 rowBytes = qint64(m_info.Width) * 4;
    const bool sameSize = frame.width == m_info.Width && frame.height == m_info.Height;
    if (!sameSize || qint64(destination.size()) < rowBytes * m_info.Height) {
        // Larger frames keep only their visible rows, through the padded copy.
        MediaFoundation::Check(av_frame_make_writable(m_converted.get()));
        MediaFoundation::Check(sws_scale_frame(m_scaler.get(), m_converted.get(), &frame));
        return MediaFoundation::CopyVideoSample(*m_converted, destination, m_info.Width, m_info.Height, m_defaultStride,
                                                m_bufferHeight);
    }
    // A frame of the buffer's own size is converted straight into it: a
    // full-size copy per frame is what kept playback below the decoder's pace.
    AVBufferRef* wrapped = av_buffer_create(
        destination.data(), destination.size(), [](void*, uint8_t*) {}, nullptr, 0);
    if (!wrapped)
        throw std::bad_alloc();
    AVFrame* target = m_direct.get();
    target->buf[0] = wrapped;
    target->data[0] = destination.data();
    target->linesize[0] = static_cast<int>(rowBytes);
    target->format = AV_PIX_FMT_BGRA;
    target->width = m_info.Width;
    target->height = m_info.Height;
    const int scaled = sws_scale_frame(m_scaler.get(), target, &frame);
    av_frame_unref(target);
    MediaFoundation::Check(scaled);
    return {QStringLiteral("Direct"), static_cast<int>(rowBytes), static_cast<int>(destination.size())};
}

void WindowsMediaReader::MakeOpaque(std::span<uint8_t> destination)
{
    // The scaler writes opaque alpha for a source without it; whether it did
    // is checked on the first frame of each format, and only a source with
    // alpha of its own is forced opaque frame by frame.
    const std::size_t pixels = static_cast<std::size_t>(m_info.Width) * m_info.Height;
    uint8_t* bytes = destination.data();
    if (!m_forceOpaque) {
        if (m_opaqueChecked)
            return;
        m_opaqueChecked = true;
        for (std::size_t i = 0; i < pixels && !m_forceOpaque; ++i)
            m_forceOpaque = bytes[i * 4 + 3] != 0xFF;
        if (!m_forceOpaque)
            return;
    }
    // Whole pixels at a time, which the compiler vectorises.
    for (std::size_t i = 0; i < pixels; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, bytes + i * 4, 4);
        pixel |= 0xFF000000u;
        std::memcpy(bytes + i * 4, &pixel, 4);
    }
}

bool WindowsMediaReader::ReadVideo(std::span<uint8_t> destination, double& seconds)
{
    seconds = 0.0;
    if (m_audio)
        throw InvalidOperationError(QStringLiteral("音频读取器不能读取视频帧"));
    return ReadSample([&](const AVFrame& frame, qint64 ticks) {
        const bool changed =
            frame.width != m_sourceWidth || frame.height != m_sourceHeight || frame.format != m_sourceFormat;
        if (!m_firstFrameLogged || changed)
            Renegotiate(frame, m_firstFrameLogged ? TypeChangedFlag : 0);
        const MediaFoundation::VideoCopy copy = ConvertInto(frame, destination);
        if (!m_firstFrameLogged) {
            AppLogger::Info(QStringLiteral("Windows 预览帧：") + QString::number(m_info.Width) + QStringLiteral("x") +
                            QString::number(m_info.Height) + QStringLiteral(" 默认步长=") +
                            QString::number(m_defaultStride) + QStringLiteral(" 实际步长=") +
                            QString::number(copy.Pitch) + QStringLiteral(" 缓冲长度=") +
                            QString::number(copy.BufferLength) + QStringLiteral(" 读取=") + copy.Path);
            m_firstFrameLogged = true;
        }
        MakeOpaque(destination);
        seconds = static_cast<double>(ticks) / TicksPerSecond;
    });
}

bool WindowsMediaReader::Read(const std::function<void(const uint8_t*, int, qint64)>& consumer)
{
    if (!m_audio)
        throw InvalidOperationError(QStringLiteral("视频读取器不能读取音频"));
    return ReadSample([&](const AVFrame& frame, qint64 ticks) {
        const int capacity = swr_get_out_samples(m_resampler.get(), frame.nb_samples);
        m_pcm.resize(static_cast<std::size_t>(qMax(capacity, 0)) * Channels * 2);
        uint8_t* out = m_pcm.data();
        const int samples = MediaFoundation::Check(swr_convert(
            m_resampler.get(), &out, capacity, const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples));
        consumer(m_pcm.data(), samples * Channels * 2, ticks);
    });
}

} // namespace Ostrane::Platform
