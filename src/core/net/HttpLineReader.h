#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace Ostrane::Core::Net {

class HttpStream;

// Splits decoded text into lines. A line ends at CR, LF or CR LF, also when
// the CR ends one piece and the LF starts the next.
class TextLineSplitter
{
public:
    void Append(QStringView text);
    // The next whole line without its end; none until one is complete.
    std::optional<QString> TakeLine();
    // What follows the last line end, once no more text comes; none when empty.
    std::optional<QString> TakeRest();

private:
    QString m_text;
    qsizetype m_position = 0;
    bool m_pendingCarriageReturn = false;
};

// Reads a streamed body line by line as it arrives. The body is UTF-8 unless
// a byte-order mark says otherwise; a character split between two pieces is
// decoded whole. Compressed streams never report whole lines themselves, so
// the lines are found here.
class HttpLineReader
{
public:
    explicit HttpLineReader(std::shared_ptr<HttpStream> stream);

    // The next line without its end; none at the end of the body, after which
    // the stream's outcome tells how it ended.
    QCoro::Task<std::optional<QString>> ReadLineAsync();

    HttpStream& Stream() const { return *m_stream; }

private:
    void Decode(const QByteArray& bytes);
    void DecodeUndecided();

    std::shared_ptr<HttpStream> m_stream;
    std::optional<QStringDecoder> m_decoder;
    // The first bytes, held until they can tell a byte-order mark.
    QByteArray m_undecided;
    TextLineSplitter m_lines;
    bool m_bodyEnded = false;
};

} // namespace Ostrane::Core::Net
