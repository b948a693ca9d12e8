#include "platform/x11/X11ClipboardChannel.h"

#include <QTest>

#include <xcb/xcb.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using Ostrane::Platform::X11::X11ClipboardChannel;
using namespace std::chrono_literals;

namespace {

constexpr int PieceBytes = 64 * 1024;

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Another program on the server that owns the clipboard and hands one target
// over incrementally, pausing before each piece like a busy owner would; after
// stallAfter pieces it stops answering.
class PacedIncrementalOwner
{
public:
    PacedIncrementalOwner(QByteArray target, QByteArray data, std::chrono::milliseconds pause, int stallAfter)
        : m_target(std::move(target))
        , m_data(std::move(data))
        , m_pause(pause)
        , m_stallAfter(stallAfter)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = InternAtom(m_connection, "CLIPBOARD");
        m_targetAtom = InternAtom(m_connection, m_target.constData());
        m_incr = InternAtom(m_connection, "INCR");
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr);
        m_owning = owner && owner->owner == m_window;
        std::free(owner);
        m_thread = std::thread([this] { Serve(); });
    }
    ~PacedIncrementalOwner()
    {
        m_stop = true;
        m_thread.join();
        xcb_disconnect(m_connection);
    }
    PacedIncrementalOwner(const PacedIncrementalOwner&) = delete;
    PacedIncrementalOwner& operator=(const PacedIncrementalOwner&) = delete;

    bool Owning() const { return m_owning; }

private:
    void Serve()
    {
        xcb_window_t requestor = XCB_WINDOW_NONE;
        xcb_atom_t property = XCB_ATOM_NONE;
        qsizetype sent = 0;
        int pieces = 0;
        bool done = false;
        while (!m_stop) {
            xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
            if (!event) {
                pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                ::poll(&descriptor, 1, 20);
                continue;
            }
            const quint8 type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
                xcb_selection_notify_event_t notify{};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = XCB_ATOM_NONE;
                if (request->target == m_targetAtom && requestor == XCB_WINDOW_NONE) {
                    requestor = request->requestor;
                    property = request->property;
                    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(m_connection, requestor, XCB_CW_EVENT_MASK, &events);
                    const auto size = static_cast<uint32_t>(m_data.size());
                    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, m_incr, 32, 1, &size);
                    notify.property = property;
                }
                xcb_send_event(m_connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&notify));
                xcb_flush(m_connection);
            } else if (type == XCB_PROPERTY_NOTIFY && !done) {
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                if (change->window == requestor && change->atom == property && change->state == XCB_PROPERTY_DELETE &&
                    pieces < m_stallAfter) {
                    std::this_thread::sleep_for(m_pause);
                    const qsizetype length = std::min<qsizetype>(PieceBytes, m_data.size() - sent);
                    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, m_targetAtom, 8,
                                        static_cast<uint32_t>(length), m_data.constData() + sent);
                    xcb_flush(m_connection);
                    sent += length;
                    ++pieces;
                    done = length == 0;
                }
            }
            std::free(event);
        }
    }

    QByteArray m_target;
    QByteArray m_data;
    std::chrono::milliseconds m_pause;
    int m_stallAfter;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_targetAtom = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
    bool m_owning = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

QByteArray Pattern(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 13);
    return bytes;
}

} // namespace

class tst_X11ClipboardChannel : public QObject
{
    Q_OBJECT

private slots:
    // The time-out is for each piece: a transfer that takes longer than it as a
    // whole, while every piece comes in time, arrives whole; one that stops
    // coming ends. Ten pieces, 200 ms apart, against a 1 s time-out.
    void incrementalTimeOutIsPerPiece_data()
    {
        QTest::addColumn<int>("stallAfter");
        QTest::addColumn<bool>("arrives");
        QTest::newRow("slow but steady") << 1000 << true;
        QTest::newRow("owner stops answering") << 3 << false;
    }
    void incrementalTimeOutIsPerPiece()
    {
        QFETCH(int, stallAfter);
        QFETCH(bool, arrives);
        const QByteArray data = Pattern(10 * PieceBytes - 7);
        PacedIncrementalOwner owner("application/x-tamrix-paced", data, 200ms, stallAfter);
        QVERIFY(owner.Owning());

        X11ClipboardChannel& channel = X11ClipboardChannel::Instance();
        bool tooLarge = false;
        const std::optional<QByteArray> read =
            channel.Read(channel.Atom("application/x-tamrix-paced"), 64 * 1024 * 1024, 1000, &tooLarge);
        QVERIFY(!tooLarge);
        QCOMPARE(read.has_value(), arrives);
        if (arrives)
            QCOMPARE(*read, data);
    }

    void incrementalTransferIsBoundedByItsLimit()
    {
        const QByteArray data = Pattern(10 * PieceBytes);
        PacedIncrementalOwner owner("application/x-tamrix-paced", data, 0ms, 1000);
        QVERIFY(owner.Owning());

        X11ClipboardChannel& channel = X11ClipboardChannel::Instance();
        bool tooLarge = false;
        QVERIFY(!channel.Read(channel.Atom("application/x-tamrix-paced"), 3 * PieceBytes, 1000, &tooLarge));
        QVERIFY(tooLarge);
    }
};

QTEST_GUILESS_MAIN(tst_X11ClipboardChannel)
#include "tst_X11ClipboardChannel.moc"
