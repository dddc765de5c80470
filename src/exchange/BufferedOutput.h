#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

class QIODevice;

namespace exchange {

// A failure to write the export's file or photos, in words for the user.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Bytes gathered and written to the device in large pieces. Throws ExportError when the device
// refuses them.
class BufferedOutput {
public:
    explicit BufferedOutput(QIODevice& device);
    ~BufferedOutput() = default;
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;

    // A piece as large as the buffer goes to the device as it is, not copied first.
    void append(const QByteArray& bytes)
    {
        if (bytes.size() < Piece) {
            m_buffer += bytes;
            flushIfFull();
            return;
        }
        flush();
        write(bytes);
    }
    void append(const char* bytes, qsizetype size)
    {
        m_buffer.append(bytes, size);
        flushIfFull();
    }
    // Everything given so far handed to the device, and a file's own buffer emptied.
    void flush();

private:
    static constexpr qsizetype Piece = 1 << 16;

    void write(const QByteArray& bytes);
    void flushIfFull()
    {
        if (m_buffer.size() >= Piece)
            flush();
    }

    static constexpr qsizetype SyncEvery = 8 << 20;

    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_unsynced = 0;
};

} // namespace exchange
