#include "platform/media/WindowsMp4Writer.h"

#include "base/logging/AppLogger.h"
#include "base/util/ObjectDisposedError.h"
#include "platform/media/MediaFoundation.h"
#include "platform/native/InvalidOperationError.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/hwcontext.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace Ostrane::Platform {

namespace {

using Core::AppLogger;

const char* const BadArguments = "编码尺寸必须为正偶数，音轨最多两路";
const char* const RenderNode = "/dev/dri/renderD128";
constexpr AVRational Ticks{1, int(WindowsMp4Writer::TicksPerSecond)};

int Checked(int result)
{
    return MediaFoundation::Check(result);
}

template<typename T> T* NotNull(T* object)
{
    if (!object)
        Checked(AVERROR(ENOMEM));
    return object;
}

// libav's own warnings and errors go to the log, not to the terminal.
void LogLibav(void* context, int level, const char* format, va_list arguments)
{
    if (level > AV_LOG_WARNING)
        return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &prefix);
    const QString text = QString::fromUtf8(line).trimmed();
    if (!text.isEmpty())
        AppLogger::Warn(QStringLiteral("libav: ") + text);
}

void RouteLibavLog()
{
    static std::once_flag routed;
    std::call_once(routed, [] { av_log_set_callback(&LogLibav); });
}

// zerolatency encodes each picture in slices, one per thread, and a picture
// is done when its slowest slice is: at one slice per core (x264's own
// choice) 1080p frames took twice as long here as with four to six slices.
int EncoderThreads()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

// Hardware encoding is tried only where the render node opens for us.
bool RenderNodeOpens()
{
    const int node = ::open(RenderNode, O_RDWR | O_CLOEXEC);
    if (node < 0)
        return false;
    ::close(node);
    return true;
}

} // namespace

struct WindowsMp4Writer::Encoder
{
    struct AudioTrack
    {
        AVStream* Stream = nullptr;
        AvCodecContextPtr Codec;
        SwrContextPtr ToPlanar;
        AvAudioFifoPtr Fifo;
        AvFramePtr Frame;
        AvPacketPtr Packet;
        std::vector<float> Left;
        std::vector<float> Right;
        qint64 NextPts = -1; // in 48 kHz frames; -1 before the first block
    };

    struct QueuedFrame
    {
        int Buffer = 0;
        qint64 Time = 0;
        qint64 Duration = 0;
    };

    int Width = 0;
    int Height = 0;
    AvOutputPtr Output;
    bool HeaderWritten = false;
    AVStream* VideoStream = nullptr;
    AvCodecContextPtr Video;
    AvBufferPtr HardwareDevice;
    SwsContextPtr ToYuv;
    AvFramePtr Source; // over the caller's bytes being converted; owns no memory
    AVPixelFormat PlaneFormat = AV_PIX_FMT_YUV420P;
    AvPacketPtr VideoPacket;
    std::vector<AudioTrack> Tracks;
    std::mutex MuxLock;

    // The queue between the owner and the encoder thread.
    mutable std::mutex QueueLock;
    std::condition_variable QueueChanged;
    std::vector<AvFramePtr> Frames; // converted pictures, QueueFrames of them
    std::vector<int> FreeFrames;
    std::deque<QueuedFrame> Queue;
    std::deque<QueuedFrame> InEncoder; // durations of frames sent, by order
    bool Draining = false;
    bool Cancelled = false;
    std::string Failure; // the encoder thread's error
    std::thread Thread;
    // What the conversion (caller) and the encoder thread spent, for the
    // closing log line.
    qint64 EncodedFrames = 0;
    std::chrono::steady_clock::duration ConvertTime{};
    std::chrono::steady_clock::duration EncodeTime{};

    ~Encoder() { StopThread(true); }

    void StopThread(bool cancel)
    {
        {
            const std::lock_guard guard(QueueLock);
            Draining = true;
            Cancelled = Cancelled || cancel;
        }
        QueueChanged.notify_all();
        if (Thread.joinable())
            Thread.join();
    }

    void ThrowIfFailed() const
    {
        const std::lock_guard guard(QueueLock);
        if (!Failure.empty())
            throw InvalidOperationError(QString::fromStdString(Failure));
    }

    void Mux(AVPacket* packet, AVCodecContext* codec, AVStream* stream)
    {
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const std::lock_guard guard(MuxLock);
        Checked(av_interleaved_write_frame(Output.get(), packet));
    }

    void OpenVideo(int fps, qint64 bitRate, bool hardware, const QString& softwareEncoder)
    {
        const AVCodec* codec = nullptr;
        if (hardware && RenderNodeOpens()) {
            AVBufferRef* device = nullptr;
            Checked(av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, RenderNode, nullptr, 0));
            HardwareDevice.reset(device);
            codec = avcodec_find_encoder_by_name("h264_vaapi");
        } else
            codec = avcodec_find_encoder_by_name(softwareEncoder.toUtf8().constData());
        if (!codec)
            Checked(AVERROR_ENCODER_NOT_FOUND);
        VideoStream = NotNull(avformat_new_stream(Output.get(), nullptr));
        Video.reset(NotNull(avcodec_alloc_context3(codec)));
        AVCodecContext* context = Video.get();
        context->width = Width;
        context->height = Height;
        context->time_base = Ticks;
        context->framerate = {fps, 1};
        context->sample_aspect_ratio = {1, 1};
        context->field_order = AV_FIELD_PROGRESSIVE;
        context->bit_rate = ClampBitRate(bitRate);
        // The scaler's own matrix and the studio range it writes fastest.
        context->color_range = AVCOL_RANGE_MPEG;
        context->colorspace = AVCOL_SPC_SMPTE170M;
        context->thread_count = EncoderThreads();
        if (Output->oformat->flags & AVFMT_GLOBALHEADER)
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVPixelFormat softwareFormat = AV_PIX_FMT_YUV420P;
        if (HardwareDevice) {
            softwareFormat = AV_PIX_FMT_NV12;
            context->pix_fmt = AV_PIX_FMT_VAAPI;
            AVBufferRef* frames = NotNull(av_hwframe_ctx_alloc(HardwareDevice.get()));
            AvBufferPtr framesOwner(frames);
            auto* framesContext = reinterpret_cast<AVHWFramesContext*>(frames->data);
            framesContext->format = AV_PIX_FMT_VAAPI;
            framesContext->sw_format = softwareFormat;
            framesContext->width = Width;
            framesContext->height = Height;
            framesContext->initial_pool_size = QueueFrames + 4;
            Checked(av_hwframe_ctx_init(frames));
            context->hw_frames_ctx = av_buffer_ref(frames);
        } else {
            context->pix_fmt = softwareFormat;
            // Real time, as the external encoder records: the library's own
            // defaults are far too slow for a live screen.
            av_opt_set(context->priv_data, "preset", "ultrafast", 0);
            av_opt_set(context->priv_data, "tune", "zerolatency", 0);
        }
        Checked(avcodec_open2(context, codec, nullptr));
        Checked(avcodec_parameters_from_context(VideoStream->codecpar, context));
        VideoStream->time_base = context->time_base;
        VideoStream->avg_frame_rate = {fps, 1};

        ToYuv =
            MediaFoundation::CreateScaler(Width, Height, AV_PIX_FMT_BGRA, Width, Height, softwareFormat, SWS_BICUBIC);
        if (!ToYuv)
            Checked(AVERROR(EINVAL));
        Source.reset(NotNull(av_frame_alloc()));
        Source->format = AV_PIX_FMT_BGRA;
        Source->width = Width;
        Source->height = Height;
        Source->linesize[0] = Width * 4;
        PlaneFormat = softwareFormat;
        VideoPacket.reset(NotNull(av_packet_alloc()));
    }

    void AddAudio()
    {
        const AVCodec* codec = avcodec_find_encoder_by_name("aac");
        if (!codec)
            Checked(AVERROR_ENCODER_NOT_FOUND);
        AudioTrack track;
        track.Stream = NotNull(avformat_new_stream(Output.get(), nullptr));
        track.Codec.reset(NotNull(avcodec_alloc_context3(codec)));
        AVCodecContext* context = track.Codec.get();
        context->sample_rate = SampleRate;
        context->sample_fmt = AV_SAMPLE_FMT_FLTP;
        context->bit_rate = AudioBitRate;
        context->profile = FF_PROFILE_AAC_LOW;
        context->time_base = {1, SampleRate};
        av_channel_layout_default(&context->ch_layout, 2);
        if (Output->oformat->flags & AVFMT_GLOBALHEADER)
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Checked(avcodec_open2(context, codec, nullptr));
        Checked(avcodec_parameters_from_context(track.Stream->codecpar, context));
        track.Stream->time_base = context->time_base;

        SwrContext* swr = nullptr;
        Checked(swr_alloc_set_opts2(&swr, &context->ch_layout, AV_SAMPLE_FMT_FLTP, SampleRate, &context->ch_layout,
                                    AV_SAMPLE_FMT_S16, SampleRate, 0, nullptr));
        track.ToPlanar.reset(swr);
        Checked(swr_init(swr));
        track.Fifo.reset(NotNull(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, context->frame_size * 4)));
        track.Frame.reset(NotNull(av_frame_alloc()));
        track.Frame->format = AV_SAMPLE_FMT_FLTP;
        track.Frame->nb_samples = context->frame_size;
        track.Frame->sample_rate = SampleRate;
        Checked(av_channel_layout_copy(&track.Frame->ch_layout, &context->ch_layout));
        Checked(av_frame_get_buffer(track.Frame.get(), 0));
        track.Packet.reset(NotNull(av_packet_alloc()));
        Tracks.push_back(std::move(track));
    }

    void StartThread()
    {
        for (int i = 0; i < QueueFrames; ++i) {
            AvFramePtr frame(NotNull(av_frame_alloc()));
            frame->format = PlaneFormat;
            frame->width = Width;
            frame->height = Height;
            Checked(av_frame_get_buffer(frame.get(), 0));
            Frames.push_back(std::move(frame));
            FreeFrames.push_back(i);
        }
        Thread = std::thread([this] {
            pthread_setname_np(pthread_self(), "Tamrix-Mp4Video");
            EncodeLoop();
        });
    }

    void EncodeLoop()
    {
        try {
            for (;;) {
                QueuedFrame next;
                {
                    std::unique_lock lock(QueueLock);
                    QueueChanged.wait(lock, [this] { return Cancelled || !Queue.empty() || Draining; });
                    if (Cancelled)
                        return;
                    if (Queue.empty())
                        break; // draining and nothing left
                    next = Queue.front();
                    Queue.pop_front();
                }
                EncodeFrame(next);
                {
                    const std::lock_guard guard(QueueLock);
                    FreeFrames.push_back(next.Buffer);
                }
                QueueChanged.notify_all();
            }
            SendVideo(nullptr);
        } catch (const std::exception& error) {
            const std::lock_guard guard(QueueLock);
            Failure = error.what();
            Queue.clear();
        }
    }

    // The caller's one copy: its bytes converted into a free pooled frame.
    void Convert(std::span<const uint8_t> bytes, int frame)
    {
        const auto began = std::chrono::steady_clock::now();
        AVFrame* target = Frames[size_t(frame)].get();
        Checked(av_frame_make_writable(target));
        Source->data[0] = const_cast<uint8_t*>(bytes.data());
        Checked(sws_scale_frame(ToYuv.get(), target, Source.get()));
        Source->data[0] = nullptr;
        ConvertTime += std::chrono::steady_clock::now() - began;
    }

    void EncodeFrame(const QueuedFrame& queued)
    {
        const auto began = std::chrono::steady_clock::now();
        AVFrame* picture = Frames[size_t(queued.Buffer)].get();
        picture->pts = queued.Time;
        InEncoder.push_back(queued);
        ++EncodedFrames;
        if (!HardwareDevice)
            SendVideo(picture);
        else {
            AvFramePtr surface(NotNull(av_frame_alloc()));
            Checked(av_hwframe_get_buffer(Video->hw_frames_ctx, surface.get(), 0));
            Checked(av_hwframe_transfer_data(surface.get(), picture, 0));
            surface->pts = queued.Time;
            SendVideo(surface.get());
        }
        EncodeTime += std::chrono::steady_clock::now() - began;
    }

    void SendVideo(const AVFrame* frame)
    {
        Checked(avcodec_send_frame(Video.get(), frame));
        for (;;) {
            const int received = avcodec_receive_packet(Video.get(), VideoPacket.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            Checked(received);
            // The duration of the frame that made the packet: frames keep
            // their own, so a skipped index leaves a gap, never a stretch.
            while (!InEncoder.empty() && InEncoder.front().Time < VideoPacket->pts)
                InEncoder.pop_front();
            if (!InEncoder.empty() && InEncoder.front().Time == VideoPacket->pts) {
                VideoPacket->duration = InEncoder.front().Duration;
                InEncoder.pop_front();
            }
            Mux(VideoPacket.get(), Video.get(), VideoStream);
        }
    }

    void EncodeAudio(AudioTrack& track, bool flush)
    {
        AVCodecContext* context = track.Codec.get();
        while (av_audio_fifo_size(track.Fifo.get()) >= context->frame_size ||
               (flush && av_audio_fifo_size(track.Fifo.get()) > 0)) {
            const int samples = std::min(av_audio_fifo_size(track.Fifo.get()), context->frame_size);
            Checked(av_frame_make_writable(track.Frame.get()));
            track.Frame->nb_samples = samples;
            Checked(av_audio_fifo_read(track.Fifo.get(), reinterpret_cast<void**>(track.Frame->data), samples));
            track.Frame->pts = track.NextPts;
            track.NextPts += samples;
            SendAudio(track, track.Frame.get());
        }
        if (flush)
            SendAudio(track, nullptr);
    }

    void SendAudio(AudioTrack& track, const AVFrame* frame)
    {
        Checked(avcodec_send_frame(track.Codec.get(), frame));
        for (;;) {
            const int received = avcodec_receive_packet(track.Codec.get(), track.Packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            Checked(received);
            Mux(track.Packet.get(), track.Codec.get(), track.Stream);
        }
    }
};

WindowsMp4Writer::WindowsMp4Writer(const QString& path, int width, int height, int fps, qint64 videoBitsPerSecond,
                                   int audioTracks, bool hardwareTransforms, const QString& softwareEncoder)
{
    if (width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0 || fps < 1 || audioTracks < 0 || audioTracks > 2)
        throw std::invalid_argument(BadArguments);
    RouteLibavLog();
    auto encoder = std::make_unique<Encoder>();
    encoder->Width = width;
    encoder->Height = height;
    const QByteArray file = QFile::encodeName(path);
    AVFormatContext* output = nullptr;
    Checked(avformat_alloc_output_context2(&output, nullptr, nullptr, file.constData()));
    encoder->Output.reset(output);
    encoder->OpenVideo(fps, videoBitsPerSecond, hardwareTransforms, softwareEncoder);
    for (int i = 0; i < audioTracks; ++i)
        encoder->AddAudio();
    if (!(output->oformat->flags & AVFMT_NOFILE))
        Checked(avio_open(&output->pb, file.constData(), AVIO_FLAG_WRITE));
    Checked(avformat_write_header(output, nullptr));
    encoder->HeaderWritten = true;
    encoder->StartThread();
    m_encoder = std::move(encoder);
}

WindowsMp4Writer::~WindowsMp4Writer()
{
    Dispose();
}

int WindowsMp4Writer::VideoStream() const
{
    return m_encoder ? m_encoder->VideoStream->index : 0;
}

int WindowsMp4Writer::AudioTracks() const
{
    return m_encoder ? int(m_encoder->Tracks.size()) : 0;
}

qint64 WindowsMp4Writer::VideoBitRate() const
{
    return m_encoder ? m_encoder->Video->bit_rate : 0;
}

QString WindowsMp4Writer::EncoderName() const
{
    return m_encoder ? QString::fromUtf8(m_encoder->Video->codec->name) : QString();
}

qint64 WindowsMp4Writer::ClampBitRate(qint64 bitsPerSecond)
{
    return std::clamp(bitsPerSecond, MinVideoBitRate, MaxVideoBitRate);
}

WindowsMp4Writer::Span WindowsMp4Writer::AudioSpan(qint64 startFrame, qint64 byteCount)
{
    const qint64 time = startFrame * TicksPerSecond / SampleRate;
    return {time, (startFrame + byteCount / 4) * TicksPerSecond / SampleRate - time};
}

bool WindowsMp4Writer::CanAcceptVideo() const
{
    if (!m_encoder)
        return false;
    m_encoder->ThrowIfFailed();
    const std::lock_guard guard(m_encoder->QueueLock);
    return !m_encoder->FreeFrames.empty();
}

bool WindowsMp4Writer::Write(int streamIndex, std::span<const uint8_t> bytes, qint64 time, qint64 duration)
{
    if (!m_encoder || m_finished)
        throw Core::ObjectDisposedError("WindowsMp4Writer");
    Encoder& encoder = *m_encoder;
    encoder.ThrowIfFailed();
    if (streamIndex != encoder.VideoStream->index) {
        for (size_t track = 0; track < encoder.Tracks.size(); ++track) {
            if (encoder.Tracks[track].Stream->index == streamIndex) {
                WriteAudio(int(track), bytes, time * SampleRate / TicksPerSecond);
                return true;
            }
        }
        throw std::out_of_range("stream index");
    }
    if (bytes.size() != size_t(encoder.Width) * size_t(encoder.Height) * 4)
        throw std::invalid_argument("视频帧长度与编码尺寸不符");
    int buffer = 0;
    {
        const std::lock_guard guard(encoder.QueueLock);
        if (encoder.FreeFrames.empty())
            return false;
        buffer = encoder.FreeFrames.back();
        encoder.FreeFrames.pop_back();
    }
    try {
        encoder.Convert(bytes, buffer);
    } catch (...) {
        const std::lock_guard guard(encoder.QueueLock);
        encoder.FreeFrames.push_back(buffer);
        throw;
    }
    {
        const std::lock_guard guard(encoder.QueueLock);
        encoder.Queue.push_back({buffer, time, duration});
    }
    encoder.QueueChanged.notify_all();
    return true;
}

void WindowsMp4Writer::WriteAudio(int track, std::span<const uint8_t> pcmBytes, qint64 startFrame)
{
    if (!m_encoder || m_finished)
        throw Core::ObjectDisposedError("WindowsMp4Writer");
    if (track < 0 || size_t(track) >= m_encoder->Tracks.size())
        throw std::out_of_range("audio track");
    m_encoder->ThrowIfFailed();
    Encoder::AudioTrack& audio = m_encoder->Tracks[size_t(track)];
    const int frames = int(pcmBytes.size() / 4);
    if (frames == 0)
        return;
    if (audio.NextPts < 0)
        audio.NextPts = startFrame;
    if (audio.Left.size() < size_t(frames)) {
        audio.Left.resize(size_t(frames));
        audio.Right.resize(size_t(frames));
    }
    const uint8_t* input[] = {pcmBytes.data()};
    uint8_t* planes[] = {reinterpret_cast<uint8_t*>(audio.Left.data()), reinterpret_cast<uint8_t*>(audio.Right.data())};
    const int converted = Checked(swr_convert(audio.ToPlanar.get(), planes, frames, input, frames));
    Checked(av_audio_fifo_write(audio.Fifo.get(), reinterpret_cast<void**>(planes), converted));
    m_encoder->EncodeAudio(audio, false);
}

void WindowsMp4Writer::Finish()
{
    if (m_finished || !m_encoder)
        return;
    Encoder& encoder = *m_encoder;
    encoder.StopThread(false);
    encoder.ThrowIfFailed();
    for (Encoder::AudioTrack& track : encoder.Tracks)
        encoder.EncodeAudio(track, true);
    Checked(av_write_trailer(encoder.Output.get()));
    m_finished = true;
    const auto average = [&](std::chrono::steady_clock::duration total) {
        const double ms = std::chrono::duration<double, std::milli>(total).count();
        return QString::number(encoder.EncodedFrames > 0 ? ms / double(encoder.EncodedFrames) : 0.0, 'f', 2);
    };
    AppLogger::Info(QStringLiteral("WindowsMp4Writer: 视频帧=") + QString::number(encoder.EncodedFrames) +
                    QStringLiteral(" 每帧转换=") + average(encoder.ConvertTime) + QStringLiteral("ms 编码=") +
                    average(encoder.EncodeTime) + QStringLiteral("ms"));
}

void WindowsMp4Writer::Dispose()
{
    m_encoder.reset();
}

} // namespace Ostrane::Platform
